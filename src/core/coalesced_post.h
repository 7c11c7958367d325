#pragma once

// Progress that work on another thread reports far faster than a window can
// show it (a recogniser printing thousands of progress lines a second): the
// main thread gets the newest value at most once per interval, never a queue
// of stale ones that keeps it from answering the user.

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vorlane {

template <class T>
class CoalescedPost : public std::enable_shared_from_this<CoalescedPost<T>> {
 public:
  using Deliver = std::function<void(const T&)>;
  static constexpr std::chrono::milliseconds kInterval{50};

  // `deliver` runs on the main thread, from its event loop; it guards what it
  // touches itself (as postToMainThread's callers do).
  static std::shared_ptr<CoalescedPost> create(Deliver deliver, std::chrono::milliseconds interval = kInterval) {
    return std::shared_ptr<CoalescedPost>(new CoalescedPost(std::move(deliver), interval));
  }

  // Any thread. The value replaces one not yet delivered; a delivery is due
  // at once when the last was at least an interval ago, else when it will be.
  void post(T value) {
    {
      std::lock_guard lock(mutex_);
      if (finished_) return;
      newest_ = std::move(value);
      if (scheduled_) return;
      scheduled_ = true;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self = this->shared_from_this()] { self->schedule(); }, Qt::QueuedConnection);
  }

  // Main thread, when the work has ended: what is still waiting is delivered
  // now, before whatever follows the work, and nothing posted later is.
  void finish() {
    std::optional<T> value;
    {
      std::lock_guard lock(mutex_);
      if (finished_) return;
      finished_ = true;
      value = std::exchange(newest_, std::nullopt);
    }
    if (value) deliver_(*value);
  }

 private:
  using Clock = std::chrono::steady_clock;

  CoalescedPost(Deliver deliver, std::chrono::milliseconds interval)
      : deliver_(std::move(deliver)), interval_(interval) {}

  // Main thread.
  void schedule() {
    const Clock::time_point now = Clock::now();
    if (!lastDelivery_ || now >= *lastDelivery_ + interval_) return deliverNewest();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*lastDelivery_ + interval_ - now);
    QTimer::singleShot(wait, QCoreApplication::instance(), [self = this->shared_from_this()] { self->deliverNewest(); });
  }

  void deliverNewest() {
    std::optional<T> value;
    {
      std::lock_guard lock(mutex_);
      scheduled_ = false;
      if (finished_) return;
      value = std::exchange(newest_, std::nullopt);
    }
    lastDelivery_ = Clock::now();
    if (value) deliver_(*value);
  }

  const Deliver deliver_;
  const std::chrono::milliseconds interval_;
  std::mutex mutex_;  // guards newest_, scheduled_ and finished_
  std::optional<T> newest_;
  bool scheduled_ = false;
  bool finished_ = false;
  std::optional<Clock::time_point> lastDelivery_;  // main thread only
};

}  // namespace vorlane
