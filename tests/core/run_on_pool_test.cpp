// Jobs on a pool through runOnPool: the value, or the failure as it was
// thrown; a job cancelled before it starts; and the hand-offs both ways as a
// ThreadSanitizer build sees them (plain memory written before a job and read
// in it, written by the job and read where its end is delivered, captures
// that end on the pool, calls posted from the pool to the main thread and
// from it to a thread of its own). Qt's pool and event queue order all of it,
// but invisibly to the sanitizer: only the marks make it see the order, and
// a build with the sanitizer counts its reports. Without it only the results
// count.

#include "core/when_finished.h"
#include "support/sanitizer_reports.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vorlane {
namespace {

class RunOnPoolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "run_on_pool_test";
      static char* argv[] = {name, nullptr};
      static QCoreApplication app(argc, argv);
    }
  }

  // Runs the main loop until `done` holds, for at most a minute of a loaded machine.
  template <class Condition>
  static bool waitUntil(Condition done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
  }
};

TEST_F(RunOnPoolTest, GivesTheValueOrTheFailureAsThrown) {
  QThreadPool pool;
  QObject context;
  std::optional<int> value;
  whenFinished(&context, runOnPool(pool, [] { return 42; }), [&](const QFuture<int>& ended) {
    value = ended.result();
  });
  ASSERT_TRUE(waitUntil([&] { return value.has_value(); }));
  EXPECT_EQ(*value, 42);

  // The reader sees the very failure, not one wrapped by the pool.
  QFuture<int> failed = runOnPool(pool, []() -> int { throw std::out_of_range("line 3 of 1"); });
  EXPECT_THROW(failed.waitForFinished(), std::out_of_range);
  QFuture<void> failedWithoutValue = runOnPool(pool, [] { throw std::runtime_error("no"); });
  EXPECT_THROW(failedWithoutValue.waitForFinished(), std::runtime_error);
  EXPECT_EQ(failed.resultCount(), 0);
}

TEST_F(RunOnPoolTest, AJobCancelledBeforeItStartsEndsWithoutRunning) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  std::promise<void> open;
  const std::shared_future<void> gate = open.get_future().share();
  const QFuture<void> holding = runOnPool(pool, [gate] { gate.wait(); });
  std::atomic<bool> ran{false};
  QFuture<int> waiting = runOnPool(pool, [&ran] {
    ran = true;
    return 1;
  });
  waiting.cancel();
  QObject context;
  bool delivered = false;
  whenFinished(&context, waiting, [&](const QFuture<int>& ended) { delivered = ended.resultCount() == 0; });
  open.set_value();
  pool.waitForDone();
  EXPECT_TRUE(waitUntil([&] { return delivered; })) << "its end is delivered, with no value";
  EXPECT_TRUE(waiting.isCanceled());
  EXPECT_FALSE(ran);
}

// Plain memory, never touched atomically: only an order the sanitizer sees
// keeps it from reporting the two threads' accesses.
struct Plain {
  std::vector<int> values;
};

// A capture that writes as it ends, which is on the pool's thread.
struct WritesAtItsEnd {
  std::shared_ptr<Plain> written;  // none in a copy moved from
  explicit WritesAtItsEnd(std::shared_ptr<Plain> p) : written(std::move(p)) {}
  WritesAtItsEnd(WritesAtItsEnd&&) = default;
  ~WritesAtItsEnd() {
    if (written) written->values.push_back(-1);
  }
};

TEST_F(RunOnPoolTest, HandOffsBothWaysAreOrderedForTheSanitizer) {
  const int before = test::threadSanitizerReports();
  QThreadPool pool;
  QObject context;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto given = std::make_shared<Plain>(Plain{std::vector<int>(64, round)});
    auto ended = std::make_shared<Plain>();
    std::optional<Plain> result;
    std::optional<Plain> givenAfter;
    QPointer<QObject> guard(&context);
    whenFinished(&context, runOnPool(pool, [given, end = WritesAtItsEnd(ended), guard, round] {
                   Plain made{given->values};
                   made.values.push_back(1);
                   given->values.assign(64, -round);  // read again on the main thread below
                   postToMainThread<QObject>(guard, [copy = made](QObject& object) {
                     object.setProperty("posted", static_cast<int>(copy.values.size()));
                   });
                   return made;
                 }),
                 [&](const QFuture<Plain>& done) {
                   result = done.result();
                   givenAfter = *given;
                 });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result->values.size(), 65u);
    EXPECT_EQ(result->values.front(), round);
    EXPECT_EQ(givenAfter->values.front(), -round);
    EXPECT_EQ(ended->values, std::vector<int>{-1}) << "the job's captures ended before its end was delivered";
    ASSERT_TRUE(waitUntil([&] { return context.property("posted").toInt() == 65; }));
    context.setProperty("posted", QVariant());
  }

  // A call posted to an object of another thread, and its answer back through the standard library.
  QThread thread;
  thread.start();
  QObject worker;
  worker.moveToThread(&thread);
  for (int round = 0; round < 20; ++round) {
    Plain asked{std::vector<int>(32, round)};
    std::promise<int> answer;
    QMetaObject::invokeMethod(
        &worker, handOff::marked([&asked, &answer] { answer.set_value(asked.values.back()); }), Qt::QueuedConnection);
    EXPECT_EQ(answer.get_future().get(), round);
  }
  thread.quit();
  thread.wait();
  pool.waitForDone();
  EXPECT_EQ(test::threadSanitizerReports(), before) << "the sanitizer reported a hand-off";
}

}  // namespace
}  // namespace vorlane
