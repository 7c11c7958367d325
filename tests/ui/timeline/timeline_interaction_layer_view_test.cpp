// The interaction layer as a painted item under X: pointer gestures with
// modifiers become the canvas's edit results, the item repaints only on a
// changed model, and the feedback pictures (a move with ghosts, veils and
// dashed target lanes, a copy without a veil, a marquee) in both skins.

#include "ui/timeline/timeline_interaction_layer.h"

#include "appearance/skin_controller.h"
#include "core/manual_scheduler.h"
#include "support/view/view_test.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using Result = TimelineEditResult;

namespace {

const QByteArray kHost = R"(
import QtQuick
import Vorlane.Timeline
Rectangle {
    color: "#9aa3ad"
    TimelineInteractionLayer { objectName: "layer"; anchors.fill: parent }
}
)";

class InteractionLayerView : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    SkinController::shared().setSkin(AppSkin::business);
  }
  void TearDown() override { SkinController::shared().setSkin(AppSkin::business); }

  // Two tracks over 60 s at 10 pt a second: main lines 1–3 (selected), 5–7,
  // 10–12, an overlay line 20–23 on track 2.
  TimelineInteractionLayer* show(test::ViewFixture& fixture, AppSkin skin = AppSkin::business) {
    QQuickItem* root = fixture.loadQml(kHost);
    auto* layer = root->findChild<TimelineInteractionLayer*>(u"layer"_s);
    layer->setScheduler(scheduler_);
    TimelineCanvasView::LayerModel model;
    const char* texts[] = {"第一句", "第二句", "第三句"};
    const double starts[] = {1, 5, 10};
    for (int i = 0; i < 3; ++i)
      model.blocks.push_back({QUuid::createUuid(), 1, starts[i], starts[i] + 2, QString::fromUtf8(texts[i]), i == 1, false});
    model.blocks.push_back({QUuid::createUuid(), 2, 20, 23, u"画外音"_s, false, false});
    model.selected = {model.blocks[0].id};
    model.trackCount = 2;
    model.duration = 60;
    model.width = 600;
    model.skin = skin;
    model.onEdit = [this](const Result& r) { results_.push_back(r); };
    blocks_ = model.blocks;
    layer->updateModel(model);
    return layer;
  }
  QPoint at(double seconds, double y) { return QPoint(int(seconds * 10), int(y)); }
  void settle(test::ViewFixture& fixture) {
    scheduler_.runUntilIdle();
    QCoreApplication::processEvents();
    fixture.advance(std::chrono::milliseconds(16));
  }

  ManualScheduler scheduler_;
  std::vector<Result> results_;
  std::vector<TimelineBlock> blocks_;
};

}  // namespace

TEST_F(InteractionLayerView, GesturesBecomeEditResults) {
  test::ViewFixture fixture(QSize(600, 120));
  show(fixture);
  // A click on an unselected block, with Ctrl: the flags at release.
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, Qt::ControlModifier, at(6, 50));
  settle(fixture);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_.back(), (Result{Result::Click{blocks_[1].id, false, true}}));

  // A ruler press seeks at once on the current track.
  QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, at(30, 10));
  EXPECT_EQ(results_.back(), (Result{Result::Seek{30, 1}}));
  QTest::mouseRelease(&fixture.window(), Qt::LeftButton, {}, at(30, 10));

  // A drag of the selected block moves it; Alt decides a copy at release.
  QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, at(2, 50));
  QTest::mouseMove(&fixture.window(), at(3, 50));
  QTest::mouseMove(&fixture.window(), at(4, 52));
  QTest::mouseRelease(&fixture.window(), Qt::LeftButton, Qt::AltModifier, at(4, 52));
  settle(fixture);
  const auto* move = std::get_if<Result::Move>(&results_.back().value);
  ASSERT_NE(move, nullptr);
  EXPECT_TRUE(move->copy);
  ASSERT_EQ(move->placements.size(), 1u);
  EXPECT_EQ(move->placements[0].id, blocks_[0].id);
  EXPECT_NEAR(move->placements[0].start, 3, 0.11);

  // A marquee over empty lane space reports what it swept.
  QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, at(8.5, 40));
  QTest::mouseMove(&fixture.window(), at(10, 50));
  QTest::mouseMove(&fixture.window(), at(13, 60));
  QTest::mouseRelease(&fixture.window(), Qt::LeftButton, {}, at(13, 60));
  const auto* select = std::get_if<Result::Select>(&results_.back().value);
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->ids, QSet<QUuid>{blocks_[2].id});

  // A right click on a block reports it; on empty space nothing is reported.
  const std::size_t before = results_.size();
  QTest::mouseClick(&fixture.window(), Qt::RightButton, {}, at(21, 90));
  ASSERT_EQ(results_.size(), before + 1);
  EXPECT_TRUE(std::holds_alternative<Result::ContextMenu>(results_.back().value));
  QTest::mouseClick(&fixture.window(), Qt::RightButton, {}, at(40, 90));
  EXPECT_EQ(results_.size(), before + 1);
}

