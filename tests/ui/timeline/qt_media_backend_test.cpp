#include "ui/timeline/qt_media_backend.h"

#include "core/scheduler.h"
#include "support/media_fixtures.h"
#include "support/view/view_test.h"
#include "ui/timeline/audio_output_devices.h"
#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

using namespace vorlane;

namespace {

// The luma at the centre of a decoded frame, -1 when it cannot be read.
int centreLuma(QVideoFrame frame) {
  if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly)) return -1;
  int luma = -1;
  const int x = frame.width() / 2;
  const int y = frame.height() / 2;
  switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV422P:
      luma = frame.bits(0)[y * frame.bytesPerLine(0) + x];
      break;
    default: {
      frame.unmap();
      const QImage image = frame.toImage();
      if (image.isNull()) return -1;
      // Back from full-range grey to the limited-range luma that was encoded.
      return int(std::lround(16 + qGray(image.pixel(x, y)) * 219.0 / 255.0));
    }
  }
  frame.unmap();
  return luma;
}

class QtMediaBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    ASSERT_TRUE(folder.isValid());
    // Frame n shows luma 16 + 6n; 12 fps for 3 s.
    path = test::makeFrameCounterVideo(folder.filePath(QStringLiteral("counter.mp4")), 12, 3);
  }

  // The player's video goes to `sink` (made here, once the backend chose the
  // platform's media layer); its starts and stops are counted as
  // they happen, and the playhead is kept while it plays: half a second of
  // play can begin and end between two looks on a loaded machine.
  QMediaPlayer* watch(SubtitleReviewAudioPlayer& player) {
    auto* media = qobject_cast<QMediaPlayer*>(player.videoSource());
    if (!media) return nullptr;
    sink.emplace();
    media->setVideoSink(&*sink);
    QObject::connect(&player, &SubtitleReviewAudioPlayer::isPlayingChanged,
                     [this, &player] { ++(player.isPlaying() ? starts : stops); });
    QObject::connect(player.clock(), &PlaybackClock::timeChanged, [this, &player] {
      if (player.isPlaying()) playedTimes.push_back(player.clock()->time());
    });
    return media;
  }

  QTemporaryDir folder;
  QString path;
  std::optional<QVideoSink> sink;
  int starts = 0;
  int stops = 0;
  std::vector<double> playedTimes;
};

TEST_F(QtMediaBackendTest, PlaysSeeksAndShowsTheFrameAtTheSeekTarget) {
  QtMediaBackend backend;  // silent
  SubtitleReviewAudioPlayer player(QUrl::fromLocalFile(path), 0, Scheduler::main(), backend);
  QMediaPlayer* media = watch(player);
  ASSERT_NE(media, nullptr);

  // The duration comes from the media with the first ticks.
  player.play(0, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPlaying() && player.clock()->time() > 0.4; }, 10000))
      << "clock " << player.clock()->time();
  EXPECT_NEAR(player.duration(), 3.0, 0.1);

  player.pause();
  EXPECT_FALSE(player.isPlaying());
  ASSERT_TRUE(QTest::qWaitFor([&] { return media->playbackState() != QMediaPlayer::PlayingState; }, 20000));

  // Frame 24 starts at 2.0 s; a paused seek shows the first frame from there.
  const double target = 2.0;
  std::optional<bool> finished;
  player.seek(target, [&](bool f) { finished = f; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 20000));
  EXPECT_TRUE(*finished);
  EXPECT_NEAR(player.clock()->time(), target, 1e-9);
  EXPECT_FALSE(player.pendingSeekTarget().has_value());
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(centreLuma(sink->videoFrame()) - test::lumaOfFrame(24)) <= 2; },
                              20000))
      << "luma " << centreLuma(sink->videoFrame()) << ", want " << test::lumaOfFrame(24);

  // Played to the end without a loop: paused at the end.
  const int startsBefore = starts;
  const int stopsBefore = stops;
  player.play(2.5, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return starts > startsBefore; }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return stops > stopsBefore && !player.isPlaying(); }, 20000));
  EXPECT_NEAR(player.clock()->time(), 3.0, 0.1);

  // Resuming at the end starts over: the first position it plays at is near 0.
  const int startsAtEnd = starts;
  const size_t playedAtEnd = playedTimes.size();
  player.play(0, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return starts > startsAtEnd && playedTimes.size() > playedAtEnd; }, 20000))
      << "starts " << starts - startsAtEnd << ", clock " << player.clock()->time();
  EXPECT_LT(playedTimes[playedAtEnd], 1.0);
  player.pause();
}

