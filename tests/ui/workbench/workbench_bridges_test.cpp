/*
 * Tests the small native items between the QML workbench and its timeline: wheel zoom, the
 * published visible range, the minimum window size, the subtitle drag overlay and menu entries.
 * The pure rules are checked as static functions with plain numbers; the items themselves are
 * loaded in a QML scene and driven with events sent to the window. The range observer reports
 * through a scheduler, so its test decides when a report happens by running a ManualScheduler.
 */
#include "ui/workbench/review_window_bridges.h"
#include "ui/workbench/timeline_scroll_zoom_monitor.h"
#include "ui/workbench/timeline_visible_range_observer.h"

#include "core/manual_scheduler.h"
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A step multiplies or divides by 1.12, and the result is held between 0.5 and 4.0. 0.55 / 1.12 is
// about 0.491 and becomes 0.5; 3.95 * 1.12 is about 4.42 and becomes 4.0. A delta of 0 gives no
// value.
TEST(TimelineScrollZoom, OneStepPerEventWithinTheLimits) {
  EXPECT_NEAR(*TimelineScrollZoomMonitor::zoomAfter(1.0, 120), 1.12, 1e-12);
  EXPECT_NEAR(*TimelineScrollZoomMonitor::zoomAfter(1.0, 2), 1.12, 1e-12);  // whatever the delta's size
  EXPECT_DOUBLE_EQ(*TimelineScrollZoomMonitor::zoomAfter(0.55, -120), 0.5);
  EXPECT_DOUBLE_EQ(*TimelineScrollZoomMonitor::zoomAfter(0.5, -120), 0.5);
  EXPECT_DOUBLE_EQ(*TimelineScrollZoomMonitor::zoomAfter(3.95, 120), 4.0);
  EXPECT_FALSE(TimelineScrollZoomMonitor::zoomAfter(1.0, 0));
}

class WorkbenchBridgesView : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureViewApplication(); }
  // A wheel event at a point of the window; true when something took it.
  bool wheel(QQuickWindow& window, QPointF at, QPoint angle, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    // Events start out accepted, so the flag is cleared first; otherwise isAccepted() would be
    // true even when nothing took the event.
    event.setAccepted(false);
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
  }
};

TEST_F(WorkbenchBridgesView, CtrlWheelOverTheMonitorZoomsAndLeavesFit) {
  test::ViewFixture fixture(QSize(400, 200));
  // The monitor is declared after the MouseArea and so lies above it. It covers only the left 200
  // of 400, and the scrolled counter shows which wheel events got past it.
  QQuickItem* root = fixture.loadQml(R"(
import QtQuick
import Vorlane.Workbench
Item {
    id: root
    property alias monitor: monitor
    property int scrolled: 0
    MouseArea { anchors.fill: parent; onWheel: root.scrolled += 1 }
    TimelineScrollZoomMonitor { id: monitor; x: 0; y: 0; width: 200; height: 200 }
}
)");
  auto* monitor = root->property("monitor").value<TimelineScrollZoomMonitor*>();
  ASSERT_NE(monitor, nullptr);
  EXPECT_TRUE(monitor->fitsWindow());
  wheel(fixture.window(), QPointF(50, 50), QPoint(0, 120), Qt::ControlModifier);
  EXPECT_NEAR(monitor->zoom(), 1.12, 1e-12);
  EXPECT_FALSE(monitor->fitsWindow());
  // Ctrl still counts with Alt held, and one step down undoes one step up: 1.12 / 1.12 is 1.
  wheel(fixture.window(), QPointF(50, 50), QPoint(0, -120), Qt::ControlModifier | Qt::AltModifier);
  EXPECT_NEAR(monitor->zoom(), 1.0, 1e-12);

  const int before = root->property("scrolled").toInt();
  // Horizontal only, no Ctrl, or outside its area: the timeline scrolls.
  wheel(fixture.window(), QPointF(50, 50), QPoint(120, 0), Qt::ControlModifier);
  wheel(fixture.window(), QPointF(50, 50), QPoint(0, 120), Qt::NoModifier);
  wheel(fixture.window(), QPointF(300, 50), QPoint(0, 120), Qt::ControlModifier);
  EXPECT_NEAR(monitor->zoom(), 1.0, 1e-12);
  // Each of the three events reached the MouseArea once, and the zoom stayed as it was.
  EXPECT_EQ(root->property("scrolled").toInt(), before + 3);

  // At the limit the event is consumed and nothing changes.
  monitor->setZoom(0.5);
  wheel(fixture.window(), QPointF(50, 50), QPoint(0, -120), Qt::ControlModifier);
  EXPECT_EQ(monitor->zoom(), 0.5);
  EXPECT_EQ(root->property("scrolled").toInt(), before + 3);
}

TEST(TimelineVisibleRange, ReportsClampedEndsAndRepublishesBeyondAQuarter) {
  // A viewport of width 1 has no range to report. A start of -20 is raised to 0, and since the end
  // would then be -10, it is raised to 1 past the start.
  EXPECT_FALSE(TimelineVisibleRangeObserver::visibleRange(0, 1));
  EXPECT_EQ(*TimelineVisibleRangeObserver::visibleRange(-20, 10), (std::pair(0.0, 1.0)));
  EXPECT_EQ(*TimelineVisibleRangeObserver::visibleRange(100, 400), (std::pair(100.0, 500.0)));
  const std::pair<double, double> held(100, 500);
  // With nothing held, a range is published at once. The held one is 400 wide, so a quarter is
  // 100: a shift of 40 is kept back, one of 120 goes out.
  EXPECT_TRUE(TimelineVisibleRangeObserver::republishes(std::nullopt, held));
  EXPECT_FALSE(TimelineVisibleRangeObserver::republishes(held, {140, 540}));  // 10 %
  EXPECT_TRUE(TimelineVisibleRangeObserver::republishes(held, {220, 620}));   // 30 %
}

