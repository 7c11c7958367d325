/*
 * Loads the processing view in a window, clicks its buttons and compares grabbed pictures with
 * stored references. Two clocks are at work: the fixture's manual scheduler moves the drawn
 * progress, while advancing the view moves its animations. A frozen animation clock and fixed
 * session values keep the pictures repeatable. Clock and skin are shared by the process, so they
 * are put back after each test.
 */
#include "appearance/animation_clock.h"
#include "appearance/skin_controller.h"
#include "core/manual_scheduler.h"
#include "main_window_test_support.h"
#include "support/view/view_test.h"
#include "ui/main_window/processing_screen.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using test::findNamed;
using namespace Qt::StringLiterals;

namespace {

void click(test::ViewFixture& view, QQuickItem* item) {
  const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centre);
  // Lets the view take in the click before the caller checks its effect.
  view.advance(std::chrono::milliseconds(20));
}

class ProcessingViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    // Pictures drawn from the current time would differ from run to run and never match a
    // reference.
    AnimationClock::shared().freeze(800000000.3);
    session_ = maker_.make();
    session_->setStage(ProjectSession::Stage::processing);
    session_->setProcessingPhase(ProjectSession::ProcessingPhase::recognizingSpeech);
    session_->setProgress(0.42);
    session_->setProgressLabel(u"正在识别 3/7"_s);
  }
  void TearDown() override {
    AnimationClock::shared().unfreeze();
    // The first test compares with the business reference without choosing a skin, so it relies on
    // this one being restored.
    SkinController::shared().setSkin(AppSkin::business);
  }

  test::SessionMaker maker_;
  std::unique_ptr<ProjectSession> session_;
  ManualScheduler scheduler_;
};

TEST_F(ProcessingViewTest, ButtonsDriveTheSessionAndThePictureFollowsTheDrawnProgress) {
  int pauses = 0;
  ProcessingScreen screen(*session_, scheduler_,
                          {[&] {
                             ++pauses;
                             session_->setIsPaused(true);
                             session_->setProgressLabel(u"任 务 已 暂 停"_s);
                           },
                           [&] { session_->setIsPaused(false); }});
  test::ViewFixture view(QSize(1120, 860));
  QQuickItem* root = view.load(QUrl(u"qrc:/qt/qml/Vorlane/MainWindow/ProcessingView.qml"_s),
                               {{u"screen"_s, QVariant::fromValue(&screen)}});
  ASSERT_NE(root, nullptr);
  // Nothing in the test calls start(): building the screen and loading the view must be enough to
  // set the follower going.
  EXPECT_TRUE(screen.follower().running());
  QQuickItem* progress = findNamed(root, u"vorl.processing.progress"_s);
  ASSERT_NE(progress, nullptr);
  EXPECT_DOUBLE_EQ(progress->property("progress").toDouble(), 0.42);
  session_->setProgress(0.6);
  scheduler_.advance(std::chrono::milliseconds(33));
  // One tick: 0.08 of the gap of 0.18 would be 0.0144, which is cut to the largest step of 0.006,
  // giving 0.42 + 0.006.
  EXPECT_NEAR(progress->property("progress").toDouble(), 0.426, 1e-12);

  QQuickItem* pause = findNamed(root, u"vorl.processing.pause"_s);
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->property("text").toString(), u"暂停"_s);
  // Moves the view's animations on but not the scheduler, so the picture is taken with the
  // progress still at 0.426.
  view.advance(std::chrono::milliseconds(400));
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/processing_business_running.png"_s));
  click(view, pause);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(pause->property("text").toString(), u"继续"_s);
  EXPECT_EQ(pause->property("symbol").toString(), u"play.fill"_s);

  click(view, findNamed(root, u"vorl.processing.cancel"_s));
  EXPECT_EQ(session_->stage(), ProjectSession::Stage::idle);
}

TEST_F(ProcessingViewTest, EachSkinRunningAndPaused) {
  struct Case {
    AppSkin skin;
    bool paused;
    // File name without folder and ending, both added at the comparison; it also names the case in
    // a failure message.
    const char* reference;
  };
  const Case cases[] = {
      {AppSkin::forest, true, "processing_forest_paused"},
      {AppSkin::forest, false, "processing_forest_running"},
      {AppSkin::business, true, "processing_business_paused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    SkinController::shared().setSkin(c.skin);
    // Set on the session before the screen is built, so each picture shows a screen that opens in
    // this state and not one changed by a click.
    session_->setIsPaused(c.paused);
    session_->setProgressLabel(c.paused ? u"任 务 已 暂 停"_s : u"正在识别 3/7"_s);
    // Screen and view are new for each case, while the session is shared. The view is declared
    // after the screen and so destroyed before it, which keeps the screen alive as long as the
    // view is bound to it.
    ProcessingScreen screen(*session_, scheduler_, {});
    test::ViewFixture view(QSize(1120, 860));
    // The page behind the view takes its colour from the skin, so the comparison covers the skin's
    // background as well.
    QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.MainWindow
Rectangle {
    id: page
    required property ProcessingScreen screen
    color: Skin.pageBackground
    ProcessingView { anchors.fill: parent; screen: page.screen }
}
)",
                                    {{u"screen"_s, QVariant::fromValue(&screen)}});
    ASSERT_NE(root, nullptr);
    view.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(test::matchesReference(
        view.grab(), u"ui/main_window/references/"_s + QString::fromLatin1(c.reference) + u".png"_s));
  }
}

}  // namespace
