// The transport bar under X: every control clicked, and the bar playing and
// paused in both skins.

#include "ui/workbench/workbench_transport.h"

#include "appearance/skin_controller.h"
#include "support/view/view_test.h"
#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "workbench_test_support.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using Status = MediaPlayback::TimeControlStatus;

namespace {

// The page that show() loads: a TransportBar on a plain ground, inset 14 px at each side. Both
// properties are required, so loadQml() has to be given transport and player under exactly these
// names.
const QByteArray kHost = R"(
import QtQuick
import Vorlane.Timeline
import Vorlane.Workbench
Rectangle {
    id: root
    required property WorkbenchTransport transport
    required property SubtitleReviewAudioPlayer player
    color: "#8d97a3"
    TransportBar {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        transport: root.transport
        player: root.player
    }
}
)";

// Clicks through the real QML bar over a playback backend that the test drives by hand. Each test
// makes its ViewFixture as a local after transport_, so the window that borrows the model is gone
// before TearDown() releases it.
class TransportBarView : public test::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    SkinController::shared().setSkin(AppSkin::business);
    // Media and lines are set before open(), and the model is built last because it needs the
    // opened view. The lines lie at 2–3 and 12–15.5 in 60 s of media.
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60);
    session().setItems({line(u"甲"_s, 2, 3), line(u"乙"_s, 12, 15.5)});
    open();
    transport_ = std::make_unique<WorkbenchTransport>(view());
  }
  void TearDown() override {
    // Released before the base class takes down the view it was built on. The skin is shared by
    // the whole process, so it is put back for the tests that follow.
    transport_.reset();
    SkinController::shared().setSkin(AppSkin::business);
    WorkbenchTest::TearDown();
  }
  QQuickItem* show(test::ViewFixture& fixture) {
    QQuickItem* root = fixture.loadQml(kHost, {{u"transport"_s, QVariant::fromValue(transport_.get())},
                                               {u"player"_s, QVariant::fromValue(view().audioPlayer())}});
    settle(fixture);
    return root;
  }
  // The order matters: scheduled work runs first, then the Qt events it may have posted, and last
  // the fixture moves on by 300 ms. Without it a test could read the state from before its own
  // change.
  void settle(test::ViewFixture& fixture) {
    scheduler_.runUntilIdle();
    QCoreApplication::processEvents();
    fixture.advance(std::chrono::milliseconds(300));
  }
  QQuickItem* item(test::ViewFixture& fixture, const QString& name) {
    return fixture.root()->findChild<QQuickItem*>(name);
  }
  // A point with a negative x, the default, stands for the item's centre. The ASSERT leaves only
  // this helper, so after a missing item the test itself goes on.
  void click(test::ViewFixture& fixture, const QString& name, QPointF at = {-1, -1}) {
    QQuickItem* target = item(fixture, name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    if (at.x() < 0) at = QPointF(target->width() / 2, target->height() / 2);
    QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, target->mapToScene(at).toPoint());
    settle(fixture);
  }
  SubtitleReviewAudioPlayer& player() { return *view().audioPlayer(); }

  std::unique_ptr<WorkbenchTransport> transport_;
};

}  // namespace

