/*
 * Checks when queued tasks run, first on a scheduler moved by hand and then on Qt's event loop.
 * With ManualScheduler nothing runs until the test calls runNextTurn or advance, which return the
 * number of tasks run; advance also moves the clock. The handle returned on queuing cancels a task
 * and tells whether it is still waiting.
 */
#include "core/manual_scheduler.h"
#include "core/scheduler.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using vorlane::ManualScheduler;
using vorlane::Scheduler;

TEST(ManualScheduler, NextTurnRunsOnlyWhenTurnedAndTasksItQueuesWaitForTheNextTurn) {
  ManualScheduler scheduler;
  std::vector<int> order;
  scheduler.nextTurn([&] {
    order.push_back(1);
    scheduler.nextTurn([&] { order.push_back(3); });
  });
  scheduler.nextTurn([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  // Two, not three: the task queued by the first one during this turn is held for the next.
  EXPECT_EQ(scheduler.runNextTurn(), 2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(scheduler.runNextTurn(), 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(scheduler.runNextTurn(), 0);
}

TEST(ManualScheduler, DelaysRunAtTheirOwnTimeInOrderAndTheClockFollows) {
  ManualScheduler scheduler;
  const QDateTime start = scheduler.clock().now();
  std::vector<std::pair<int, qint64>> ran;  // (task, monotonic ms when it ran)
  auto note = [&](int id) { ran.emplace_back(id, scheduler.clock().monotonic().count()); };
  scheduler.after(300ms, [&] { note(3); });
  scheduler.after(100ms, [&] {
    note(1);
    scheduler.after(50ms, [&] { note(2); });  // due at 150, inside the same advance
  });
  scheduler.after(300ms, [&] { note(4); });  // same time as 3: queue order
  EXPECT_EQ(scheduler.nextDueIn(), 100ms);
  EXPECT_EQ(scheduler.advance(99ms), 0);
  // The clock stood at 99 ms, so this reaches 300 ms exactly. A task due at the very end of the
  // advance still runs: 100, 150, 300 and 300 make four.
  EXPECT_EQ(scheduler.advance(201ms), 4);
  EXPECT_EQ(ran, (std::vector<std::pair<int, qint64>>{{1, 100}, {2, 150}, {3, 300}, {4, 300}}));
  EXPECT_EQ(scheduler.clock().monotonic(), 300ms);
  EXPECT_EQ(start.msecsTo(scheduler.clock().now()), 300);
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(ManualScheduler, CancelledTasksAndTasksOfDestroyedContextsNeverRun) {
  ManualScheduler scheduler;
  int ran = 0;
  auto cancelled = scheduler.nextTurn([&] { ++ran; });
  auto context = std::make_unique<QObject>();
  auto orphaned = scheduler.after(10ms, [&] { ++ran; }, context.get());
  auto kept = scheduler.after(10ms, [&] { ++ran; }, context.get());
  EXPECT_TRUE(cancelled.pending());
  cancelled.cancel();
  EXPECT_FALSE(cancelled.pending());
  scheduler.runNextTurn();
  EXPECT_EQ(ran, 0);
  context.reset();
  scheduler.advance(10ms);
  // The tasks' due time has been reached, so it is the destroyed context that kept them from
  // running, not the delay.
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(orphaned.pending());
  EXPECT_FALSE(kept.pending());
  auto done = scheduler.nextTurn([&] { ++ran; });
  scheduler.runNextTurn();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(done.pending());
}

TEST(MainLoopScheduler, RunsTasksOnLaterTurnsOfTheEventLoop) {
  // QCoreApplication keeps a reference to argc, so it and argv must outlive app.
  int argc = 1;
  char name[] = "scheduler_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  std::vector<int> order;
  Scheduler& scheduler = Scheduler::main();
  // Queued first but expected last, and its quit is what ends exec below.
  scheduler.after(20ms, [&] {
    order.push_back(3);
    QCoreApplication::quit();
  });
  scheduler.nextTurn([&] { order.push_back(2); });
  order.push_back(1);
  const auto started = scheduler.clock().monotonic();
  QCoreApplication::exec();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // The start is read after the delay was queued, so slightly less than 20 ms may be measured.
  EXPECT_GE(scheduler.clock().monotonic() - started, 19ms);
}
