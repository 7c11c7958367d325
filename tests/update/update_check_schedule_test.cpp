#include "update/update_check_schedule.h"

#include "core/manual_scheduler.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

// The manual clock starts at 2026-01-01 00:00 UTC, 08:00 in Shanghai.
QDateTime utc(int day, int hour, int minute) { return QDateTime(QDate(2026, 1, day), QTime(hour, minute), Qt::UTC); }

class UpdateCheckScheduleTest : public ::testing::Test {
 protected:
  // Moves the clock to a UTC time of the first days of 2026.
  void moveTo(const QDateTime& at) {
    scheduler_.advance(std::chrono::milliseconds(scheduler_.clock().now().msecsTo(at)));
  }
  void installCheck(bool starts = true) {
    schedule_.check = [this, starts] {
      ++checks_;
      return starts;
    };
  }

  ManualScheduler scheduler_;
  UpdateCheckSchedule schedule_{scheduler_};
  int checks_ = 0;
};

TEST_F(UpdateCheckScheduleTest, NextMidnightIsSixteenHundredUTC) {
  EXPECT_EQ(UpdateCheckSchedule::nextMidnight(utc(1, 15, 59)), utc(1, 16, 0));
  EXPECT_EQ(UpdateCheckSchedule::nextMidnight(utc(1, 16, 0)), utc(2, 16, 0));
  EXPECT_EQ(UpdateCheckSchedule::nextMidnight(utc(1, 16, 1)), utc(2, 16, 0));
  // Whatever zone the date is written in.
  const QDateTime newYork = utc(1, 15, 0).toTimeZone(QTimeZone(-5 * 3600));
  EXPECT_EQ(UpdateCheckSchedule::nextMidnight(newYork), utc(1, 16, 0));
}

TEST_F(UpdateCheckScheduleTest, OneCheckPerShanghaiDay) {
  EXPECT_TRUE(schedule_.isCheckDue(utc(1, 0, 0)));  // nothing started yet
  EXPECT_TRUE(schedule_.isCheckDue());

  schedule_.markCheckStarted(utc(1, 15, 59));  // 23:59 in Shanghai
  EXPECT_FALSE(schedule_.isCheckDue(utc(1, 15, 59)));
  EXPECT_TRUE(schedule_.isCheckDue(utc(1, 16, 0)));  // 00:00 the next day

  schedule_.markCheckStarted(utc(1, 16, 1));  // 00:01
  EXPECT_FALSE(schedule_.isCheckDue(utc(2, 15, 59)));
  EXPECT_TRUE(schedule_.isCheckDue(utc(2, 16, 0)));

  // A check on demand in the morning satisfies that day.
  schedule_.markCheckStarted(utc(3, 1, 0));  // 09:00
  EXPECT_FALSE(schedule_.isCheckDue(utc(3, 15, 0)));
  EXPECT_TRUE(schedule_.isCheckDue(utc(3, 16, 0)));
}

TEST_F(UpdateCheckScheduleTest, RunDueCheckStartsRecordsDefersAndClears) {
  // Nothing changes before the action is installed.
  schedule_.hasDeferredCheck = true;
  schedule_.runDueCheck();
  EXPECT_TRUE(schedule_.hasDeferredCheck);
  EXPECT_FALSE(schedule_.lastCheckStartedAt());

  installCheck(false);  // busy: no check could start
  schedule_.runDueCheck();
  EXPECT_EQ(checks_, 1);
  EXPECT_TRUE(schedule_.hasDeferredCheck);
  EXPECT_FALSE(schedule_.lastCheckStartedAt());

  installCheck(true);
  schedule_.runDueCheck();
  EXPECT_EQ(checks_, 2);
  EXPECT_FALSE(schedule_.hasDeferredCheck);
  EXPECT_EQ(schedule_.lastCheckStartedAt(), scheduler_.clock().now());

  // No longer due: a stale flag clears without a check.
  schedule_.hasDeferredCheck = true;
  schedule_.runDueCheck();
  EXPECT_EQ(checks_, 2);
  EXPECT_FALSE(schedule_.hasDeferredCheck);
}

TEST_F(UpdateCheckScheduleTest, EachMidnightChecksAndRearms) {
  installCheck();
  moveTo(utc(1, 15, 59));
  schedule_.markCheckStarted();
  schedule_.start();
  schedule_.start();  // twice: one effective timer
  EXPECT_EQ(scheduler_.nextDueIn(), 1min);

  scheduler_.advance(1min);  // 00:00 Shanghai
  EXPECT_EQ(checks_, 1);
  EXPECT_EQ(schedule_.lastCheckStartedAt(), utc(1, 16, 0));
  EXPECT_EQ(scheduler_.nextDueIn(), 24h);  // re-armed for the following midnight

  scheduler_.advance(24h);
  EXPECT_EQ(checks_, 2);
  scheduler_.advance(23h);
  EXPECT_EQ(checks_, 2);
}

TEST_F(UpdateCheckScheduleTest, DestroyedScheduleNeverFires) {
  auto schedule = std::make_unique<UpdateCheckSchedule>(scheduler_);
  schedule->check = [this] { return ++checks_ > 0; };
  schedule->start();
  schedule.reset();
  scheduler_.advance(48h);
  EXPECT_EQ(checks_, 0);
}

}  // namespace
}  // namespace vorlane