// After the end, a paused seek shows its frame and playing goes on from
// there, not from the end again.
TEST_F(QtMediaBackendTest, AfterTheEndAPausedSeekPlaysFromItsTarget) {
  QtMediaBackend backend;  // silent
  SubtitleReviewAudioPlayer player(QUrl::fromLocalFile(path), 0, Scheduler::main(), backend);
  ASSERT_NE(watch(player), nullptr);
  player.play(2.5, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return stops > 0 && !player.isPlaying(); }, 20000));

  std::optional<bool> finished;
  player.seek(1.0, [&](bool f) { finished = f; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 20000));
  EXPECT_TRUE(*finished);
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(centreLuma(sink->videoFrame()) - test::lumaOfFrame(12)) <= 2; },
                              20000))
      << "luma " << centreLuma(sink->videoFrame()) << ", want " << test::lumaOfFrame(12);
  EXPECT_NEAR(player.clock()->time(), 1.0, 1e-9);
  EXPECT_NEAR(player.configuredPlayer()->currentTime(), 1.0, 0.05);

  const size_t played = playedTimes.size();
  player.play(0, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return playedTimes.size() > played; }, 20000))
      << "playing " << player.isPlaying() << ", clock " << player.clock()->time();
  // From 1 s on (the earlier play began at 2.5 s; the end is at 3 s).
  EXPECT_GE(playedTimes[played], 0.95);
  EXPECT_LT(playedTimes[played], 2.5);
  player.pause();
}

// The review player's video in the interface's one video surface: the frame
// of a paused seek shows, and playing on moves the picture.
TEST_F(QtMediaBackendTest, TheVideoSurfaceShowsTheFrameOfAPausedSeek) {
  QtMediaBackend backend;  // silent
  SubtitleReviewAudioPlayer player(QUrl::fromLocalFile(path), 0, Scheduler::main(), backend);
  QObject* media = player.videoSource();
  ASSERT_NE(media, nullptr);
  // Loaded (and paused) before the surface comes, as in the workbench.
  ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QMediaPlayer*>(media)->duration() > 0; }, 20000));

  test::ViewFixture view(QSize(120, 90));
  view.loadQml(R"(
import QtQuick
import Vorlane.Controls
StableVideoSurface {}
)",
               {{QStringLiteral("player"), QVariant::fromValue(media)}});
  // The grey of the picture's centre as the luma it was encoded with.
  auto shownLuma = [&] {
    return int(std::lround(16 + qGray(view.grab().pixel(60, 45)) * 219.0 / 255.0));
  };

  std::optional<bool> finished;
  player.seek(2.0, [&](bool f) { finished = f; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 20000));
  EXPECT_TRUE(*finished);
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(shownLuma() - test::lumaOfFrame(24)) <= 3; }, 20000))
      << "luma " << shownLuma() << ", want " << test::lumaOfFrame(24);

  player.play(2.0, true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownLuma() > test::lumaOfFrame(26); }, 20000)) << "luma " << shownLuma();
  player.pause();
}

// A device list the test sets.
class ListedAudioOutputs final : public AudioOutputDevices {
 public:
  bool hasOutput() const override { return present; }
  void setPresent(bool now) {
    present = now;
    Q_EMIT changed();
  }
  bool present = false;
};

