/*
 * Loads the canvas QML in a window, sends it mouse and pinch events, and checks what reaches the
 * session's style and the canvas's signals; other tests compare grabs with stored pictures. The
 * fixture adds the view to the real session and canvas of its base class. Clicks go through the
 * scheduler, so a test must call turn() before it looks at their effect. The window size sets the
 * scale between points and video pixels, which the expected numbers depend on.
 */
#include "preview_canvas_support.h"

#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QStyleHints>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

const QUrl kCanvas(u"qrc:/qt/qml/Vorlane/Preview/PreviewCanvas.qml"_s);

class PreviewCanvasViewTest : public test::PreviewCanvasTest {
 protected:
  // The skin is shared by the whole process. Putting it back here, not at the end of a test, also
  // covers a test that an ASSERT ends early.
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    test::PreviewCanvasTest::TearDown();
  }
  QQuickItem* show(test::ViewFixture& view) {
    // Set before loading, so the first layout already has a 16:9 video.
    session().mediaInfo = MediaProbe::Info(10, 25, 1920, 1080);
    return view.load(kCanvas, {{u"canvas"_s, QVariant::fromValue(&canvas())}});
  }
  // Looks the item up by object name under the loaded root, so show() has to come first; null when
  // there is no such item.
  QQuickItem* dragView(test::ViewFixture& view) {
    return view.root()->findChild<QQuickItem*>(u"subtitleDragView"_s);
  }
};

QPoint centreOf(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void sendPinch(QQuickWindow& window, QPoint at, Qt::NativeGestureType type, double value) {
  // The value is a change, not a factor: 0.1 asks for 1.1 times the size.
  QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, window.mapToGlobal(at), value,
                            QPointF());
  QCoreApplication::sendEvent(&window, &event);
}

}  // namespace

TEST_F(PreviewCanvasViewTest, DragMovesPressOnCornerResizesPinchScales) {
  setLines({SubtitleItem(u"拖动我试试"_s, 0, 5)});
  test::ViewFixture view(QSize(480, 270));
  show(view);
  // 480 points for 1920 pixels.
  EXPECT_DOUBLE_EQ(canvas().canvasScale(), 0.25);
  QQuickItem* drag = dragView(view);
  ASSERT_NE(drag, nullptr);
  QSignalSpy began(&canvas(), &PreviewCanvasView::gestureBegan);
  QSignalSpy ended(&canvas(), &PreviewCanvasView::gestureEnded);

  // A move: 10 points right and 5 up at s = 0.25 are 40 and 20 pixels.
  const QPoint start = centreOf(drag);
  QTest::mousePress(&view.window(), Qt::LeftButton, {}, start);
  QTest::mouseMove(&view.window(), start + QPoint(5, -2));
  QTest::mouseMove(&view.window(), start + QPoint(10, -5));
  QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, start + QPoint(10, -5));
  EXPECT_TRUE(canvas().subtitleOverlaySelected());
  EXPECT_EQ(session().style().posX, 40);
  // Screen y grows downwards and posY upwards, so 5 points up add 20 to -340, the place a
  // Chinese-only block has by default.
  EXPECT_EQ(session().style().posY, -340 + 20);
  EXPECT_EQ(began.count(), 1);
  EXPECT_EQ(ended.count(), 1);

  // Selected now: the bottom-right handle resizes.
  const QPointF corner = drag->mapToScene(QPointF(drag->width() - 4, drag->height() - 4));
  const int before = session().style().zhSize;
  // The press lands on the handle, 4 points in from the corner, so the drag resizes instead of
  // moving.
  QTest::mousePress(&view.window(), Qt::LeftButton, {}, corner.toPoint());
  QTest::mouseMove(&view.window(), corner.toPoint() + QPoint(8, 3));
  QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, corner.toPoint() + QPoint(8, 3));
  EXPECT_GT(session().style().zhSize, before);
  // Resizing leaves the horizontal place from the move alone.
  EXPECT_EQ(session().style().posX, 40);

  // A pinch: each event scales on its own; begin and end bracket it.
  const int sized = session().style().zhSize;
  sendPinch(view.window(), centreOf(drag), Qt::BeginNativeGesture, 0);
  sendPinch(view.window(), centreOf(drag), Qt::ZoomNativeGesture, 0.1);
  sendPinch(view.window(), centreOf(drag), Qt::ZoomNativeGesture, -0.8);
  sendPinch(view.window(), centreOf(drag), Qt::EndNativeGesture, 0);
  // Rounded after each event, not once at the end: 66 becomes 72.6, so 73, then 36.5, so 37, while
  // a single step of 0.55 would give 36. The change of -0.8 would mean 0.2 but is held at 0.5, and
  // no size goes below 8.
  EXPECT_EQ(session().style().zhSize, std::max(8, int(std::lround(std::lround(sized * 1.1) * 0.5))));
  // Move, resize and pinch make three gestures; the two zoom events share one pair of signals.
  EXPECT_EQ(began.count(), 3);
  EXPECT_EQ(ended.count(), 3);
}

