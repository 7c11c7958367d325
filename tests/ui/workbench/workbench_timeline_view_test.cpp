// The timeline section under X: the card, the lanes in their Flickable, the
// interaction layer's gestures (the same table as the headless canvas), the
// block menu, the zoom keys, the playhead and the pictures in both skins.

#include "ui/workbench/workbench_timeline.h"

#include "ui/workbench/workbench_fine_tune_panel.h"
#include "ui/workbench/workbench_transport.h"

#include "appearance/skin_controller.h"
#include "support/view/view_test.h"
#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/timeline/timeline_interaction_layer.h"
#include "ui/timeline/timeline_lane_layout.h"
#include "ui/timeline/timeline_lanes_item.h"
#include "ui/timeline/timeline_playhead_item.h"
#include "workbench_test_support.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using test::overlayLine;

namespace {

const QByteArray kHost = R"(
import QtQuick
import Vorlane.Workbench
TimelineSection {
    objectName: "section"
}
)";

class TimelineSectionView : public test::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    SkinController::shared().setSkin(AppSkin::business);
  }
  void TearDown() override {
    timeline_.reset();
    SkinController::shared().setSkin(AppSkin::business);
    WorkbenchTest::TearDown();
  }
  // Lines of 2 s every 5 s over 120 s of media (and overlays as given).
  void openLines(bool bilingual = false, std::vector<SubtitleItem> overlays = {}) {
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(120);
    std::vector<SubtitleItem> lines;
    for (int i = 0; i < 24; ++i) lines.push_back(line(u"第%1句字幕"_s.arg(i + 1), i * 5 + 1, i * 5 + 3));
    session().setItems(lines);
    session().setOverlayItems(std::move(overlays));
    if (bilingual) {
      session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
      session().setEnglish(QStringList{u"Line one"_s, u"Line two"_s});
    }
    open();
    timeline_ = std::make_unique<WorkbenchTimeline>(view());
  }
  QQuickItem* show(test::ViewFixture& fixture, bool ready = true) {
    if (ready) {
      view().startReadiness();
      scheduler_.runUntilIdle();
    }
    QQuickItem* root = fixture.loadQml(kHost, {{u"workbench"_s, QVariant::fromValue(&view())},
                                               {u"timeline"_s, QVariant::fromValue(timeline_.get())}});
    settle(fixture);
    return root;
  }
  void settle(test::ViewFixture& fixture) {
    for (int i = 0; i < 3; ++i) {
      scheduler_.runUntilIdle();
      QCoreApplication::processEvents();
      fixture.advance(std::chrono::milliseconds(16));
    }
  }
  template <class T>
  T* find(test::ViewFixture& fixture) {
    return fixture.root()->findChild<T*>();
  }
  // A point of the content (lanes' coordinates) in the window.
  QPoint at(test::ViewFixture& fixture, double x, double y) {
    auto* layer = find<TimelineInteractionLayer>(fixture);
    return layer->mapToScene(QPointF(x - layer->contentX(), y)).toPoint();
  }
  SubtitleReviewAudioPlayer& player() { return *view().audioPlayer(); }
  double x(double seconds) { return seconds * timeline_->layout().scale; }
  void drag(test::ViewFixture& fixture, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    QTest::mousePress(&fixture.window(), Qt::LeftButton, keys, from);
    for (int step = 1; step <= 4; ++step)
      QTest::mouseMove(&fixture.window(), from + (to - from) * step / 4);
    QTest::mouseRelease(&fixture.window(), Qt::LeftButton, keys, to);
    settle(fixture);
  }

  std::unique_ptr<WorkbenchTimeline> timeline_;
};

}  // namespace

TEST_F(TimelineSectionView, BeforeTheContentIsReadyOnlyTheSurfaceShows) {
  openLines();
  test::ViewFixture fixture(QSize(900, 240));
  show(fixture, false);
  auto* lanes = find<TimelineLanesItem>(fixture);
  ASSERT_NE(lanes, nullptr);
  EXPECT_FALSE(lanes->isVisible());
  view().startReadiness();
  settle(fixture);
  EXPECT_TRUE(lanes->isVisible());
}

