/*
 * Checks a cache that holds a limited number of entries and drops the least recently used one when
 * a new key would exceed the limit. The first tests walk through eviction, replacement, removal
 * and the limits 0 and 1 on one thread. Another counts how often valueOr has to compute. The last
 * runs all of these operations from eight threads at once and checks values and size while they
 * work.
 */
#include "platform/language/count_limited_cache.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace vorlane {
namespace {

TEST(CountLimitedCache, DropsTheLeastRecentlyUsedEntry) {
  CountLimitedCache<QString, int> cache(3);
  cache.insert(QStringLiteral("a"), 1);
  cache.insert(QStringLiteral("b"), 2);
  cache.insert(QStringLiteral("c"), 3);
  // Reading counts as use: the order from oldest is now b, c, a, so b goes when d arrives.
  EXPECT_EQ(cache.value(QStringLiteral("a")), 1);  // a is now the most recent
  cache.insert(QStringLiteral("d"), 4);            // evicts b
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.value(QStringLiteral("b")), std::nullopt);
  EXPECT_EQ(cache.value(QStringLiteral("a")), 1);
  EXPECT_EQ(cache.value(QStringLiteral("c")), 3);
  EXPECT_EQ(cache.value(QStringLiteral("d")), 4);

  // Replacing a value neither grows the cache nor evicts anything.
  cache.insert(QStringLiteral("c"), 30);
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.value(QStringLiteral("c")), 30);
  EXPECT_EQ(cache.value(QStringLiteral("a")), 1);

  cache.remove(QStringLiteral("a"));
  // Removing an unknown key is allowed and changes nothing: the size falls from 3 to 2 for a
  // alone.
  cache.remove(QStringLiteral("missing"));
  EXPECT_EQ(cache.size(), 2u);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.value(QStringLiteral("c")), std::nullopt);
}

TEST(CountLimitedCache, LimitOfZeroMeansUnlimitedAndOneKeepsOne) {
  CountLimitedCache<int, int> unlimited(0);
  for (int i = 0; i < 1000; ++i) unlimited.insert(i, i);
  EXPECT_EQ(unlimited.size(), 1000u);

  CountLimitedCache<int, int> single(1);
  single.insert(1, 1);
  single.insert(2, 2);
  EXPECT_EQ(single.size(), 1u);
  EXPECT_EQ(single.value(1), std::nullopt);
  EXPECT_EQ(single.value(2), 2);
}

TEST(CountLimitedCache, ValueOrComputesOnlyOnAMiss) {
  CountLimitedCache<QString, bool> cache(4);
  int calls = 0;
  // Counts its own runs. Three lookups on two different keys must compute twice, as the second
  // "abc" is served from the cache.
  auto isLong = [&](const QString& s) {
    ++calls;
    return s.size() > 2;
  };
  EXPECT_TRUE(cache.valueOr(QStringLiteral("abc"), isLong));
  EXPECT_TRUE(cache.valueOr(QStringLiteral("abc"), isLong));
  EXPECT_FALSE(cache.valueOr(QStringLiteral("ab"), isLong));
  EXPECT_EQ(calls, 2);
}

// Eight threads hammer a small cache with overlapping keys. Every value read
// must belong to its key and the limit must hold throughout.
TEST(CountLimitedCache, SafeUnderEightThreads) {
  constexpr std::size_t kLimit = 64;
  CountLimitedCache<QString, QString> cache(kLimit);
  // The value is derived from its key, such as "key17=5", so an entry returned for the wrong key
  // is noticed.
  auto valueFor = [](const QString& key) { return key + QStringLiteral("=") + QString::number(key.size()); };
  std::atomic<int> wrong{0};
  std::atomic<bool> overLimit{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // A different fixed seed for each thread gives each its own repeatable sequence of
      // operations.
      std::mt19937 random(static_cast<unsigned>(t + 1));
      for (int i = 0; i < 20000; ++i) {
        // 200 keys compete for 64 places, so entries are evicted constantly.
        const QString key = QStringLiteral("key%1").arg(random() % 200);
        switch (random() % 4) {
          case 0: cache.insert(key, valueFor(key)); break;
          case 1:
            // A miss is no error, since another thread may have evicted or removed the key.
            if (auto v = cache.value(key); v && *v != valueFor(key)) ++wrong;
            break;
          case 2:
            if (cache.valueOr(key, valueFor) != valueFor(key)) ++wrong;
            break;
          default:
            // Reached in about 1 of 200 rounds, rarely enough that the cache stays full.
            if (random() % 50 == 0) cache.remove(key);
            break;
        }
        if (cache.size() > kLimit) overLimit = true;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_FALSE(overLimit.load());
  EXPECT_LE(cache.size(), kLimit);
}

}  // namespace
}  // namespace vorlane
