/*
 * Binds a QML reader to a player's clock and counts how often its time changes, to show that
 * content is re-evaluated for published times only and not for other changes of the player.
 */
#include "core/manual_scheduler.h"
#include "support/fake_media_backend.h"
#include "support/view/view_test.h"
#include "ui/timeline/subtitle_review_audio_player.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

TEST(PlaybackClockReaderView, ContentFollowsOnlyWhatTheClockPublishes) {
  test::ensureViewApplication();
  ManualScheduler scheduler;
  test::FakeMediaBackend backend;
  SubtitleReviewAudioPlayer player(QUrl::fromLocalFile(u"/m.mp4"_s), 60, scheduler, backend);
  // Declared after the player, so the view and its bindings are destroyed while the clock still
  // exists.
  test::ViewFixture view(QSize(120, 30));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Timeline
Item {
    property alias clock: reader.clock
    property int evaluations: 0
    property real shown: -1
    PlaybackClockReader {
        id: reader
        Text { text: reader.time.toFixed(3) }
        onTimeChanged: { parent.evaluations += 1; parent.shown = time; }
    }
}
)");
  ASSERT_NE(root, nullptr);
  root->setProperty("clock", QVariant::fromValue(player.clock()));
  // Binding the clock may itself change the time, so later counts are measured from here, not from
  // zero.
  const int afterBinding = root->property("evaluations").toInt();

  player.publishClockTime(0.0004);  // below the publishing step
  player.setPlaybackRate(2);        // the player changes, the clock does not
  EXPECT_EQ(root->property("evaluations").toInt(), afterBinding);
  player.movePlayhead(12.5);
  EXPECT_EQ(root->property("evaluations").toInt(), afterBinding + 1);
  // 12.5 is exact in binary, so plain equality holds.
  EXPECT_EQ(root->property("shown").toDouble(), 12.5);
}

}  // namespace
