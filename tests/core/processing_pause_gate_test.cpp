/*
 * Checks the gate that holds worker threads while processing is paused, and the cancellation token
 * that can end such a wait. Waiters run on threads of their own while the test thread pauses,
 * resumes or cancels, and a timed wait on their futures tells a blocked waiter from one that has
 * returned. The gate is closed before a waiter starts, so none can slip through early. The last
 * two tests use the token alone.
 */
#include "core/processing_pause_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

// Generous bounds: they tell "woken" from "stuck", not how fast.
constexpr auto stuck = 5s;
// A check that something still blocks uses up this whole time, so it is short. The longer bound is
// spent in full only when a wake-up is missing.
constexpr auto settle = 150ms;

TEST(ProcessingPauseGate, OpenGateLetsWaitersThroughAndCancelledOnesFail) {
  ProcessingPauseGate gate;
  EXPECT_NO_THROW(gate.waitIfPaused());
  EXPECT_NO_THROW(gate.waitIfPaused(CancellationToken::create()));

  auto cancelled = CancellationToken::create();
  cancelled->cancel();
  // The gate is open here, so the token is checked even when there is nothing to wait for.
  EXPECT_THROW(gate.waitIfPaused(cancelled), CancellationError);
}

TEST(ProcessingPauseGate, PausesAreNotCounted) {
  struct Case {
    const char* steps;  // p = pause, r = resume
    bool paused;
  };
  // "ppr" tells a flag from a counter, which would still be at one and closed. "rp" shows that an
  // early resume is not saved up to cancel a later pause.
  for (const Case& c : {Case{"", false}, Case{"p", true}, Case{"pp", true}, Case{"ppr", false}, Case{"r", false},
                        Case{"rp", true}, Case{"prp", true}, Case{"prr", false}}) {
    ProcessingPauseGate gate;
    for (const char* s = c.steps; *s; ++s) *s == 'p' ? gate.pause() : gate.resume();
    EXPECT_EQ(gate.isPaused(), c.paused) << c.steps;
  }
}

TEST(ProcessingPauseGate, WaitersHoldUntilResumeThenAllReturn) {
  auto gate = std::make_shared<ProcessingPauseGate>();
  gate->pause();
  std::atomic<int> through{0};
  // Declared after the gate and the counter, so destroyed before them. A future from std::async
  // waits for its task when destroyed, which keeps the captured references valid.
  std::vector<std::future<void>> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.push_back(std::async(std::launch::async, [&] {
      gate->waitIfPaused();
      ++through;
    }));
  std::this_thread::sleep_for(settle);
  EXPECT_EQ(through.load(), 0) << "a waiter passed a closed gate";

  const auto resumed = std::chrono::steady_clock::now();
  // One resume must wake all four waiters; waking a single one would leave three blocked.
  gate->resume();
  for (auto& w : waiters) ASSERT_EQ(w.wait_for(stuck), std::future_status::ready) << "a waiter missed the resume";
  EXPECT_EQ(through.load(), 4);
  // Woken by the resume itself, not by a later poll.
  EXPECT_LT(std::chrono::steady_clock::now() - resumed, 1s);
}

TEST(ProcessingPauseGate, CancelWhilePausedEndsTheWaitAndLeavesTheGateClosed) {
  auto gate = std::make_shared<ProcessingPauseGate>();
  gate->pause();
  auto token = CancellationToken::create();
  auto waiter = std::async(std::launch::async, [&] { gate->waitIfPaused(token); });
  std::this_thread::sleep_for(settle);
  // A zero wait only polls. The waiter must still be blocked here, or the cancel below would prove
  // nothing.
  ASSERT_EQ(waiter.wait_for(0s), std::future_status::timeout);

  token->cancel();
  ASSERT_EQ(waiter.wait_for(stuck), std::future_status::ready) << "cancel did not wake the waiter";
  // get rethrows on this thread what the waiter threw on its own.
  EXPECT_THROW(waiter.get(), CancellationError);
  // Cancelling ends one task's wait and does not resume the others.
  EXPECT_TRUE(gate->isPaused());
}