TEST_F(TransportBarView, EveryControlActs) {
  test::ViewFixture fixture(QSize(980, 56));
  show(fixture);
  EXPECT_FALSE(item(fixture, u"undo"_s)->isEnabled());
  EXPECT_FALSE(item(fixture, u"loop"_s)->isEnabled());
  EXPECT_FALSE(item(fixture, u"fineTune"_s)->isEnabled());

  // 30 − 5 = 25 and 25 + 5 = 30: both steps stay clear of the ends at 0 and 60.
  player().publishClockTime(30);
  click(fixture, u"back"_s);
  EXPECT_DOUBLE_EQ(player().clock()->time(), 25);
  click(fixture, u"forward"_s);
  EXPECT_DOUBLE_EQ(player().clock()->time(), 30);
  click(fixture, u"play"_s);
  ASSERT_GT(backend_.players.size(), 0u);
  backend_.last().completeLatestSeek();
  EXPECT_FALSE(backend_.last().plays.empty());
  click(fixture, u"play"_s);  // pauses: while playing the current line is the playhead's
  EXPECT_GT(backend_.last().pauses, 0);

  // A current line enables the loop and the fine-tune switch.
  view().setSelection({view().drafts()[1].id()}, view().drafts()[1].id());
  settle(fixture);
  ASSERT_TRUE(item(fixture, u"loop"_s)->isEnabled());
  click(fixture, u"loop"_s);
  EXPECT_TRUE(player().isLooping());
  click(fixture, u"fineTune"_s);
  EXPECT_TRUE(transport_->showsTimingFineTune());

  // An edit enables undo; undoing enables redo.
  view().pushUndoSnapshot(false, false);
  settle(fixture);
  click(fixture, u"undo"_s);
  EXPECT_FALSE(transport_->canUndo());
  // The redo button takes clicks once the undo has reached it.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    settle(fixture);
    return item(fixture, u"redo"_s)->isEnabled();
  }, 5000));
  click(fixture, u"redo"_s);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    settle(fixture);
    return transport_->canUndo();
  }, 5000));

  // The rate menu opens and its choice applies.
  click(fixture, u"rate"_s);
  QQuickItem* option = nullptr;
  // A std::function, because the lambda calls itself by name. It walks the whole window from its
  // content item, so a menu laid outside the bar is found too. Hidden items do not match, but
  // their children are still searched, and the last match wins.
  std::function<void(QQuickItem*)> search = [&](QQuickItem* under) {
    for (QQuickItem* child : under->childItems()) {
      if (child->isVisible() && child->property("text").toString() == u"2×"_s) option = child;
      search(child);
    }
  };
  fixture.grab();
  search(fixture.window().contentItem());
  ASSERT_NE(option, nullptr);
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {},
                    option->mapToScene(QPointF(option->width() / 2, option->height() / 2)).toPoint());
  settle(fixture);
  EXPECT_EQ(transport_->rateTitle(), u"2×"_s);

  // The slider seeks where it is clicked.
  QQuickItem* slider = item(fixture, u"slider"_s);
  click(fixture, u"slider"_s, QPointF(slider->width() / 2, slider->height() / 2));
  EXPECT_NEAR(player().clock()->time(), 30, 2);
  EXPECT_EQ(item(fixture, u"duration"_s)->property("text").toString(), u"01:00.0"_s);
}

TEST_F(TransportBarView, ATaskOfSubtitlesAloneShowsTheTimeItsLinesSpan) {
  // Imported subtitles, no media: the ruler runs to 00:26, and so does the bar.
  transport_.reset();
  // The old model is already gone here, since it was built on the view of the former session.
  // Session, lines, open() and model then follow in the order of SetUp().
  makeSession();
  session().setItems({line(u"甲"_s, 1, 3), line(u"乙"_s, 20, 26)});
  open();
  transport_ = std::make_unique<WorkbenchTransport>(view());
  test::ViewFixture fixture(QSize(980, 56));
  show(fixture);
  // Where a click on a block at 5 s puts the playhead.
  player().movePlayhead(5);
  settle(fixture);
  EXPECT_EQ(item(fixture, u"currentTime"_s)->property("text").toString(), u"00:05.0"_s);
  // The latest end counted from zero, so 26 and not the 25 s between the first start at 1 and the
  // last end.
  EXPECT_EQ(item(fixture, u"duration"_s)->property("text").toString(), u"00:26.0"_s);
  EXPECT_DOUBLE_EQ(item(fixture, u"slider"_s)->property("duration").toDouble(), 26);
  const QString name = u"ui/workbench/references/transport_subtitles_only_business.png"_s;
  EXPECT_TRUE(test::matchesReference(fixture.grab(), name)) << name.toStdString();
}

TEST_F(TransportBarView, LooksPlayingAndPausedInBothSkins) {
  // Four pictures, two skins by two states, each in a new window loaded after its skin is set. The
  // clock is put at 12.5 in each, inside the line of 12–15.5.
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    for (bool playing : {false, true}) {
      test::ViewFixture fixture(QSize(980, 56));
      show(fixture);
      player().publishClockTime(12.5);
      if (playing) {
        player().play(12.5, false);
        backend_.last().completeLatestSeek();
        backend_.last().setStatus(Status::playing);
      }
      settle(fixture);
      const QString name = u"ui/workbench/references/transport_%1_%2.png"_s.arg(skin.rawValue(),
                                                                                playing ? u"playing"_s : u"paused"_s);
      EXPECT_TRUE(test::matchesReference(fixture.grab(), name)) << name.toStdString();
      // The player outlives the window: without this pause the playing round of one skin would run
      // into the paused round of the next.
      player().pause();
      settle(fixture);
    }
  }
}
