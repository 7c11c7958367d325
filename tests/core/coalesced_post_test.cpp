// Progress posted from a worker far faster than a window can show it reaches
// the main thread as the newest value, at most once per interval, and all of
// it before what follows the work.

#include "core/coalesced_post.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

void ensureApplication() {
  static int argc = 1;
  static char name[] = "coalesced_post_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit it would outlive the statics it needs.
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

// Runs the main loop until the condition holds or the limit passes.
bool turnUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct Delivery {
  int value;
  qint64 at;  // ms on the test's clock
};

TEST(CoalescedPost, AFloodFromAWorkerArrivesAsTheNewestValueAtMostOncePerInterval) {
  ensureApplication();
  constexpr auto interval = 100ms;
  QElapsedTimer clock;
  clock.start();
  std::vector<Delivery> delivered;
  const auto post = CoalescedPost<int>::create(
      [&](const int& value) { delivered.push_back({value, clock.elapsed()}); }, interval);
  constexpr int count = 300000;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 1; i <= count; ++i) post->post(i);
    done = true;
  });
  ASSERT_TRUE(turnUntil([&] { return done.load(); }));
  worker.join();
  // The last value posted arrives without finish(), once its interval is up.
  ASSERT_TRUE(turnUntil([&] { return !delivered.empty() && delivered.back().value == count; }));
  const qint64 took = clock.elapsed();

  EXPECT_LE(qint64(delivered.size()), took / interval.count() + 2) << "more deliveries than intervals";
  for (std::size_t i = 1; i < delivered.size(); ++i) {
    EXPECT_LT(delivered[i - 1].value, delivered[i].value) << "an older value after a newer one";
    EXPECT_GE(delivered[i].at - delivered[i - 1].at, interval.count() - 5) << "two deliveries within one interval";
  }
  // Nothing else is queued: the loop stays quiet.
  const std::size_t seen = delivered.size();
  turnUntil([] { return false; }, 2 * interval);
  EXPECT_EQ(delivered.size(), seen);
}

TEST(CoalescedPost, FinishDeliversWhatWaitsAtOnceAndNothingAfter) {
  ensureApplication();
  std::vector<int> delivered;
  const auto post = CoalescedPost<int>::create([&](const int& value) { delivered.push_back(value); });
  post->post(1);
  post->post(2);
  EXPECT_TRUE(delivered.empty()) << "delivered inside the caller";
  post->finish();
  EXPECT_EQ(delivered, std::vector<int>{2});
  post->post(3);
  post->finish();
  turnUntil([] { return false; }, 3 * CoalescedPost<int>::kInterval);
  EXPECT_EQ(delivered, std::vector<int>{2});

  // Finished with nothing waiting: nothing is delivered.
  std::vector<int> none;
  const auto idle = CoalescedPost<int>::create([&](const int& value) { none.push_back(value); });
  idle->post(7);
  ASSERT_TRUE(turnUntil([&] { return !none.empty(); }));
  idle->finish();
  EXPECT_EQ(none, std::vector<int>{7});
}

TEST(CoalescedPost, APostOutlivesItsCreatorUntilItsDeliveryHasRun) {
  ensureApplication();
  std::atomic<int> calls{0};
  {
    const auto post = CoalescedPost<int>::create([&](const int&) { ++calls; });
    post->post(1);
  }
  // The queued delivery keeps what it needs alive and runs once.
  ASSERT_TRUE(turnUntil([&] { return calls.load() == 1; }));
}

}  // namespace
}  // namespace vorlane
