/*
 * Tests the progress picture, a badge above a maze with a runner, by setting QML properties on the
 * root and reading the C++ items beneath it. The fixture freezes the shared AnimationClock around
 * each test, so that drawing tied to that clock does not depend on when the test runs. Transitions
 * are stepped separately, by advancing the view in milliseconds. The last test compares whole
 * pictures per skin and progress.
 */
#include "appearance/animation_clock.h"
#include "appearance/maze_progress.h"
#include "appearance/progress_badge.h"
#include "appearance/skin_controller.h"
#include "support/view/view_test.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using std::chrono::milliseconds;

namespace {

class VorlaneProgressView : public ::testing::Test {
 protected:
  void SetUp() override { AnimationClock::shared().freeze(800000000.25); }
  // The clock and the skin are both shared by the whole process, so both are put back for
  // whichever test runs next.
  void TearDown() override {
    AnimationClock::shared().unfreeze();
    SkinController::shared().setSkin(AppSkin::business);
  }

  // The progress goes in as an initial property, so the scene starts at that value and does not
  // move to it. The runner test relies on this when it expects the runner to stand on the board's
  // point right after loading.
  QQuickItem* load(test::ViewFixture& view, double progress) {
    return view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
Item {
    property alias picture: picture
    property alias progress: picture.progress
    VorlaneProgress { id: picture; y: 20 }
}
)",
                        {{u"progress"_s, progress}});
  }
};

// Finds an item through a QML property and not by object name. A property that is missing or holds
// something else gives null, but the item passed in must not be null.
QQuickItem* child(QQuickItem* item, const char* name) { return item->property(name).value<QQuickItem*>(); }

TEST_F(VorlaneProgressView, FramesOfTheBadgeAndTheMaze) {
  test::ViewFixture view(QSize(560, 340));
  QQuickItem* root = load(view, 0.5);
  ASSERT_NE(root, nullptr);
  QQuickItem* picture = child(root, "picture");
  QQuickItem* maze = child(picture, "maze");
  QQuickItem* badge = child(picture, "badge");
  EXPECT_EQ(picture->size(), QSizeF(560, 300));
  // Frames are compared in the picture's coordinates, and they reach past its height of 300: the
  // maze ends at 108 + 220 = 328, and the badge's frame starts 12 above the top.
  const QRectF mazeFrame = maze->mapRectToItem(picture, QRectF(QPointF(), maze->size()));
  EXPECT_EQ(mazeFrame, QRectF(0, 108, 560, 220));
  // The frame measured is the 82-unit square of the badge's parent, centred at (560 - 82) / 2 =
  // 239. The badge itself is 72.
  const QRectF badgeFrame = badge->parentItem()->mapRectToItem(picture, QRectF(QPointF(), QSizeF(82, 82)));
  EXPECT_EQ(badgeFrame, QRectF(239, -12, 82, 82));
  EXPECT_EQ(badge->size(), QSizeF(72, 72));

  // The percentage is cut towards zero and not clamped: 0.875 gives 87, and 0.29 gives 28 because
  // 0.29 * 100 falls just below 29 in a double. Values outside 0 to 1 pass through as 130 and -40.
  // The dots show from 88 on.
  const struct {
    double progress;
    int percent;
    bool dots;
  } table[] = {{0.875, 87, false}, {0.88, 88, true}, {0.29, 28, false}, {1.3, 130, true}, {-0.4, -40, false}};
  for (const auto& row : table) {
    root->setProperty("progress", row.progress);
    EXPECT_EQ(badge->property("percent").toInt(), row.percent);
    auto* face = badge->findChild<ProgressBadgeItem*>();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->dotsShown(), row.dots);
  }
}

