/*
 * These tests cover how the workspace is scaled and raised into the window's titlebar band.
 * WorkspaceTitlebarChrome measures the attached window through a function the test supplies and
 * publishes a band that differs from the last; WorkspaceLayout listens and recomputes its inset.
 * The static rules are checked by table first, then the two objects together with real QWindows
 * and a manual scheduler.
 */
#include "ui/main_window/workspace_layout.h"
#include "ui/main_window/workspace_titlebar_chrome.h"

#include "core/manual_scheduler.h"
#include "support/gui_application.h"

#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vorlane {
namespace {

using Band = WorkspaceTitlebarBand;

// The insets fit the band's first value, less its second, plus half the scaled bar, rounded and
// held between 0 and the first value. At half scale 28 - 14 + 13 = 27; with 14.5 it is 26.5, which
// rounds to 27; 28 - 60 + 22 is negative and gives 0.
TEST(WorkspaceLayout, TheTopBarRisesIntoTheBandAtAnyScale) {
  struct Case {
    const char* name;
    std::optional<Band> band;
    double topbar;
    double scale;
    double inset;
  };
  const std::vector<Case> cases = {
      {"whole band at scale 1", Band{28, 14}, 52, 1, 28},
      {"half scale", Band{28, 14}, 52, 0.5, 27},
      {"halves round away from zero", Band{28, 14.5}, 52, 0.5, 27},
      {"never downward", Band{28, 60}, 44, 1, 0},
      {"no band", std::nullopt, 52, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WorkspaceLayout::topInset(c.band, c.topbar, c.scale), c.inset) << c.name;

  const QSizeF design(1400, 868);
  // The bar's 44 is added to the design height, so 868 + 44 = 912 is full size. The smaller of the
  // width and height ratios wins: at 2800 wide the height ratio holds the scale at 1.
  EXPECT_DOUBLE_EQ(WorkspaceLayout::scale({1400, 912}, design, 44), 1);
  // Narrower: uniformly smaller, with space left below.
  EXPECT_DOUBLE_EQ(WorkspaceLayout::scale({700, 912}, design, 44), 0.5);
  EXPECT_DOUBLE_EQ(WorkspaceLayout::scale({2800, 912}, design, 44), 1);
  EXPECT_DOUBLE_EQ(WorkspaceLayout::scale({1400, 456}, design, 44), 0.5);
}

class ChromeTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureGuiApplication(); }

  // The function reads band at each call, so a test changes what the next measurement finds by
  // assigning it. It also records which window was measured.
  WorkspaceTitlebarChrome::Measure measure() {
    return [this](QWindow& window) {
      measured.push_back(&window);
      return band;
    };
  }

  ManualScheduler scheduler;
  std::optional<Band> band;
  std::vector<QWindow*> measured;
};

TEST_F(ChromeTest, PublishesOnlyADifferentBandAndTheLayoutFollows) {
  WorkspaceTitlebarChrome chrome(measure(), &scheduler);
  WorkspaceLayout layout(QSizeF(1400, 868), 52, &chrome);
  // The offered size is set before the spies exist, so the one relayout counted below comes from
  // the band.
  layout.setOfferedWidth(700);
  layout.setOfferedHeight(1000);
  QSignalSpy published(&chrome, &WorkspaceTitlebarChrome::bandChanged);
  QSignalSpy relaid(&layout, &WorkspaceLayout::layoutChanged);
  QWindow window;
  window.resize(700, 1000);

  band = Band{28, 14};
  chrome.attach(&window);
  EXPECT_EQ(published.count(), 1);
  EXPECT_EQ(relaid.count(), 1);
  EXPECT_DOUBLE_EQ(layout.scale(), 0.5);
  EXPECT_EQ(layout.topInset(), 27);
  // The offset is in unscaled units: -27 / 0.5 = -54, which the scale turns back into 27 on
  // screen.
  EXPECT_EQ(layout.topBarOffset(), -54);
  // Measured once more on the next turn, after the window's own layout.
  EXPECT_EQ(measured.size(), 1u);
  scheduler.runUntilIdle();
  EXPECT_EQ(measured.size(), 2u);

  // A resize keeping the band publishes nothing.
  window.resize(800, 1000);
  // A resize measures at once, without a scheduler turn. The band is equal to the last one, so the
  // publish count stays.
  EXPECT_EQ(measured.size(), 3u);
  EXPECT_EQ(published.count(), 1);

  band = Band{30, 15};
  window.resize(900, 1000);
  EXPECT_EQ(published.count(), 2);
  // Losing the band counts as a change and is published once; finding none again is not.
  band.reset();
  window.resize(900, 1100);
  EXPECT_EQ(published.count(), 3);
  EXPECT_FALSE(chrome.hasBand());
  EXPECT_EQ(layout.topInset(), 0);
  window.resize(900, 1200);
  EXPECT_EQ(published.count(), 3);
}

TEST_F(ChromeTest, FollowsOneWindowAtATime) {
  WorkspaceTitlebarChrome chrome(measure(), &scheduler);
  QWindow first;
  QWindow second;
  chrome.attach(&first);
  EXPECT_EQ(chrome.observerCount(), 5);
  // The same window again: measured, nothing added.
  chrome.attach(&first);
  EXPECT_EQ(measured.size(), 2u);
  EXPECT_EQ(chrome.observerCount(), 5);

  // Moving to another window must drop the observers on the previous one. The count staying at 5
  // and the silent resize of second both show that none were left behind.
  chrome.attach(&second);
  chrome.attach(&first);
  EXPECT_EQ(chrome.observerCount(), 5);
  EXPECT_EQ(chrome.window(), &first);
  measured.clear();
  second.resize(321, 123);
  EXPECT_TRUE(measured.empty());
  first.resize(321, 123);
  EXPECT_FALSE(measured.empty());
  for (QWindow* window : measured) EXPECT_EQ(window, &first);
}

TEST_F(ChromeTest, TheWindowManagersTitlebarLeavesNoBand) {
  // With an empty function there is nothing to measure, so no band appears, neither on attaching
  // nor on the later turn.
  WorkspaceTitlebarChrome chrome(WorkspaceTitlebarChrome::Measure{}, &scheduler);
  QWindow window;
  chrome.attach(&window);
  scheduler.runUntilIdle();
  EXPECT_FALSE(chrome.hasBand());
  WorkspaceLayout layout(QSizeF(1400, 868), 44, &chrome);
  EXPECT_DOUBLE_EQ(layout.scale(), 1);
  EXPECT_EQ(layout.topInset(), 0);
}

}  // namespace
}  // namespace vorlane