TEST_F(TimelineSectionView, GesturesOnTheLayerEditTheWorkbench) {
  openLines();
  test::ViewFixture fixture(QSize(900, 240));
  show(fixture);
  ASSERT_GT(timeline_->layout().width, 1000);  // 12 pt a second over 120 s
  const double laneY = 50;

  // A click selects and focuses; Ctrl-click adds without moving the focus.
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, at(fixture, x(2), laneY));
  settle(fixture);
  const QUuid first = view().drafts()[0].id();
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{first});
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, Qt::ControlModifier, at(fixture, x(7), laneY));
  settle(fixture);
  EXPECT_EQ(view().selectedSubtitleIDs().size(), 2);
  EXPECT_EQ(view().selectedSubtitleID(), first);

  // Dragging an unselected line moves it alone, as one undo step.
  const QUuid third = view().drafts()[2].id();
  drag(fixture, at(fixture, x(12), laneY), at(fixture, x(13.5), laneY));
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{third});
  EXPECT_NEAR(view().drafts()[2].start(), 12.5, 0.1);
  EXPECT_EQ(view().editHistory().undoStack.size(), 1u);

  // A ruler click seeks; a marquee over empty lane space selects by time.
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, at(fixture, x(30), 10));
  settle(fixture);
  EXPECT_NEAR(player().clock()->time(), 30, 0.1);
  drag(fixture, at(fixture, x(19.5), laneY - 8), at(fixture, x(27.5), laneY + 8));
  EXPECT_EQ(view().selectedSubtitleIDs().size(), 2);

  // Alt (Ctrl+Alt too) decides a copy at release: the line stays and a copy lands.
  const qsizetype lines = view().drafts().size();
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, at(fixture, x(32), laneY));
  settle(fixture);
  drag(fixture, at(fixture, x(32), laneY), at(fixture, x(32), 96), Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(view().drafts().size(), lines);
  EXPECT_EQ(view().overlayDrafts().size(), 1);
}

TEST_F(TimelineSectionView, RightClickOpensTheBlockMenu) {
  openLines(false, {overlayLine(u"叠"_s, 40, 42, 2)});
  test::ViewFixture fixture(QSize(900, 240));
  show(fixture);
  QTest::mouseClick(&fixture.window(), Qt::RightButton, {}, at(fixture, x(2), 50));
  settle(fixture);
  fixture.advance(std::chrono::milliseconds(400));
  const QList<TimelineMenuItem*> items = timeline_->blockMenuItems();
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items.front()->title(), u"移到字幕轨 2"_s);
  // The menu shows its items; choosing the first moves the line.
  fixture.grab();  // lays the open menu out
  QQuickItem* shown = nullptr;
  std::function<void(QQuickItem*)> search = [&](QQuickItem* under) {
    for (QQuickItem* child : under->childItems()) {
      if (child->property("text").toString() == u"移到字幕轨 2"_s && child->isVisible()) shown = child;
      search(child);
    }
  };
  search(fixture.window().contentItem());
  ASSERT_NE(shown, nullptr);
  const QPointF centre = shown->mapToScene(QPointF(shown->width() / 2, shown->height() / 2));
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, centre.toPoint());
  settle(fixture);
  fixture.advance(std::chrono::milliseconds(400));
  EXPECT_EQ(view().drafts().size(), 23);
  EXPECT_EQ(view().overlayDrafts().size(), 2);
}