TEST_F(WorkbenchBridgesView, TheVisibleRangeFollowsTheFlickableOneTurnLater) {
  test::ViewFixture fixture(QSize(400, 100));
  QQuickItem* root = fixture.loadQml(R"(
import QtQuick
import Vorlane.Workbench
Item {
    property alias flick: flick
    property alias observer: observer
    Flickable { id: flick; width: 400; height: 100; contentWidth: 4000 }
    TimelineVisibleRangeObserver { id: observer }
}
)");
  auto* observer = root->property("observer").value<TimelineVisibleRangeObserver*>();
  auto* flick = root->property("flick").value<QQuickItem*>();
  ManualScheduler scheduler;
  // The scheduler is set before the flickable, so the first report is already queued in it and
  // hasRange() stays false until it runs.
  observer->setScheduler(&scheduler);
  observer->setFlickable(flick);
  EXPECT_FALSE(observer->hasRange());
  scheduler.runUntilIdle();
  ASSERT_TRUE(observer->hasRange());
  EXPECT_EQ(observer->range(), (std::pair(0.0, 400.0)));

  flick->setProperty("contentX", 40.0);
  scheduler.runUntilIdle();
  EXPECT_EQ(observer->range(), (std::pair(0.0, 400.0)));
  // The shift is measured from the published range at 0, not from the last position at 40: 120
  // exceeds 100, while the 80 since the last position would not.
  flick->setProperty("contentX", 120.0);
  EXPECT_EQ(observer->range(), (std::pair(0.0, 400.0)));
  scheduler.runUntilIdle();
  EXPECT_EQ(observer->range(), (std::pair(120.0, 520.0)));
  // Width 1 yields no range, and the observer then keeps the last one instead of clearing it.
  flick->setWidth(1);
  scheduler.runUntilIdle();
  EXPECT_EQ(observer->range(), (std::pair(120.0, 520.0)));
}

TEST(ResizableReviewWindow, MinimumIsTheSmallerOf720x520AndTheWindow) {
  EXPECT_EQ(ResizableReviewWindowConfigurator::minimumContentSize({1440, 900}), QSizeF(720, 520));
  EXPECT_EQ(ResizableReviewWindowConfigurator::minimumContentSize({640, 480}), QSizeF(640, 480));
  // A window without a size yet does not pull the minimum down to 0.
  EXPECT_EQ(ResizableReviewWindowConfigurator::minimumContentSize({0, 0}), QSizeF(720, 520));
}

TEST_F(WorkbenchBridgesView, TheSubtitleBlockMovesOrScalesFromItsCorner) {
  test::ViewFixture fixture(QSize(400, 300));
  QQuickItem* root = fixture.loadQml(R"(
import QtQuick
import Vorlane.Workbench
Item {
    property alias overlay: overlay
    ReviewSubtitleDragOverlay { id: overlay; x: 50; y: 50; width: 200; height: 100 }
}
)");
  // The overlay spans 50 to 250 across and 50 to 150 down, so a press at (240, 140) falls in the
  // scaling corner.
  auto* overlay = root->property("overlay").value<ReviewSubtitleDragOverlay*>();
  QQuickWindow& window = fixture.window();
  const auto drag = [&](QPoint from, QPoint by) {
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    QTest::mouseMove(&window, from + by);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, from + by);
  };
  // 10 inside the lower-right corner: scales; 100 right multiplies by 1.6.
  drag(QPoint(240, 140), QPoint(100, 0));
  EXPECT_NEAR(overlay->dragScale(), 1.6, 1e-9);
  EXPECT_EQ(overlay->offsetX(), 0);
  // Up and right cancel out.
  drag(QPoint(240, 140), QPoint(100, -100));
  EXPECT_NEAR(overlay->dragScale(), 1.6, 1e-9);
  drag(QPoint(240, 140), QPoint(200, 0));
  // The scale carries over from drag to drag. Starting at 1.6, 200 to the right runs into the
  // upper limit of 3.0; from there 150 to the left runs into the lower limit of 0.5.
  EXPECT_EQ(overlay->dragScale(), 3.0);
  drag(QPoint(240, 140), QPoint(-150, 0));
  EXPECT_EQ(overlay->dragScale(), 0.5);

  // 50 left of the right edge: moves; up is positive.
  drag(QPoint(200, 140), QPoint(30, -20));
  EXPECT_EQ(overlay->offsetX(), 30);
  // Window coordinates grow downwards, so a drag by -20 is stored as +20.
  EXPECT_EQ(overlay->offsetY(), 20);
  EXPECT_FALSE(overlay->dragging());
}

TEST(TimelineMenuItem, RunsOnlyItsOwnHandler) {
  std::vector<int> ran;
  TimelineMenuItem first(u"拆分"_s, [&] { ran.push_back(1); });
  TimelineMenuItem second(u"删除"_s, [&] { ran.push_back(2); });
  // The handler is started by name through the meta-object, so run has to stay invokable under
  // that name.
  QMetaObject::invokeMethod(&second, "run");
  EXPECT_EQ(ran, std::vector<int>{2});
  EXPECT_EQ(first.title(), u"拆分"_s);
}

}  // namespace
