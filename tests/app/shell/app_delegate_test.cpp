/*
 * Checks the frame arithmetic and the quit and close guards of AppDelegate without opening a
 * window. The first two tests run tables through its static functions, where the height is 0.62 of
 * the width and the minimum is 960 × 595.2, unless the screen is too small for either. The guard
 * test gives a delegate callbacks that write down their names, so the order of the steps is
 * compared as well as the answer.
 */
#include "app/shell/app_delegate.h"

#include "update/running_work_question.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorlane {
namespace {

// An empty `visible` stands for having no screen; the frame must then come back unchanged.
struct FrameCase {
  const char* name;
  QRectF frame;
  std::optional<QRectF> visible;
  QRectF expected;
};

TEST(AppDelegateFrames, FittedFrameKeepsTheRatioInsideTheVisibleArea) {
  // The width leads: 1560 × 0.62 = 967.2. On the short screen that exceeds 875, so the height
  // leads and the width becomes 875 / 0.62 = 1411.29; x then moves to 1440 − 1411.29 = 28.71 to
  // stay inside. At 960 × 516 the minimum height of 595.2 does not fit, so the ratio gives way and
  // the whole area is taken.
  const std::vector<FrameCase> cases = {
      {"wide screen", {100, 100, 1560, 968}, QRectF(0, 0, 2560, 1415), {100, 100, 1560, 967.2}},
      {"short screen", {100, 100, 1560, 968}, QRectF(0, 25, 1440, 875), {1440 - 875 / 0.62, 25, 875 / 0.62, 875}},
      {"small screen", {0, 0, 1560, 968}, QRectF(0, 0, 1024, 600), {0, 0, 600 / 0.62, 600}},
      {"lower than 595.2 keeps 960", {0, 0, 1200, 800}, QRectF(0, 0, 1280, 500), {0, 0, 960, 500}},
      // A screen smaller than the minimum (1920 × 1080 at scale 2, less a
      // panel): the whole visible area, never more.
      {"narrower than 960", {0, 0, 1560, 968}, QRectF(0, 24, 960, 516), {0, 24, 960, 516}},
      {"narrower than 960 and tall", {0, 0, 1560, 968}, QRectF(0, 0, 800, 1200), {0, 0, 800, 496}},
      {"refit without enlargement", {50, 40, 1200, 800}, QRectF(0, 0, 2560, 1415), {50, 40, 1200, 744}},
      {"never below 960 wide", {10, 10, 700, 400}, QRectF(0, 0, 2560, 1415), {10, 10, 960, 595.2}},
      {"pulled back inside", {2400, 1300, 1560, 968}, QRectF(0, 0, 2560, 1415), {1000, 1415 - 967.2, 1560, 967.2}},
      {"no screen", {5, 6, 700, 300}, std::nullopt, {5, 6, 700, 300}},
  };
  for (const FrameCase& c : cases) {
    const QRectF fitted = AppDelegate::fittedFrame(c.frame, c.visible);
    EXPECT_NEAR(fitted.x(), c.expected.x(), 0.01) << c.name;
    EXPECT_NEAR(fitted.y(), c.expected.y(), 0.01) << c.name;
    EXPECT_NEAR(fitted.width(), c.expected.width(), 0.01) << c.name;
    EXPECT_NEAR(fitted.height(), c.expected.height(), 0.01) << c.name;
  }
  // The short screen again as a plain number, so the table's own formula is not the only witness.
  EXPECT_NEAR(AppDelegate::fittedFrame(QRectF(100, 100, 1560, 968), QRectF(0, 25, 1440, 875)).x(), 28.7, 0.05);
}

TEST(AppDelegateFrames, ResizeAndZoomFollowTheRatio) {
  struct SizeCase {
    QSizeF proposed;
    std::optional<QRectF> visible;
    QSizeF expected;
  };
  // The proposed height does not count: 1300 × 100 becomes 1300 × 806. A width of 3000 asks for
  // 1860, more than the 1415 available, so the width drops to 1415 / 0.62 = 2282.26; without a
  // screen 1860 stands.
  const std::vector<SizeCase> cases = {
      {{1300, 100}, QRectF(0, 0, 2560, 1415), {1300, 806}},
      {{500, 900}, QRectF(0, 0, 2560, 1415), {960, 595.2}},
      {{3000, 900}, QRectF(0, 0, 2560, 1415), {1415 / 0.62, 1415}},
      {{3000, 900}, std::nullopt, {3000, 1860}},
      {{1300, 900}, QRectF(0, 0, 960, 540), {960, 540}},
  };
  for (const SizeCase& c : cases) {
    const QSizeF size = AppDelegate::ratioLockedSize(c.proposed, c.visible);
    EXPECT_NEAR(size.width(), c.expected.width(), 0.01);
    EXPECT_NEAR(size.height(), c.expected.height(), 0.01);
  }
  const QRectF zoomed = AppDelegate::zoomedFrame(QRectF(0, 0, 2560, 1415), QRectF(0, 0, 2560, 1415));
  EXPECT_NEAR(zoomed.height(), 1415, 0.01);
  EXPECT_NEAR(zoomed.center().x(), 1280, 0.01);
  EXPECT_NEAR(zoomed.center().y(), 707.5, 0.01);
}

// `abandon` is the prompter's answer and `proceeds` what both guards must return.
struct GuardCase {
  const char* name;
  bool running;
  bool abandon;
  bool proceeds;
  // What one guard does, in order.
  std::vector<std::string> steps;
};

TEST(AppDelegateGuards, AskOnlyWhileWorkRunsStopWhatIsGivenUpAndSaveWheneverTheyGoOn) {
  const std::vector<GuardCase> cases = {
      {"nothing running", false, false, true, {"save"}},
      {"running, keep working", true, false, false, {"ask"}},
      // Stopped before the save and before the window goes.
      {"running, abandon", true, true, true, {"ask", "stop the work", "save"}},
  };
  for (const GuardCase& c : cases) {
    std::vector<std::string> steps;
    AppDelegate::Options options;
    options.prompter = [&] {
      steps.push_back("ask");
      return c.abandon;
    };
    options.hasRunningWork = [&] { return c.running; };
    options.requestWorkspaceSave = [&] { steps.push_back("save"); };
    options.abandonRunningWork = [&] { steps.push_back("stop the work"); };
    AppDelegate delegate(options);
    EXPECT_EQ(delegate.applicationShouldTerminate(), c.proceeds) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
    // Closing must go through the same steps again: an answer given when quitting is not
    // remembered.
    steps.clear();
    EXPECT_EQ(delegate.windowShouldClose(), c.proceeds) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
    // The update controller hears the same answer through the installed question.
    EXPECT_EQ(AppDelegate::current(), &delegate);
    EXPECT_TRUE(RunningWorkQuestion::isInstalled());
    // Compared after the steps, since this call may ask once more. The prompter's answer is
    // expected even in the row where nothing runs.
    EXPECT_EQ(confirmAbandonRunningWork(), c.abandon) << c.name;
  }
  // Each delegate ends with its pass of the loop and must take the current pointer and the
  // installed question with it.
  EXPECT_EQ(AppDelegate::current(), nullptr);
  EXPECT_FALSE(RunningWorkQuestion::isInstalled());
}

}  // namespace
}  // namespace vorlane