TEST_F(TimelineSectionView, ZoomKeysAndThePlayhead) {
  openLines();
  test::ViewFixture fixture(QSize(900, 240));
  show(fixture);
  // The keys (Ctrl++, Ctrl+=, Ctrl+-) with no button showing them. Other
  // test windows on the shared X server may hold the focus, so the shortcuts
  // are checked and fired directly rather than typed.
  QObject* in = fixture.root()->findChild<QObject*>(u"zoomInKeys"_s);
  QObject* out = fixture.root()->findChild<QObject*>(u"zoomOutKeys"_s);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(in->property("sequences").toStringList(), (QStringList{u"Ctrl++"_s, u"Ctrl+="_s}));
  EXPECT_EQ(out->property("sequence").toString(), u"Ctrl+-"_s);
  EXPECT_TRUE(in->property("enabled").toBool());
  QMetaObject::invokeMethod(in, "activated");
  EXPECT_DOUBLE_EQ(timeline_->timelineZoom(), 1.25);
  QMetaObject::invokeMethod(out, "activated");
  QMetaObject::invokeMethod(out, "activated");
  EXPECT_DOUBLE_EQ(timeline_->timelineZoom(), 0.75);
  settle(fixture);
  EXPECT_DOUBLE_EQ(timeline_->layout().width, 12 * 120 * 0.75);

  // Frames are drawn only when grabbed. The lanes are idle once a grab paints
  // nothing: the zoom's repaint, and any the X server's late exposures and
  // resizes cause on a loaded machine, land before the count. A frame after
  // the move then shows whether the lanes repainted.
  auto* lanes = find<TimelineLanesItem>(fixture);
  ASSERT_NE(lanes, nullptr);
  const auto idle = [&] {
    const int before = lanes->paintCount();
    fixture.grab();
    return lanes->paintCount() == before;
  };
  ASSERT_TRUE(QTest::qWaitFor(idle, 10000)) << "the lanes kept repainting: " << lanes->paintCount() << " paints";
  const int paints = lanes->paintCount();
  player().publishClockTime(20);
  settle(fixture);
  auto* playhead = find<TimelinePlayheadItem>(fixture);
  ASSERT_NE(playhead, nullptr);
  const double headAt = 20 * timeline_->layout().scale;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        fixture.grab();
        return std::abs(playhead->x() + TimelinePlayheadItem::lineOffset + 0.75 - headAt) <= 0.01;
      },
      10000))
      << "playhead at " << playhead->x() + TimelinePlayheadItem::lineOffset + 0.75 << ", want " << headAt;
  // Playback moves the playhead, not the lanes.
  EXPECT_EQ(lanes->paintCount(), paints);
}

TEST_F(TimelineSectionView, LooksInBothSkins) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    makeSession();
    openLines(true, {overlayLine(u"画外音"_s, 6, 9, 2), overlayLine(u"注释"_s, 12, 14, 3)});
    view().setSelection({view().drafts()[1].id()}, view().drafts()[1].id());
    {
      test::ViewFixture fixture(QSize(900, 300));
      show(fixture);
      struct Shot {
        const char* name;
        double zoom;
        bool fit;
      };
      for (const Shot shot : {Shot{"zoom1", 1, false}, Shot{"zoom4", 4, false}, Shot{"fit", 1, true}}) {
        while (timeline_->timelineZoom() < shot.zoom) timeline_->zoomTimelineIn();
        if (shot.fit) timeline_->fitTimelineToWindow();
        settle(fixture);
        const QString name =
            u"ui/workbench/references/timeline_%1_%2.png"_s.arg(QLatin1String(shot.name), skin.rawValue());
        EXPECT_TRUE(test::matchesReference(fixture.grab(), name, {3, 0.002})) << name.toStdString();
      }
    }
    timeline_.reset();
  }
}

TEST_F(TimelineSectionView, TheFineTunePanelLiesOverTheCardsBottomEdge) {
  openLines();
  WorkbenchTransport transport(view());
  WorkbenchFineTunePanel fineTune(view(), transport);
  view().setSelection({view().drafts()[1].id()}, view().drafts()[1].id());
  test::ViewFixture fixture(QSize(900, 300));
  show(fixture);
  fixture.root()->setProperty("fineTune", QVariant::fromValue(&fineTune));
  auto* panel = fixture.root()->findChild<QQuickItem*>(u"fineTunePanel"_s);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isVisible());
  transport.setShowsTimingFineTune(true);
  settle(fixture);
  ASSERT_TRUE(panel->isVisible());
  const QRectF frame = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
  EXPECT_EQ(frame, QRectF(14, 300 - 56 - 112, 900 - 28, 112));
  EXPECT_GT(panel->z(), 0);
}