// Playing needs no sound device: without one the player has no audio output
// and the time moves on all the same, whether the picture keeps it (a video
// on a surface) or nothing does (sound only, or a video no surface shows, to
// which a surface may come while it plays). An output comes with the first
// device and goes with the last.
TEST_F(QtMediaBackendTest, WithoutASoundDeviceMediaPlaysSilentlyAndAnOutputFollowsTheDevices) {
  enum class Surface { none, fromTheStart, whilePlaying };
  const QString video = test::makeVideo(folder.filePath(QStringLiteral("sound.mp4")), 64, 48, 12, 3, true);
  const QString tone = test::makeToneAac(folder.filePath(QStringLiteral("tone.m4a")), 3);
  const struct {
    const char* name;
    QString file;
    Surface surface;
  } table[] = {{"video on a surface", video, Surface::fromTheStart},
               {"video without a surface", video, Surface::none},
               {"video, surface while playing", video, Surface::whilePlaying},
               {"sound only", tone, Surface::none}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    ListedAudioOutputs devices;
    QtMediaBackend backend(devices);
    SubtitleReviewAudioPlayer player(QUrl::fromLocalFile(row.file), 0, Scheduler::main(), backend);
    auto* media = qobject_cast<QMediaPlayer*>(player.videoSource());
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->audioOutput(), nullptr);
    // Counted on the decoder's thread for as long as the surface lives: it
    // outlives the surface.
    std::atomic<int> frames{0};
    std::optional<QVideoSink> surface;
    if (row.surface == Surface::fromTheStart) media->setVideoSink(&surface.emplace());

    player.play(0, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPlaying() && player.clock()->time() > 0.4; }, 10000))
        << "clock " << player.clock()->time();
    EXPECT_NEAR(player.duration(), 3.0, 0.1);
    if (row.surface == Surface::whilePlaying) {
      // The picture takes over the time and moves on from there.
      QObject::connect(&surface.emplace(), &QVideoSink::videoFrameChanged, [&frames] { ++frames; });
      media->setVideoSink(&*surface);
      const double then = player.clock()->time();
      EXPECT_TRUE(QTest::qWaitFor([&] { return player.clock()->time() > then + 0.4 && frames >= 3; }, 10000))
          << "clock " << player.clock()->time() << ", frames " << frames.load();
      EXPECT_TRUE(player.isPlaying());
    }

    // Paused, the time holds where it got to.
    const double before = player.clock()->time();
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    const double paused = player.clock()->time();
    EXPECT_GE(paused, before);
    QTest::qWait(300);
    EXPECT_NEAR(player.clock()->time(), paused, 0.001);
    EXPECT_NEAR(player.configuredPlayer()->currentTime(), paused, 0.1);  // a frame at 12 fps

    // Played on from a seek, it stops at the end.
    player.play(2.5, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPlaying(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 10000)) << "clock " << player.clock()->time();
    EXPECT_NEAR(player.clock()->time(), 3.0, 0.1);

    // Only attached here, never played into: this machine may have no device.
    devices.setPresent(true);
    EXPECT_NE(media->audioOutput(), nullptr);
    devices.setPresent(true);
    EXPECT_NE(media->audioOutput(), nullptr);
    devices.setPresent(false);
    EXPECT_EQ(media->audioOutput(), nullptr);
    media->setVideoSink(nullptr);
  }
}

// The program's players sound exactly when this machine has a device, and
// play either way.
TEST_F(QtMediaBackendTest, TheProgramsPlayersHaveSoundExactlyWhenTheMachineHasADevice) {
  const QString withSound = test::makeVideo(folder.filePath(QStringLiteral("sound.mp4")), 64, 48, 12, 3, true);
  SubtitleReviewAudioPlayer player(QUrl::fromLocalFile(withSound), 0, Scheduler::main(), QtMediaBackend::shared());
  QMediaPlayer* media = watch(player);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->audioOutput() != nullptr, !QMediaDevices::audioOutputs().isEmpty());
  player.play(0, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPlaying() && player.clock()->time() > 0.4; }, 10000))
      << "clock " << player.clock()->time();
  player.pause();
}

TEST_F(QtMediaBackendTest, AMissingFileNeverPlays) {
  QtMediaBackend backend;  // silent
  SubtitleReviewAudioPlayer player(QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.mp4"))), 0,
                                   Scheduler::main(), backend);
  auto* media = qobject_cast<QMediaPlayer*>(player.videoSource());
  ASSERT_NE(media, nullptr);
  std::optional<bool> finished;
  player.seek(1.0, [&](bool f) { finished = f; });
  // Settled once the media layer has reported that it cannot open the file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return media->error() != QMediaPlayer::NoError; }, 20000))
      << "media status " << int(media->mediaStatus());
  QCoreApplication::processEvents();
  EXPECT_FALSE(finished.value_or(false));
  EXPECT_FALSE(player.isPlaying());
}

}  // namespace
