#pragma once

// A thread-safe key-value cache that holds at most a given number of
// entries and drops the least recently used one when a new entry would
// exceed the limit. Entries may disappear at any time, so the cache only
// saves work: callers must be able to recompute a missing value.

#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace vorlane {

// std::hash where the standard library has one, else Qt's qHash (QString).
template <class Key>
struct CacheKeyHash {
  std::size_t operator()(const Key& key) const noexcept {
    if constexpr (std::is_default_constructible_v<std::hash<Key>>) {
      return std::hash<Key>{}(key);
    } else {
      return static_cast<std::size_t>(qHash(key));
    }
  }
};

template <class Key, class Value, class Hash = CacheKeyHash<Key>, class Equal = std::equal_to<Key>>
class CountLimitedCache {
 public:
  // A limit of 0 means no limit.
  explicit CountLimitedCache(std::size_t countLimit) : limit_(countLimit) {}

  CountLimitedCache(const CountLimitedCache&) = delete;
  CountLimitedCache& operator=(const CountLimitedCache&) = delete;

  // The cached value, if any; a hit makes the entry the most recently used.
  std::optional<Value> value(const Key& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
  }

  // Stores or replaces the value of a key.
  void insert(const Key& key, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) {
      it->second->second = std::move(value);
      order_.splice(order_.begin(), order_, it->second);
      return;
    }
    order_.emplace_front(key, std::move(value));
    try {
      index_.emplace(order_.front().first, order_.begin());
    } catch (...) {
      order_.pop_front();
      throw;
    }
    if (limit_ != 0 && index_.size() > limit_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

  // The cached value, or compute(key) stored and returned. The computation
  // runs without the lock, so two threads may compute the same key at once;
  // both get a correct value.
  template <class Compute>
  Value valueOr(const Key& key, Compute&& compute) {
    if (std::optional<Value> cached = value(key)) return std::move(*cached);
    Value computed = std::forward<Compute>(compute)(key);
    insert(key, computed);
    return computed;
  }

  void remove(const Key& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) return;
    order_.erase(it->second);
    index_.erase(it);
  }

  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    index_.clear();
    order_.clear();
  }

  std::size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return index_.size();
  }

  std::size_t countLimit() const { return limit_; }

 private:
  using Order = std::list<std::pair<Key, Value>>;

  const std::size_t limit_;
  mutable std::mutex mutex_;
  Order order_;  // most recently used first
  std::unordered_map<Key, typename Order::iterator, Hash, Equal> index_;
};

}  // namespace vorlane
