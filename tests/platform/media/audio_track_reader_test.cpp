/*
 * Reads generated AAC files through AudioTrackReader and checks the 16 kHz samples, the chunk
 * sizes and the chunk times. Each test opens a MediaAsset, builds a reader on its first audio
 * track, sets a time range if it wants one, calls startReading and then readNext until it returns
 * false. Damage and a stop request must instead surface as a MediaFailure, so that false always
 * means the real end.
 */
#include "platform/media/audio_track_reader.h"

#include "platform/media/media_failure.h"
#include "support/media_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane::media {
namespace {

class AudioTrackReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString qpath(const QString& name) const { return dir.filePath(name); }
  // Encodes the name as Qt does when it opens a file, so this path and qpath lead to the same
  // file.
  std::filesystem::path path(const QString& name) const { return QFile::encodeName(qpath(name)).toStdString(); }

  struct Read {
    std::vector<int16_t> samples;
    std::vector<AudioTrackReader::Chunk> chunks;  // sizes and times only
  };
  static Read readAll(AudioTrackReader& reader) {
    Read read;
    // One chunk is reused for every read, so its samples are copied out before the next call.
    AudioTrackReader::Chunk chunk;
    while (reader.readNext(chunk)) {
      read.samples.insert(read.samples.end(), chunk.samples.begin(), chunk.samples.end());
      // Keeps a zero-filled vector of the same size; the sample values themselves are gathered
      // once, in read.samples.
      read.chunks.push_back({std::vector<int16_t>(chunk.samples.size()), chunk.presentationTime});
    }
    EXPECT_FALSE(reader.readNext(chunk)) << "a finished reader gave more";
    return read;
  }
  QTemporaryDir dir;
};

TEST_F(AudioTrackReaderTest, ChunksAreBoundedTimedAndAddUpToTheTrack) {
  const QString file = test::makeToneAac(qpath("tone.m4a"), 3.0);
  MediaAsset asset = MediaAsset::open(path("tone.m4a"));
  AudioTrackReader reader(asset, asset.audioTracks()[0], 16000);
  reader.startReading();
  const Read read = readAll(reader);
  // 3 s at 16000 Hz, give or take 10 ms.
  EXPECT_NEAR(read.samples.size(), 48000, 160);
  ASSERT_GE(read.chunks.size(), 5u);
  // Below any expected time, so the first chunk, which starts near 0, passes the strict comparison
  // too.
  double previous = -1;
  for (const auto& chunk : read.chunks) {
    // A chunk ends at the first decoded frame that fills it: at most one frame over.
    EXPECT_LE(chunk.samples.size(), size_t(AudioTrackReader::chunkSamples + 1024));
    EXPECT_GT(chunk.presentationTime, previous);
    previous = chunk.presentationTime;
  }
  EXPECT_NEAR(read.chunks.front().presentationTime, 0, 1e-6);
  // Same samples as the ffmpeg program's conversion.
  const auto reference = test::ffmpegPcm16k(file);
  ASSERT_EQ(read.samples.size(), reference.size());
  EXPECT_EQ(read.samples, reference);
}

TEST_F(AudioTrackReaderTest, TimeRangesAreSampleAccurate) {
  test::makeToneAac(qpath("tone.m4a"), 3.0, 440, 44100, 2);
  // The coded track runs a little past 3 s: the encoder fills its last frame.
  MediaAsset whole = MediaAsset::open(path("tone.m4a"));
  AudioTrackReader all(whole, whole.audioTracks()[0], 16000);
  all.startReading();
  const size_t total = readAll(all).samples.size();
  ASSERT_GE(total, size_t(48000));
  struct Case {
    double start;
    std::optional<double> end;
    size_t samples;
  };
  // Counts are seconds times 16000: 0.25 to 0.75 gives 8000. An open end runs to the end of the
  // track, so a start of 2.5 s leaves out 40000 samples of the total. An empty range and one
  // beyond the track give no samples and no error.
  const Case cases[] = {{0.25, 0.75, 8000}, {1.0, 2.0, 16000}, {0, 0.001, 16}, {2.5, std::nullopt, total - 40000},
                        {1.0, 1.0, 0},      {5.0, 6.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "…" << (c.end ? *c.end : -1));
    MediaAsset asset = MediaAsset::open(path("tone.m4a"));
    AudioTrackReader reader(asset, asset.audioTracks()[0], 16000);
    // The range is set before startReading, on a new reader for each case.
    reader.setTimeRange(c.start, c.end);
    reader.startReading();
    const Read read = readAll(reader);
    EXPECT_NEAR(double(read.samples.size()), double(c.samples), 2);
    // Empty ranges may give no chunk, and front() on an empty vector is undefined. The start may
    // be off by one sample at 44100 Hz.
    if (!read.chunks.empty()) EXPECT_NEAR(read.chunks.front().presentationTime, c.start, 1.0 / 44100);
  }
}

TEST_F(AudioTrackReaderTest, DamageShowsAsAFailureNotAsAShortStream) {
  const QString good = test::makeToneAac(qpath("good.m4a"), 3.0);
  // faststart moves the index to the front of the file, so cutting off the last third removes
  // audio data but leaves the file openable. The error then has to come from reading.
  test::runFfmpeg({"-i", good, "-c", "copy", "-movflags", "+faststart", qpath("front.m4a")});
  QFile source(qpath("front.m4a"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray bytes = source.readAll();
  QFile cut(qpath("cut.m4a"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(bytes.left(bytes.size() * 2 / 3));
  // Flushes the bytes to disk before the asset opens the file by its path.
  cut.close();

  MediaAsset asset = MediaAsset::open(path("cut.m4a"));
  AudioTrackReader reader(asset, asset.audioTracks()[0], 16000);
  reader.startReading();
  AudioTrackReader::Chunk chunk;
  try {
    while (reader.readNext(chunk)) {
    }
    FAIL() << "a truncated file read as complete";
  } catch (const MediaFailure& failure) {
    EXPECT_EQ(failure.kind(), MediaFailure::Kind::readFailed);
    EXPECT_NE(failure.detail().find("cut.m4a"), std::string::npos) << failure.detail();
  }
}

TEST_F(AudioTrackReaderTest, AStopRequestInterruptsReading) {
  test::makeToneAac(qpath("tone.m4a"), 3.0);
  std::stop_source stop;
  // The stop token is given to the asset, not to the reader, yet it must also end reads made
  // through the reader.
  MediaAsset asset = MediaAsset::open(path("tone.m4a"), stop.get_token());
  AudioTrackReader reader(asset, asset.audioTracks()[0], 16000);
  reader.startReading();
  AudioTrackReader::Chunk chunk;
  // One successful read first shows that the later failure comes from the stop request.
  ASSERT_TRUE(reader.readNext(chunk));
  stop.request_stop();
  try {
    while (reader.readNext(chunk)) {
    }
    FAIL() << "reading went on to the end";
  } catch (const MediaFailure& failure) {
    EXPECT_EQ(failure.kind(), MediaFailure::Kind::interrupted);
  }
}

}  // namespace
}  // namespace vorlane::media