TEST_F(VorlaneProgressView, RouteJumpsWhileTheRunnerGlides) {
  test::ViewFixture view(QSize(560, 340));
  QQuickItem* root = load(view, 0.2);
  ASSERT_NE(root, nullptr);
  QQuickItem* maze = child(child(root, "picture"), "maze");
  auto* board = maze->findChild<MazeProgressItem*>();
  QQuickItem* runner = child(maze, "runner");
  ASSERT_NE(board, nullptr);
  ASSERT_NE(runner, nullptr);
  // The runner's x and y are its top left corner, so 16 and 18 are added to get the point that the
  // board reports.
  auto runnerCentre = [&] { return QPointF(runner->x() + 16, runner->y() + 18); };
  EXPECT_EQ(runnerCentre(), board->runnerPoint());
  const QPointF from = board->runnerPoint();
  const QImage before = view.grab();

  root->setProperty("progress", 0.6);
  view.advance(milliseconds(16));
  EXPECT_EQ(board->progress(), 0.6);
  const QPointF to = board->runnerPoint();
  const QPointF now = runnerCentre();
  // On the straight line between, not yet there.
  EXPECT_GT(QLineF(now, to).length(), 1);
  EXPECT_GT(QLineF(from, now).length(), 0.1);
  const QLineF path(from, to);
  // The cross product over the path's length is the distance of the runner from the line. From (0,
  // 0) to (10, 0) with the runner at (4, 1) it is |4 * 0 - 1 * 10| / 10 = 1.
  const double cross = (now.x() - from.x()) * path.dy() - (now.y() - from.y()) * path.dx();
  EXPECT_LT(std::abs(cross) / path.length(), 1e-6);
  EXPECT_NE(view.grab(), before);

  // Together with the first 16 ms this makes 376 ms, by which time the glide has ended.
  view.advance(milliseconds(360));
  EXPECT_LT(QLineF(runnerCentre(), to).length(), 1e-6);
}

TEST_F(VorlaneProgressView, AnimatesOnlyWhileShown) {
  test::ViewFixture view(QSize(200, 200));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
ProgressBadge { percent: 40 }
)");
  ASSERT_NE(root, nullptr);
  auto* face = root->findChild<ProgressBadgeItem*>();
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->animating());
  // The dots fade in over 0.35 s once the percentage reaches 88, and out again.
  EXPECT_EQ(face->dotsOpacity(), 0);
  root->setProperty("percent", 88);
  EXPECT_EQ(face->dotsOpacity(), 0);
  // 11 frames of 16 ms are 176 ms, about half of the fade. The wide bounds below leave room for an
  // easing curve, and the next 200 ms take it past 350 ms.
  for (int frame = 0; frame < 11; ++frame) view.advance(milliseconds(16));
  EXPECT_GT(face->dotsOpacity(), 0.2);
  EXPECT_LT(face->dotsOpacity(), 0.8);
  view.advance(milliseconds(200));
  EXPECT_EQ(face->dotsOpacity(), 1);
  // A change that stays at 88 or above must not start the fade again.
  root->setProperty("percent", 99);
  EXPECT_EQ(face->dotsOpacity(), 1);
  root->setProperty("percent", 20);
  view.advance(milliseconds(400));
  EXPECT_EQ(face->dotsOpacity(), 0);
  // From here on animating() is read right after each change, with no time advanced between, so it
  // has to follow visibility and window state at once.
  root->setVisible(false);
  EXPECT_FALSE(face->animating());
  root->setVisible(true);
  EXPECT_TRUE(face->animating());
  // A minimised window is off screen: nothing redraws until it comes back.
  view.window().setWindowStates(Qt::WindowMinimized);
  EXPECT_FALSE(face->animating());
  view.window().setWindowStates(Qt::WindowNoState);
  EXPECT_TRUE(face->animating());
  view.window().hide();
  EXPECT_FALSE(face->animating());
}

TEST_F(VorlaneProgressView, ReferencePicturesPerSkin) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest), AppSkin(AppSkin::mint)}) {
    SkinController::shared().setSkin(skin);
    // One value on each side of the 88 percent limit, so the references cover the badge without
    // and with its dots. They appear in the file names as 3 and 9.
    for (double progress : {0.3, 0.9}) {
      test::ViewFixture view(QSize(560, 350));
      QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
Rectangle {
    color: Skin.pageBackground
    property alias progress: picture.progress
    VorlaneProgress { id: picture; y: 20 }
}
)",
                                      {{u"progress"_s, progress}});
      ASSERT_NE(root, nullptr);
      // Longer than the 0.35 s fade, so a fade started on loading has ended before the grab.
      view.advance(milliseconds(400));
      EXPECT_TRUE(test::matchesReference(
          view.grab(), u"appearance/references/progress_%1_%2.png"_s.arg(skin.rawValue()).arg(int(progress * 10))));
    }
  }
}

}  // namespace