// Over the overlay lanes and their labels, in both skins: none of them shows
// through the panel, and its legend names the colours drawn.
TEST_F(TimelineSectionView, TheFineTunePanelHidesTheLanesUnderIt) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    makeSession();
    openLines(true, {overlayLine(u"画外音在这里"_s, 4, 14, 2), overlayLine(u"注释也在这里"_s, 12, 22, 3)});
    {
      WorkbenchTransport transport(view());
      WorkbenchFineTunePanel fineTune(view(), transport);
      view().setSelection({view().drafts()[1].id()}, view().drafts()[1].id());
      test::ViewFixture fixture(QSize(900, 300));
      show(fixture);
      timeline_->setTimelineZoom(4);
      fixture.root()->setProperty("fineTune", QVariant::fromValue(&fineTune));
      transport.setShowsTimingFineTune(true);
      settle(fixture);
      const QString name = u"ui/workbench/references/timeline_fine_tune_%1.png"_s.arg(skin.rawValue());
      EXPECT_TRUE(test::matchesReference(fixture.grab(), name, {3, 0.002})) << name.toStdString();
      fixture.root()->setProperty("fineTune", QVariant());
    }
    timeline_.reset();
  }
  SkinController::shared().setSkin(AppSkin::business);
}


// The card's width in the largest window (1740 × 1055: 1572 points) and in
// smaller and larger ones: fitted, zoomed in at the start and scrolled to
// the end, no lane, block or ruler label reaches into the outer half of the
// card's side padding, where its rounded edge is; the lanes at the largest
// window in both skins as pictures.
TEST_F(TimelineSectionView, TheLanesStayInsideTheirCardAtEveryWidth) {
  openLines(true, {overlayLine(u"画外音"_s, 6, 9, 2), overlayLine(u"注释"_s, 112, 119, 3)});
  // The lanes' own colours are never the card's: a lane drawn into the
  // padding shows as a difference from the card without lanes.
  const int band = int(TimelineLaneLayout::sidePadding / 2);
  const auto paddingOf = [band](const QImage& picture, int side) {
    return picture.copy(side < 0 ? QRect(0, 50, band, 150) : QRect(picture.width() - band, 50, band, 150));
  };
  for (const int width : {900, 1572, 2400}) {
    SCOPED_TRACE(width);
    test::ViewFixture fixture(QSize(width, 260));
    QQuickItem* root = show(fixture);
    auto* lanes = root->findChild<TimelineLanesItem*>();
    ASSERT_NE(lanes, nullptr);
    QQuickItem* flick = lanes->parentItem()->parentItem()->parentItem();
    ASSERT_TRUE(flick->inherits("QQuickFlickable"));
    // The card alone, as the section draws it before its content is ready.
    const QImage bare = [&] {
      lanes->setVisible(false);
      settle(fixture);
      QImage picture = fixture.grab();
      lanes->setVisible(true);
      return picture;
    }();
    struct State {
      const char* name;
      double zoom;
      bool fit;
      bool toEnd;
    };
    for (const State state : {State{"fitted", 1, true, false}, State{"zoomed", 3, false, false},
                              State{"scrolled to the end", 3, false, true}}) {
      SCOPED_TRACE(state.name);
      timeline_->setTimelineZoom(state.zoom);
      timeline_->setTimelineFitsWindow(state.fit);
      settle(fixture);
      const double end = std::max(0.0, flick->property("contentWidth").toDouble() - flick->width());
      flick->setProperty("contentX", state.toEnd ? end : 0.0);
      settle(fixture);
      const QImage picture = fixture.grab();
      for (const int side : {-1, 1})
        EXPECT_EQ(paddingOf(picture, side), paddingOf(bare, side)) << (side < 0 ? "left" : "right") << " edge";
    }
    if (width == 1572) {
      for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
        SkinController::shared().setSkin(skin);
        // Wider than the card: the lanes scroll, and stop short of its edge.
        timeline_->setTimelineZoom(1.25);
        timeline_->setTimelineFitsWindow(false);
        flick->setProperty("contentX", 0);
        settle(fixture);
        const QString name = u"ui/workbench/references/timeline_largest_window_%1.png"_s.arg(skin.rawValue());
        EXPECT_TRUE(test::matchesReference(fixture.grab(), name, {3, 0.002})) << name.toStdString();
      }
      SkinController::shared().setSkin(AppSkin::business);
    }
  }
}
