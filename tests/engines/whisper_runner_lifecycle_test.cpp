/*
 * Checks the state a WhisperRunner keeps in memory, with no tool started: pause and cancel, how
 * both reach attached runners, the order of the stop checks, and the speech regions restored from
 * a checkpoint. Tests read a stop through stopOf(), which turns what throwIfStopped() throws into
 * text. Where time matters, ManualRunner supplies a clock that moves only when the test changes a
 * number. The awaitResume test is the exception: it uses real threads and short real sleeps.
 */
#include "engines/whisper_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace vorlane {
namespace {

using RunError = WhisperRunner::RunError;
using Region = WhisperRunner::SpeechRegion;

WhisperRunner::Config config() {
  return WhisperRunner::Config("/bin/whisper-cli", "/bin/whisper-vad-speech-segments", "/m/ggml-small.bin",
                               "/m/ggml-silero.bin");
}

// A runner whose processing clock the test moves by hand.
struct ManualRunner {
  double now = 0;
  // The clock reads now through the captured this, so the runner must not be used once this struct
  // is gone, and a copy would still follow the original's now.
  std::shared_ptr<WhisperRunner> runner = std::make_shared<WhisperRunner>(config(), [this] { return now; });
};

// What throwIfStopped() throws, as text: "none", "task", or the RunError case and text.
std::string stopOf(const WhisperRunner& runner) {
  try {
    runner.throwIfStopped();
    return "none";
  } catch (const CancellationError&) {
    return "task";
  } catch (const RunError& e) {
    // An error without text leaves a bare colon at the end, as in "cancelled:".
    return e.caseName() + ":" + e.text().toStdString();
  }
}

TEST(WhisperRunnerLifecycleTest, StartsRunningUncancelledWithTheDefaults) {
  WhisperRunner runner(config());
  EXPECT_FALSE(runner.isPaused());
  EXPECT_FALSE(runner.isCancelled());
  EXPECT_FALSE(runner.promptOverride());
  EXPECT_FALSE(runner.useAccurateModel());
  EXPECT_TRUE(runner.carryContext());
  EXPECT_TRUE(runner.stats().speechRegions.empty());
  EXPECT_EQ(runner.stats().chunkCount, 0);
  EXPECT_EQ(stopOf(runner), "none");
}

TEST(WhisperRunnerLifecycleTest, PauseIsALevelAndTheClockSkipsThePausedTime) {
  ManualRunner m;
  m.now = 3;
  m.runner->pause();
  m.now = 10;
  m.runner->pause();
  m.now = 50;
  m.runner->resume();
  EXPECT_FALSE(m.runner->isPaused()) << "pausing twice and resuming once leaves the runner running";
  m.now = 52;
  // 3 before the first pause plus 2 after the resume (50 to 52). Had the second pause at 10
  // restarted the paused stretch, the result would be 12.
  EXPECT_DOUBLE_EQ(m.runner->processingClock()->elapsed(), 5);
  m.runner->resume();  // resuming a running runner changes nothing
  EXPECT_DOUBLE_EQ(m.runner->processingClock()->elapsed(), 5);
}

TEST(WhisperRunnerLifecycleTest, PauseResumeAndCancelReachAttachedChildren) {
  WhisperRunner parent(config());
  auto rescue = std::make_shared<WhisperRunner>(config());
  auto preparation = std::make_shared<WhisperRunner>(config());
  auto grandchild = std::make_shared<WhisperRunner>(config());
  // Attached before rescue joins the parent, so the calls below have to travel two levels to reach
  // it.
  rescue->attachChildRunner(grandchild);
  parent.attachChildRunner(rescue);
  // Held apart from the attached child: setting it does not replace rescue, and both follow the
  // parent.
  parent.setSemanticPreparationRunner(preparation);

  parent.pause();
  EXPECT_TRUE(rescue->isPaused());
  EXPECT_TRUE(preparation->isPaused());
  EXPECT_TRUE(grandchild->isPaused());
  parent.resume();
  EXPECT_FALSE(rescue->isPaused());
  EXPECT_FALSE(preparation->isPaused());
  EXPECT_FALSE(grandchild->isPaused());

  // A child paused on its own stays paused when the parent, not paused, resumes.
  rescue->pause();
  parent.resume();
  EXPECT_TRUE(rescue->isPaused());
  rescue->resume();

  parent.pause();
  // Cancelling also lifts the pause, here and in the runners below, so nothing stays waiting for a
  // resume that will not come.
  parent.cancel();
  EXPECT_FALSE(parent.isPaused());
  EXPECT_TRUE(parent.isCancelled());
  for (const auto& child : {rescue, preparation, grandchild}) {
    EXPECT_TRUE(child->isCancelled());
    EXPECT_FALSE(child->isPaused());
  }
}

TEST(WhisperRunnerLifecycleTest, AttachingFollowsTheParentsState) {
  {
    WhisperRunner parent(config());
    parent.cancel();
    auto child = std::make_shared<WhisperRunner>(config());
    parent.attachChildRunner(child);
    EXPECT_TRUE(child->isCancelled()) << "a child of a cancelled runner is cancelled at once";
    EXPECT_EQ(stopOf(*child), "cancelled:");
  }
  {
    WhisperRunner parent(config());
    parent.pause();
    auto child = std::make_shared<WhisperRunner>(config());
    parent.attachChildRunner(child);
    EXPECT_TRUE(child->isPaused());
    auto later = std::make_shared<WhisperRunner>(config());
    parent.attachChildRunner(later);  // replaces the first child
    // Reaches only the runner attached now. The replaced child keeps the pause it took over on
    // attaching, so its holder has to resume or cancel it.
    parent.resume();
    EXPECT_FALSE(later->isPaused());
    EXPECT_TRUE(child->isPaused()) << "a replaced child is no longer the parent's";
  }
}

TEST(WhisperRunnerLifecycleTest, ChildrenShareTheParentsTaskCancellation) {
  WhisperRunner parent(config());
  auto token = CancellationToken::create();
  parent.setTaskCancellation(token);
  auto child = std::make_shared<WhisperRunner>(config());
  auto own = std::make_shared<WhisperRunner>(config());
  auto ownToken = CancellationToken::create();
  own->setTaskCancellation(ownToken);
  parent.attachChildRunner(child);
  // Takes the place of child, which still stops with the token below: the token was handed over on
  // attaching, not looked up through the parent. A runner with its own token keeps that one.
  parent.attachChildRunner(own);
  token->cancel();
  EXPECT_EQ(stopOf(parent), "task");
  EXPECT_EQ(stopOf(*child), "task");
  EXPECT_EQ(stopOf(*own), "none");
}

TEST(WhisperRunnerLifecycleTest, StopChecksInOrder) {
  {
    ManualRunner m;
    m.runner->setReviewBudget(std::make_shared<ProcessingTimeBudget>(m.runner->processingClock(), 10));
    EXPECT_EQ(stopOf(*m.runner), "none");
    m.now = 9;
    m.runner->pause();
    m.now = 100;
    EXPECT_EQ(stopOf(*m.runner), "none") << "a paused runner's budget does not advance";
    m.runner->resume();
    // The clock counted 9 before the pause and 1 since the resume, exactly the budget of 10, so
    // reaching the limit already counts as exceeding it.
    m.now = 101;
    EXPECT_EQ(stopOf(*m.runner), "badOutput:Full review deadline exceeded");
    // The spent budget stays in place, so from here on several reasons to stop hold at once and
    // the result shows which is checked first.
    m.runner->cancel();
    EXPECT_EQ(stopOf(*m.runner), "cancelled:") << "cancellation is reported before the budget";
    auto token = CancellationToken::create();
    m.runner->setTaskCancellation(token);
    token->cancel();
    EXPECT_EQ(stopOf(*m.runner), "task") << "the task's cancellation comes first";
  }
  {
    ManualRunner m;
    // A negative budget is used up from the start, with the clock still at 0.
    m.runner->setReviewBudget(std::make_shared<ProcessingTimeBudget>(m.runner->processingClock(), -5));
    EXPECT_EQ(stopOf(*m.runner), "badOutput:Full review deadline exceeded");
    try {
      m.runner->throwIfStopped();
    } catch (const RunError& e) {
      EXPECT_EQ(e.status(), 0);
    }
  }
}

TEST(WhisperRunnerLifecycleTest, AwaitResumeReturnsOnResumeAndStopsOnCancel) {
  {
    WhisperRunner runner(config());
    runner.awaitResume();  // not paused: at once
    runner.pause();
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
      runner.awaitResume();
      returned = true;
    });
    // Time for the waiter to block. A slow thread start cannot fail the check below, as the flag
    // is then still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(returned);
    runner.resume();
    waiter.join();
    EXPECT_TRUE(returned);
  }
  {
    WhisperRunner runner(config());
    runner.pause();
    std::string outcome;
    std::thread waiter([&] {
      // The error must be caught inside the thread, since an exception leaving a thread function
      // ends the whole program.
      try {
        runner.awaitResume();
        outcome = "returned";
      } catch (const RunError& e) {
        outcome = e.caseName();
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    runner.cancel();
    waiter.join();
    EXPECT_EQ(outcome, "cancelled");
  }
}

TEST(WhisperRunnerLifecycleTest, CheckpointRestoreKeepsWellFormedRegionsOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  WhisperRunner runner(config());
  // Dropped are the empty {3, 3}, the negative start, the reversed {9, 8} and the bounds that are
  // not finite. A start of 0 is valid, and the rest keep their given order, unsorted.
  runner.restoreSpeechRegionsFromCheckpoint(
      {{1, 2}, {3, 3}, {-1, 4}, {5, inf}, {nan, 8}, {9, 8}, {0, 0.5}, {10, 12}});
  const std::vector<Region> expected = {{1, 2}, {0, 0.5}, {10, 12}};
  EXPECT_EQ(runner.stats().speechRegions, expected);
  EXPECT_EQ(runner.stats().chunkCount, 0) << "other figures stay";
  // A second restore replaces the list: {0, 0.5} and {10, 12} from the first are gone.
  runner.restoreSpeechRegionsFromCheckpoint({{1, 2}, {3, 3}, {-1, 4}, {5, inf}});
  EXPECT_EQ(runner.stats().speechRegions, (std::vector<Region>{{1, 2}}));
}

}  // namespace
}  // namespace vorlane