TEST_F(InteractionLayerView, AnUnchangedModelDoesNotRepaint) {
  test::ViewFixture fixture(QSize(600, 120));
  auto* layer = show(fixture);
  fixture.grab();
  const int paints = layer->paintCount();
  TimelineCanvasView::LayerModel same;
  same.blocks = blocks_;
  same.selected = {blocks_[0].id};
  same.trackCount = 2;
  same.duration = 60;
  same.width = 600;
  same.onEdit = [](const Result&) {};
  layer->updateModel(same);
  fixture.grab();
  EXPECT_EQ(layer->paintCount(), paints);
  same.selected = {blocks_[1].id};
  layer->updateModel(same);
  fixture.grab();
  EXPECT_GT(layer->paintCount(), paints);
}

TEST_F(InteractionLayerView, FeedbackLooksInBothSkins) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    const QString suffix = skin.rawValue();
    {
      // A move onto the overlay track: veils, ghosts and the dashed target lane.
      test::ViewFixture fixture(QSize(300, 120));
      show(fixture, skin);
      QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, at(2, 50));
      QTest::mouseMove(&fixture.window(), at(4, 70));
      QTest::mouseMove(&fixture.window(), at(8, 92));
      EXPECT_TRUE(test::matchesReference(fixture.grab(), u"ui/timeline/references/layer_move_%1.png"_s.arg(suffix)));
      // Released with Alt: the held copy shows without a veil.
      QTest::mouseRelease(&fixture.window(), Qt::LeftButton, Qt::AltModifier, at(8, 92));
      EXPECT_TRUE(test::matchesReference(fixture.grab(), u"ui/timeline/references/layer_copy_%1.png"_s.arg(suffix)));
      scheduler_.runUntilIdle();
    }
    {
      test::ViewFixture fixture(QSize(300, 120));
      show(fixture, skin);
      QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, at(3.5, 35));
      QTest::mouseMove(&fixture.window(), at(8, 60));
      QTest::mouseMove(&fixture.window(), at(14, 100));
      EXPECT_TRUE(
          test::matchesReference(fixture.grab(), u"ui/timeline/references/layer_marquee_%1.png"_s.arg(suffix)));
      QTest::mouseRelease(&fixture.window(), Qt::LeftButton, {}, at(14, 100));
    }
  }
}

// Ghost labels draw exactly as QPainter::drawText draws one left-aligned
// line in the label's box (x + 6, y + 5, cut 5 pt before the right edge):
// labels that fit and labels cut at the box, on both tracks, at half-point
// places, at one and two pixels a point.
TEST_F(InteractionLayerView, GhostLabelsDrawAsDrawTextDrawsThem) {
  const TimelineCanvasView::Palette palette = TimelineCanvasView::Palette::forSkin(AppSkin::business);
  TimelineCanvasView::Feedback labelled;
  const QStringList labels = {u"好"_s, u"第12句"_s, u"今天我们来聊一聊这部电影的拍摄过程"_s, u"Take 3 — wide"_s, u"二"_s};
  for (int i = 0; i < 20; ++i) {
    TimelineCanvasView::Ghost ghost;
    ghost.overlay = i % 4 == 3;
    ghost.rect = QRectF(3.5 + i * 61.25, ghost.overlay ? 79 : 38 + (i % 3) * 0.5, 24 + (i % 5) * 9, 27);
    ghost.label = labels[i % labels.size()];
    labelled.ghosts.push_back(ghost);
  }
  TimelineCanvasView::Feedback bare = labelled;
  for (TimelineCanvasView::Ghost& ghost : bare.ghosts) ghost.label.clear();
  for (double ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    const QRectF viewport(0, 0, 1240, 120);
    auto canvas = [&] {
      QImage image((viewport.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      image.fill(Qt::transparent);
      return image;
    };
    QImage drawn = canvas();
    {
      QPainter painter(&drawn);
      TimelineInteractionLayer::paintFeedback(painter, labelled, palette, viewport);
    }
    // The ghosts do not overlap, so their labels can be drawn over them afterwards.
    QImage expected = canvas();
    {
      QPainter painter(&expected);
      TimelineInteractionLayer::paintFeedback(painter, bare, palette, viewport);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::TextAntialiasing);
      for (const TimelineCanvasView::Ghost& ghost : labelled.ghosts) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(ghost.overlay ? 13 : 14);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(ghost.overlay ? TimelineCanvasView::overlayTextColor : palette.activeText);
        const QRectF& r = ghost.rect;
        painter.drawText(QRectF(r.left() + 6, r.top() + 5, std::max(r.width() - 11, 0.0), r.height() - 5),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ghost.label);
      }
    }
    EXPECT_EQ(drawn, expected);
  }
}