TEST_F(PreviewCanvasViewTest, ClicksSelectDeselectAndToggle) {
  setLines({SubtitleItem(u"点击字幕"_s, 0, 5)});
  QObject player;
  canvas().setLivePlayer(&player);
  canvas().setSingleTapDelay(std::chrono::milliseconds(0));
  test::ViewFixture view(QSize(960, 540));
  show(view);
  QSignalSpy toggles(&canvas(), &PreviewCanvasView::togglePlaybackRequested);
  QQuickItem* drag = dragView(view);
  ASSERT_NE(drag, nullptr);
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(drag));
  turn();
  EXPECT_TRUE(canvas().subtitleOverlaySelected());
  EXPECT_EQ(toggles.count(), 0);
  // Near the top left corner, well away from the block. This click only deselects; it takes
  // another to toggle playback.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, QPoint(60, 60));
  turn();
  EXPECT_FALSE(canvas().subtitleOverlaySelected());
  EXPECT_EQ(toggles.count(), 0);
  // Without this wait the next click at the same point could count as a double click, which
  // selects the block and never toggles.
  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, QPoint(60, 60));
  turn();
  EXPECT_EQ(toggles.count(), 1);
}

TEST_F(PreviewCanvasViewTest, ReferencePictures) {
  SubtitleItem line(u"注意这里的重点"_s, 0, 5);
  setLines({line});
  // Stored ahead for the bilingual picture; the Chinese-only ones don't draw it.
  session().setEnglish(QStringList{u"Mind the key point here"_s});
  test::ViewFixture view(QSize(480, 270));
  show(view);
  const auto picture = [&](const QString& name) {
    // The first grab is discarded, so changes set off by that first render can settle before the
    // compared one.
    view.grab();
    EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/preview/references/canvas_"_s + name + u".png"_s)) << name.toStdString();
  };
  picture(u"default"_s);

  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  FCPXMLGenerator::Style onTop;
  onTop.secondLanguageOnTop = true;
  session().setStyle(onTop);
  picture(u"bilingual_on_top"_s);

  FCPXMLGenerator::Style boxed;
  boxed.backgroundEnabled = true;
  session().setSubtitleMode(ProjectSession::SubtitleMode::chinese);
  session().setStyle(boxed);
  // Stays selected across the skin change, so both pictures show the selection in their own skin.
  canvas().setSubtitleOverlaySelected(true);
  picture(u"background_selected_business"_s);
  SkinController::shared().setSkin(AppSkin::forest);
  picture(u"background_selected_forest"_s);

  canvas().setSubtitleOverlaySelected(false);
  canvas().setEmphasizesKeyTerms(true);
  // Asking for the block starts the extraction. The terms are there only after the worker has
  // finished and its notice has been delivered, so the order of these steps matters.
  canvas().block();
  emphasis_->waitForWorker();
  QCoreApplication::processEvents();
  ASSERT_EQ(canvas().block().chinese.line.emphasisTerms.size(), 2u);
  picture(u"two_terms"_s);

  // An overlay-track line at the playhead, placed high by its own style.
  canvas().setEmphasizesKeyTerms(false);
  SubtitleItem overlay(u"叠加标题"_s, 0, 5, std::nullopt, true, 3);
  FCPXMLGenerator::Style own;
  own.zhSize = 80;
  // At a scale of 0.25 this is 82.5 points above the centre.
  own.posY = 330;
  own.zhColor = FCPXMLGenerator::FontColor(1, 0.82, 0.08, 1);
  overlay.styleOverride = own;
  canvas().setLiveOverlayItems({overlay});
  ASSERT_EQ(canvas().overlayLines().size(), 1u);
  picture(u"overlay_line"_s);
}

TEST_F(PreviewCanvasViewTest, PlayerBarAndBadges) {
  // The wrap badge needs more than 0.86 × 1920 = 1651.2 pixels; 40 of these characters pass that
  // from size 42 on, with 1680.
  setLines({SubtitleItem(QString(40, QChar(0x957F)), 0, 5)});
  // Bilingual without a translation brings up the other badge.
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  QObject player;
  canvas().setLivePlayer(&player);
  canvas().setMediaDuration(65.4);
  canvas().setCurrentTime(3.2);
  test::ViewFixture view(QSize(480, 270));
  show(view);
  EXPECT_FALSE(canvas().translationBadgeText().isEmpty());
  EXPECT_TRUE(canvas().showsWrapBadge());
  view.grab();
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/preview/references/canvas_bar_and_badges.png"_s));
}
