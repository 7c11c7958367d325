// The video check pane under X: mouse drags of the caption and its corner
// handle write the style once when let go; the slider scrubs.

#include "ui/workbench/workbench_test_support.h"

#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/timeline/playback_clock.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::line;

namespace {

const QByteArray kPane = R"(
import QtQuick
import Vorlane.Editor
Item {
    id: root
    required property QtObject workbench
    VideoCheckPaneView { objectName: "pane"; anchors.fill: parent; workbench: root.workbench }
}
)";

class VideoCheckPaneView : public test::WorkbenchTest {
 protected:
  void openLines(const QString& media) {
    session().setMediaURL(media);
    session().mediaInfo = MediaProbe::Info(3, 12, 1920, 1080);
    session().setItems({line(u"视频核对的字幕"_s, 0.5, 3)});
  }
  QQuickItem* show(test::ViewFixture& fixture, ChineseSubtitleReviewView& workbench) {
    QQuickItem* root = fixture.loadQml(kPane, {{u"workbench"_s, QVariant::fromValue(&workbench)}});
    settle(fixture);
    return root;
  }
  void settle(test::ViewFixture& fixture) {
    for (int i = 0; i < 3; ++i) {
      scheduler_.runUntilIdle();
      QCoreApplication::processEvents();
      fixture.advance(16ms);
    }
  }
  // Presses at an item's centre, moves by (dx, dy) in steps and lets go.
  void drag(test::ViewFixture& fixture, QQuickItem* target, QPoint by) {
    ASSERT_NE(target, nullptr);
    const QPoint from = test::sceneCentre(target);
    QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(&fixture.window(), from + by * step / 4);
    QTest::mouseRelease(&fixture.window(), Qt::LeftButton, {}, from + by);
    settle(fixture);
  }
  QQuickItem* caption(QQuickItem* root) { return test::findItem(root, u"videoCheckCaption"_s); }
  FCPXMLGenerator::Style style() { return session().styleForCurrentScope(); }
};

TEST_F(VideoCheckPaneView, CaptionAndHandleDragsWriteTheStyleWhenLetGo) {
  openLines(u"/media/clip.mp4"_s);
  open(ChineseSubtitleReviewView::Presentation::sheet).appeared();
  test::ViewFixture fixture(QSize(640, 360));
  QQuickItem* root = show(fixture, view());
  EXPECT_EQ(caption(root), nullptr);  // no current line

  view().selectOnly(view().drafts()[0].id());
  settle(fixture);
  ASSERT_NE(caption(root), nullptr);
  const FCPXMLGenerator::Style before = style();
  ASSERT_FALSE(before.posX.has_value());
  ASSERT_FALSE(before.posY.has_value());

  // 76 right and 43 down on 1920 × 1080: 192 across, 108 lower.
  drag(fixture, caption(root), QPoint(76, 43));
  EXPECT_EQ(style().posX, 192);
  EXPECT_EQ(style().posY, session().clampedSubtitlePosY(-340 - 108, before));
  EXPECT_EQ(test::findItem(root, u"pane"_s)->property("pane").value<QObject*>()->property("offsetX").toDouble(), 0);

  // The corner handle 100 to the right: ×1.6 on the Chinese size.
  const int size = style().zhSize;
  drag(fixture, test::findItem(caption(root), u"videoCheckResizeHandle"_s), QPoint(100, 0));
  EXPECT_EQ(style().zhSize, std::lround(size * 1.6));

  // The slider scrubs: paused while held, playing again after.
  view().audioPlayer()->play(0, true);
  settle(fixture);
  QQuickItem* slider = test::findItem(root, u"videoCheckSlider"_s);
  ASSERT_NE(slider, nullptr);
  const QPoint start = slider->mapToScene(QPointF(4, slider->height() / 2)).toPoint();
  QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, start);
  settle(fixture);
  EXPECT_TRUE(view().audioPlayer()->isScrubbing());
  QTest::mouseMove(&fixture.window(), start + QPoint(int(slider->width() / 2), 0));
  QTest::mouseRelease(&fixture.window(), Qt::LeftButton, {}, start + QPoint(int(slider->width() / 2), 0));
  settle(fixture);
  EXPECT_FALSE(view().audioPlayer()->isScrubbing());
  EXPECT_GT(view().audioPlayer()->clock()->time(), 0.5);
  EXPECT_TRUE(view().audioPlayer()->isPlaying());
}

// Dragging the block itself: up moves it up, and from its lower-right
// corner (beside the handle) one event of 50 to the right scales by 1.3.
TEST_F(VideoCheckPaneView, TheBlockFollowsThePointerAndScalesFromItsCorner) {
  openLines(u"/media/clip.mp4"_s);
  open(ChineseSubtitleReviewView::Presentation::sheet).appeared();
  test::ViewFixture fixture(QSize(640, 360));
  QQuickItem* root = show(fixture, view());
  view().selectOnly(view().drafts()[0].id());
  settle(fixture);
  ASSERT_NE(caption(root), nullptr);
  const FCPXMLGenerator::Style before = style();

  // 43 up on 1080 rows: 108 higher, one step at a time while the block moves.
  drag(fixture, caption(root), QPoint(0, -43));
  EXPECT_EQ(style().posX, 0);
  EXPECT_EQ(style().posY, session().clampedSubtitlePosY(-340 + 108, before));
  EXPECT_TRUE(test::findItem(root, u"pane"_s)->property("pane").value<QObject*>()->property("selected").toBool());

  const int size = style().zhSize;
  QQuickItem* block = caption(root);
  ASSERT_GT(block->width(), 60);
  const QPoint corner = block->mapToScene(QPointF(block->width() - 30, block->height() - 4)).toPoint();
  QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, corner);
  QTest::mouseMove(&fixture.window(), corner + QPoint(50, 0));
  QTest::mouseRelease(&fixture.window(), Qt::LeftButton, {}, corner + QPoint(50, 0));
  settle(fixture);
  EXPECT_EQ(style().zhSize, std::lround(size * 1.3));
  EXPECT_EQ(style().posY, session().clampedSubtitlePosY(-340 + 108, before));
}

}  // namespace
