/*
 * Generates small media files in a temporary directory, opens them through MediaAsset and compares
 * the reported tracks, duration, transform and timecode with what was put in. Fixture writers take
 * a QString and open takes a file system path, so two helpers build both forms from the same
 * directory. Refused or interrupted opens are expected as a MediaFailure, whose kind tells the
 * causes apart.
 */
#include "platform/media/media_asset.h"

#include "platform/media/audio_track_reader.h"
#include "platform/media/media_failure.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace vorlane::media {
namespace {

class MediaAssetTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test writes to a directory that
  // was not created.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::filesystem::path path(const QString& name) const { return QFile::encodeName(dir.filePath(name)).toStdString(); }
  QString qpath(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(MediaAssetTest, TracksByMediaType) {
  const QString clip = test::makeVideo(qpath("clip.mp4"), 320, 180, 25, 1.0, true);
  struct Case {
    QString file;
    size_t video, audio, timecode;
  };
  // The MP3 carries a cover picture, yet no video track is expected: an attached picture must not
  // count as video.
  const Case cases[] = {
      {clip, 1, 1, 0},
      {test::makeMp3WithCoverArt(qpath("cover.mp3"), 1.0), 0, 1, 0},
      {test::makeMovWithTimecode(qpath("tc.mov"), "01:00:00:00", 25, 1.0), 1, 1, 1},
      {test::makeToneAac(qpath("tone.m4a"), 1.0, 440, 22050, 1), 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    MediaAsset asset = MediaAsset::open(QFile::encodeName(c.file).toStdString());
    EXPECT_EQ(asset.videoTracks().size(), c.video);
    EXPECT_EQ(asset.audioTracks().size(), c.audio);
    EXPECT_EQ(asset.timecodeTracks().size(), c.timecode);
    // Coded audio comes in whole frames, so a file made for one second need not last exactly that
    // long.
    EXPECT_NEAR(asset.duration(), 1.0, 0.1);
  }
  // Uses the file that building the table above has already written, mono at 22050 Hz.
  MediaAsset tone = MediaAsset::open(path("tone.m4a"));
  EXPECT_EQ(tone.audioTracks()[0].channelsPerFrame, 1);
  EXPECT_EQ(tone.audioTracks()[0].sampleRate, 22050);
}

TEST_F(MediaAssetTest, DisplayMatrixBecomesTheTrackTransform) {
  const QString clip = test::makeVideo(qpath("clip.mp4"), 320, 180, 25, 1.0, false);
  MediaAsset plain = MediaAsset::open(path("clip.mp4"));
  ASSERT_EQ(plain.videoTracks().size(), 1u);
  EXPECT_TRUE(plain.videoTracks()[0].preferredTransform.isIdentity());
  EXPECT_EQ(plain.videoTracks()[0].naturalWidth, 320);
  EXPECT_EQ(plain.videoTracks()[0].naturalHeight, 180);
  EXPECT_FLOAT_EQ(plain.videoTracks()[0].nominalFrameRate, 25);

  test::makeRotatedCopy(clip, qpath("r90.mp4"), 90);
  MediaAsset turned = MediaAsset::open(path("r90.mp4"));
  const AffineTransform t = turned.videoTracks()[0].preferredTransform;
  // A quarter turn: the linear part swaps the axes.
  EXPECT_EQ(t.a, 0);
  EXPECT_EQ(t.d, 0);
  EXPECT_EQ(std::abs(t.b), 1);
  EXPECT_EQ(std::abs(t.c), 1);
  // Opposite signs make this a rotation: with b and c both 1 the determinant would be -1, a
  // mirrored picture. The direction of the turn is left open.
  EXPECT_EQ(t.b, -t.c);
}

TEST_F(MediaAssetTest, TimecodeTrackTellsItsFormatAndFirstSample) {
  test::makeMovWithTimecode(qpath("tc.mov"), "01:00:00:00", 25, 1.0);
  MediaAsset asset = MediaAsset::open(path("tc.mov"));
  ASSERT_EQ(asset.timecodeTracks().size(), 1u);
  const TimecodeTrack track = asset.timecodeTracks()[0];
  EXPECT_EQ(track.mediaSubtype, fourCharCode('t', 'm', 'c', 'd'));
  ASSERT_GT(track.timeScale, 0);
  // The ratio is compared because one frame at 25 fps may be stored as 1/25 or, say, 512/12800.
  EXPECT_DOUBLE_EQ(double(track.frameDuration) / double(track.timeScale), 1.0 / 25);
  const auto sample = asset.firstSample(track);
  ASSERT_TRUE(sample);
  ASSERT_GE(sample->size(), 4u);
  // The sample is a big-endian frame number: bytes 00 01 5F 90 give 90000, which is 3600 * 25.
  // Widening before the shift keeps the arithmetic unsigned.
  const uint32_t frame = (uint32_t((*sample)[0]) << 24) | (uint32_t((*sample)[1]) << 16) |
                         (uint32_t((*sample)[2]) << 8) | (*sample)[3];
  EXPECT_EQ(frame, 90000u);  // one hour at 25 fps
}

TEST_F(MediaAssetTest, APathIsAlwaysAFileWhateverItLooksLike) {
  test::makeToneAac(qpath("a.m4a"), 0.5);
  // Without care FFmpeg would read this as its concat protocol joining the file twice.
  const std::string tricky = "concat:" + path("a.m4a").string() + "|" + path("a.m4a").string();
  try {
    MediaAsset::open(tricky);
    // FAIL returns from the test and does not throw, so the handler below sees just what open
    // threw.
    FAIL() << "opened a protocol instead of a file";
  } catch (const MediaFailure& failure) {
    EXPECT_EQ(failure.kind(), MediaFailure::Kind::openFailed);
  }
  // A real file whose name looks like a protocol opens as that file.
  ASSERT_TRUE(QFile::copy(qpath("a.m4a"), qpath("pipe:0.m4a")));
  EXPECT_EQ(MediaAsset::open(path("pipe:0.m4a")).audioTracks().size(), 1u);
}

TEST_F(MediaAssetTest, AStopRequestedBeforeOpeningInterrupts) {
  test::makeToneAac(qpath("a.m4a"), 0.5);
  std::stop_source stop;
  // Stopping before the call leaves nothing to timing, and the file itself is valid, so the
  // failure can come from the stop alone.
  stop.request_stop();
  try {
    MediaAsset::open(path("a.m4a"), stop.get_token());
    FAIL() << "no failure";
  } catch (const MediaFailure& failure) {
    EXPECT_EQ(failure.kind(), MediaFailure::Kind::interrupted);
  }
}

}  // namespace
}  // namespace vorlane::media
