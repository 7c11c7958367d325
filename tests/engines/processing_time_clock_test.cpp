/*
 * Checks a clock that can be paused and a time budget that is measured on it. The clock reads its
 * time from a function supplied by the test, so time moves by assignment and no test has to sleep.
 * The budget notes the clock's reading when it is built and compares later readings with its
 * limit, so pausing the clock holds the budget too.
 */
#include "engines/processing_time_budget.h"
#include "engines/processing_time_clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace vorlane {
namespace {

// A clock on a time source the test moves by hand.
struct ManualClock {
  // Starting at 100 rather than 0 shows that elapsed() counts from the clock's creation and not
  // from the zero of the time source.
  double now = 100.0;
  // The function captures this, so a ManualClock must stay where it was built: a copy's clock
  // would still read the first object's time. now is declared first so that it has its value
  // before the clock can read it.
  std::shared_ptr<ProcessingTimeClock> clock =
      std::make_shared<ProcessingTimeClock>([this] { return now; });
};

TEST(ProcessingTimeClockTest, PausedTimeDoesNotCount) {
  ManualClock t;
  t.now += 2;
  EXPECT_DOUBLE_EQ(t.clock->elapsed(), 2);
  t.clock->pause();
  t.now += 600;
  EXPECT_DOUBLE_EQ(t.clock->elapsed(), 2);
  t.clock->pause();  // a second pause changes nothing
  t.now += 5;
  t.clock->resume();
  EXPECT_DOUBLE_EQ(t.clock->elapsed(), 2);
  t.now += 3;
  EXPECT_DOUBLE_EQ(t.clock->elapsed(), 5);
  t.clock->resume();  // resuming a running clock changes nothing
  EXPECT_DOUBLE_EQ(t.clock->elapsed(), 5);
}

TEST(ProcessingTimeClockTest, ATimeSourceGoingBackwardsNeverTakesTimeAway) {
  ManualClock t;
  t.now += 4;
  t.clock->pause();
  t.clock->resume();
  // The source drops from 104 to 94 while the clock runs. That stretch would be -10, but it counts
  // as nothing, so the 4 seconds saved by the earlier pause remain, also after the next pause.
  t.now -= 10;
  EXPECT_DOUBLE_EQ(t.clock->elapsed(), 4);
  t.clock->pause();
  EXPECT_DOUBLE_EQ(t.clock->elapsed(), 4);
}

TEST(ProcessingTimeBudgetTest, ExpiresWhenTheSpentTimeReachesTheLimit) {
  struct Case {
    const char* name;
    double limit;
    double advance;
    bool exceeded;
  };
  const Case cases[] = {
      {"limit -5 is spent at once", -5, 0, true},
      {"not-a-number limit is spent at once", std::numeric_limits<double>::quiet_NaN(), 0, true},
      {"limit 0 is spent at once", 0, 0, true},
      {"before the limit", 10, 9.5, false},
      {"at the limit", 10, 10, true},
      {"after the limit", 10, 11, true},
      {"no limit", std::numeric_limits<double>::infinity(), 1e9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock t;
    t.now += 50;  // the budget counts from its own start, not the clock's
    ProcessingTimeBudget budget(t.clock, c.limit);
    EXPECT_DOUBLE_EQ(budget.started(), 50);
    // Holds for the -5 and not-a-number rows too, so the budget must turn such limits into a
    // usable one. A NaN kept as it is would fail this comparison.
    EXPECT_GE(budget.limit(), 0);
    t.now += c.advance;
    const auto check = budget.check();
    EXPECT_EQ(check.exceeded, c.exceeded);
    // The spent time is not capped at the limit: with a limit of 10 and an advance of 11, it is
    // 11.
    EXPECT_DOUBLE_EQ(check.spent, c.advance);
  }
}

TEST(ProcessingTimeBudgetTest, APausedClockHoldsTheBudget) {
  ManualClock t;
  ProcessingTimeBudget budget(t.clock, 10);
  t.now += 4;
  t.clock->pause();
  t.now += 1000;
  EXPECT_FALSE(budget.check().exceeded);
  EXPECT_DOUBLE_EQ(budget.check().spent, 4);
  t.clock->resume();
  // The 4 seconds before the pause and these 6 reach the limit of 10 exactly, while the 1000
  // paused seconds count for nothing.
  t.now += 6;
  EXPECT_TRUE(budget.check().exceeded);
}

}  // namespace
}  // namespace vorlane