TEST(ProcessingPauseGate, ACancelForAnotherTaskDoesNotReleaseThisOne) {
  auto gate = std::make_shared<ProcessingPauseGate>();
  gate->pause();
  auto mine = CancellationToken::create();
  auto other = CancellationToken::create();
  auto waiter = std::async(std::launch::async, [&] { gate->waitIfPaused(mine); });
  std::this_thread::sleep_for(settle);
  other->cancel();
  // Waits the full time instead of polling, so that a waiter wrongly released a little late is
  // still caught.
  EXPECT_EQ(waiter.wait_for(settle), std::future_status::timeout);
  gate->resume();
  ASSERT_EQ(waiter.wait_for(stuck), std::future_status::ready);
  EXPECT_NO_THROW(waiter.get());
}

TEST(CancellationToken, CallbacksRunOnCancelOnceAndNotAfterUnregistering) {
  auto token = CancellationToken::create();
  int calls = 0;
  int unregisteredCalls = 0;
  {
    // The registration lives only to the end of this block; destroying it unregisters the callback
    // before the cancel below.
    auto gone = token->onCancel([&] { ++unregisteredCalls; });
  }
  auto registration = token->onCancel([&] { ++calls; });
  EXPECT_FALSE(token->isCancelled());
  EXPECT_NO_THROW(token->throwIfCancelled());
  token->cancel();
  // The second cancel must do nothing: calls stays at 1.
  token->cancel();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(unregisteredCalls, 0);
  EXPECT_TRUE(token->isCancelled());
  EXPECT_THROW(token->throwIfCancelled(), CancellationError);

  // Registering on a cancelled token runs at once.
  int late = 0;
  // The callback runs inside the registering call, so late is already 1 on the next line, without
  // any waiting.
  auto lateRegistration = token->onCancel([&] { ++late; });
  EXPECT_EQ(late, 1);

  // A null token is never cancelled.
  EXPECT_FALSE(CancellationToken::isCancelled(nullptr));
  EXPECT_NO_THROW(CancellationToken::throwIfCancelled(nullptr));
  EXPECT_FALSE(CancellationToken::stopToken(nullptr).stop_possible());
  // There is nothing to register with, so the callback neither runs now nor later, and late keeps
  // its 1 from above.
  auto never = CancellationToken::onCancel(nullptr, [&] { ++late; });
  EXPECT_EQ(late, 1);
}

TEST(CancellationToken, UnregisteringWaitsForACallbackRunningOnTheCancellingThread) {
  auto token = CancellationToken::create();
  std::promise<void> entered;
  std::promise<void> release;
  std::atomic<bool> finished{false};
  // The callback reports that it has started, then blocks until released, which holds the cancel
  // in the middle while another thread unregisters.
  auto registration = std::make_unique<CancellationToken::Callback>(token->stopToken(), [&] {
    entered.set_value();
    release.get_future().wait();
    finished = true;
  });
  auto canceller = std::async(std::launch::async, [&] { token->cancel(); });
  // Without this wait the reset could come before the callback starts, and would then rightly
  // return at once.
  entered.get_future().wait();
  auto unregistering = std::async(std::launch::async, [&] { registration.reset(); });
  EXPECT_EQ(unregistering.wait_for(settle), std::future_status::timeout) << "returned while its callback ran";
  release.set_value();
  ASSERT_EQ(unregistering.wait_for(stuck), std::future_status::ready);
  // Set as the callback's last step, so true here means that unregistering returned only after the
  // callback was done. An owner can then free what its callback uses.
  EXPECT_TRUE(finished.load());
  canceller.get();

  // A callback may drop its own registration without waiting for itself.
  auto other = CancellationToken::create();
  std::unique_ptr<CancellationToken::Callback> self;
  // self is assigned before the cancelling thread starts, so the callback finds its own
  // registration there to drop.
  self = std::make_unique<CancellationToken::Callback>(other->stopToken(), [&] { self.reset(); });
  auto selfCancel = std::async(std::launch::async, [&] { other->cancel(); });
  ASSERT_EQ(selfCancel.wait_for(stuck), std::future_status::ready) << "deadlocked on itself";
}

}  // namespace
}  // namespace vorlane
