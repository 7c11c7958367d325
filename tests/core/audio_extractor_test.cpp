/*
 * Runs AudioExtractor on small media files, mostly generated or remuxed with ffmpeg and some then
 * damaged byte by byte, and reads the resulting WAV back to judge header, length, pitch and
 * loudness. The tests share a fixture whose temporary folder holds both inputs and outputs, so a
 * folder listing can also show leftovers after success, failure or cancel. Extracts are 16 kHz
 * mono 16-bit, hence sample counts are divided by 16000 to get seconds. The pause and cancel tests
 * steer an extraction from its progress callback, two of them with the extraction on a second
 * thread. The last tests drive the WAV writer directly with raw PCM.
 */
#include "core/audio_extractor.h"
#include "core/media_probe.h"

#include "core/media_error.h"
#include "core/wav_file_writer.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <sys/stat.h>
#include <thread>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::WavHeader;

// A file that cannot be opened gives the same empty array as an empty file, so callers notice a
// missing output through their header, size or content checks.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Frequency of a steady tone from its rising zero crossings.
double toneFrequency(const std::vector<int16_t>& samples, int rate) {
  // Counts only steps from a negative sample to a zero or positive one, which gives one count per
  // cycle of a clean tone. Noise around zero would add counts, so the input has to be a steady
  // tone.
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  // With fewer than two crossings there is no full cycle to measure, and first equals last, so the
  // division below would be by zero.
  if (crossings < 2) return 0;
  // N crossings enclose N - 1 cycles. For example, 11 crossings spread over 364 samples at 16000
  // Hz give 10 * 16000 / 364, about 439.6 Hz.
  return double(crossings - 1) * rate / double(last - first);
}

// Root mean square over the half-open range [from, to). The caller must keep to within
// samples.size(), since the indices are not checked.
double rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  // An empty or reversed range yields 0. The comparison comes before the subtraction because
  // size_t would wrap around instead of going negative.
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// Keeps only the nine permission bits. A failed stat gives -1, which no real mode can equal, so a
// missing file fails the comparison.
int fileMode(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own empty
// folder, and QTemporaryDir removes it together with its contents when the fixture is destroyed.
class AudioExtractorTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test goes on to write to paths
  // in a folder that was not created.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  QString path(const QString& name) const { return dir.filePath(name); }
  // Only the named files are in the folder: no temporaries left behind.
  void expectFolderHoldsOnly(const QStringList& names) const {
    // Hidden files are listed too, so a temporary with a leading dot would show up. Subfolders are
    // not listed. Both lists are sorted because callers name the files in no particular order.
    QStringList present = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    present.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(present, expected);
  }

  // A stereo 48 kHz AAC file whose second k holds a tone of 300 + 200·k Hz.
  QString steppedTone(double seconds) {
    // The frequency jumps at whole seconds without a click, because both neighbouring tones are
    // then at the start of a cycle: at t = 1 they have completed 300 and 500 whole cycles. The
    // pitch of an extract therefore tells which second it came from.
    const QString file = path("stepped.m4a");
    test::runFfmpeg({"-f", "lavfi", "-i",
                     QStringLiteral("aevalsrc=0.5*sin(2*PI*(300+200*floor(t))*t):s=48000:d=%1").arg(seconds), "-ac",
                     "2", "-c:a", "aac", "-b:a", "160k", file});
    return file;
  }

  QTemporaryDir dir;
};

TEST_F(AudioExtractorTest, StereoAacBecomesA16kMonoWavOfTheSameLengthAndTone) {
  const QString source = test::makeToneAac(path("tone.m4a"), 2.0, 440, 48000, 2);
  const QString wav = path("out.wav");
  AudioExtractor::extract16kWav(source, wav);

  const QByteArray bytes = readAll(wav);
  WavHeader h;
  // Fatal, because the field checks below mean nothing if the header could not be parsed.
  ASSERT_TRUE(test::readWavHeader(bytes, h));
  EXPECT_EQ(h.riff, "RIFF");
  EXPECT_EQ(h.wave, "WAVE");
  EXPECT_EQ(h.fmt, "fmt ");
  EXPECT_EQ(h.data, "data");
  EXPECT_EQ(h.fmtSize, 16u);
  EXPECT_EQ(h.format, 1);
  EXPECT_EQ(h.channels, 1);
  EXPECT_EQ(h.sampleRate, 16000u);
  // One channel of two bytes at 16000 samples per second gives 32000 bytes per second, the same
  // figure that turns dataSize into seconds below.
  EXPECT_EQ(h.byteRate, 32000u);
  EXPECT_EQ(h.blockAlign, 2);
  EXPECT_EQ(h.bitsPerSample, 16);
  EXPECT_EQ(h.dataSize, quint32(bytes.size() - 44));
  // The RIFF size leaves out its own tag and size field, 8 bytes, so it is the data size plus the
  // remaining 36 of the 44 header bytes.
  EXPECT_EQ(h.riffSize, h.dataSize + 36);
  EXPECT_EQ(h.dataSize % 2, 0u);
  EXPECT_NEAR(h.dataSize / 32000.0, 2.0, 0.05);

  const auto samples = test::wavSamples(bytes);
  EXPECT_NEAR(toneFrequency(samples, 16000), 440, 2);
  // The same decode, downmix and resampling as the ffmpeg program's own
  // conversion: nothing dropped, doubled or shifted along the way.
  const auto reference = test::ffmpegPcm16k(source);
  ASSERT_NEAR(double(samples.size()), double(reference.size()), 2);
  // Compares error energy with signal energy. The limit of 1e-4 means a deviation of about 1 % in
  // amplitude. A shift of a single sample at 440 Hz is already 0.17 rad, an energy ratio near
  // 0.03, and would fail.
  double error = 0, signal = 0;
  for (size_t i = 0; i < std::min(samples.size(), reference.size()); ++i) {
    error += std::pow(double(samples[i]) - reference[i], 2);
    signal += std::pow(double(reference[i]), 2);
  }
  EXPECT_LT(error, signal * 1e-4);
  // Leaves out 1600 samples, 0.1 s, at each end so that fades of the codec or resampler do not
  // lower the level.
  EXPECT_GT(rms(samples, 1600, samples.size() - 1600), 1500) << "the downmix lost the tone";
  // The WAV must be readable and writable by its owner only.
  EXPECT_EQ(fileMode(wav), 0600);
  expectFolderHoldsOnly({"tone.m4a", "out.wav"});
}

TEST_F(AudioExtractorTest, TimeRangeIsHonouredAndClampedToTheMedia) {
  const QString m4a = steppedTone(4.0);
  // MPEG-TS: a clock that starts at 1.4 s and seeks by estimate.
  test::runFfmpeg({"-i", m4a, "-c", "copy", path("stepped.ts")});
  const double nan = std::nan("");
  const double inf = INFINITY;
  // Negative, so it cannot be confused with a real expected length. The actual value is worked out
  // per source from the whole extraction.
  constexpr double toTheEnd = -1;  // as long as the stream's own tail from the start
  struct Case {
    double lower, upper;
    double seconds;                 // expected length
    std::optional<double> toneHz;   // expected tone of the extract's middle
  };
  const Case cases[] = {
      {-2, 0.5, 0.5, 300},   // a negative start counts from 0
      {1.0, 2.0, 1.0, 500},
      {2.25, 2.75, 0.5, 700},  // a start past the preroll: a real seek
      {3.5, 9.0, toTheEnd, 900},  // an end past the duration reads to the end
      {nan, 0.5, 0.5, 300},
      {3.0, inf, toTheEnd, 900},
      {3.0, nan, toTheEnd, 900},
      {2.0, 1.0, 0.0, std::nullopt},  // the end is raised to the start
      {7.0, 9.0, 0.0, std::nullopt},  // entirely past the end
  };
  for (const QString& source : {m4a, path("stepped.ts")}) {
    // The decoded stream runs a little past 4 s (the encoder's last frame),
    // and MPEG-TS tells a duration a little short of it: neither cuts audio.
    AudioExtractor::extract16kWav(source, path("whole.wav"));
    // Measured anew for each container, because the two streams may end at slightly different
    // points. The open-ended cases are then expected to last whole - lower, for example whole -
    // 3.5.
    const double whole = test::wavSamples(readAll(path("whole.wav"))).size() / 16000.0;
    ASSERT_GE(whole, 4.0);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << source.toStdString() << " " << c.lower << "…" << c.upper);
      const QString wav = path("range.wav");
      AudioExtractor::extract16kWav(source, wav, nullptr, AudioExtractor::TimeRange{c.lower, c.upper});
      const auto samples = test::wavSamples(readAll(wav));
      // The tolerance of 0.002 s is 32 samples, tight enough to catch a range that was rounded to
      // whole codec frames of about 21 ms.
      EXPECT_NEAR(samples.size() / 16000.0, c.seconds == toTheEnd ? whole - c.lower : c.seconds, 0.002);
      // The two empty ranges carry no tone and stop at the length check.
      if (c.toneHz) {
        // Drops a fifth at each end, which removes the cut edges and the little audio past 4 s. An
        // extract of 0.5 s keeps about 4800 of its 8000 samples, some 90 cycles at 300 Hz.
        const size_t margin = samples.size() / 5;
        const std::vector<int16_t> middle(samples.begin() + margin, samples.end() - margin);
        EXPECT_NEAR(toneFrequency(middle, 16000), *c.toneHz, 5);
      }
    }
  }
}

TEST_F(AudioExtractorTest, RangeContentMatchesTheSameStretchOfAWholeExtraction) {
  const QString source = steppedTone(4.0);
  AudioExtractor::extract16kWav(source, path("whole.wav"));
  AudioExtractor::extract16kWav(source, path("part.wav"), nullptr, AudioExtractor::TimeRange{2.5, 3.0});
  const auto whole = test::wavSamples(readAll(path("whole.wav")));
  const auto part = test::wavSamples(readAll(path("part.wav")));
  // At 16000 samples per second, 3.0 s is sample 48000, and the comparison reads whole starting at
  // 2.5 s, sample 40000. This check and the next keep its indices in bounds: part has at most 8032
  // samples, so the last index used stays below 47632.
  ASSERT_GE(whole.size(), size_t(48000));
  ASSERT_NEAR(double(part.size()), 8000, 32);
  // Away from the cut edges (the resampler starts fresh there) the samples
  // are those of the whole extraction at the same place, not shifted.
  double error = 0, signal = 0;
  // Skips 400 samples, 25 ms, at both ends. The bound is written as a sum because part.size() -
  // 400 would wrap around for a short extract.
  for (size_t i = 400; i + 400 < part.size(); ++i) {
    const double d = double(part[i]) - whole[40000 + i];
    error += d * d;
    signal += double(whole[40000 + i]) * whole[40000 + i];
  }
  EXPECT_LT(error, signal * 1e-3);
}

TEST_F(AudioExtractorTest, ADelayedAudioTrackKeepsTheMediaTimeline) {
  // Picture from 0 s, sound from 0.5 s: the WAV's times must be the video's.
  const QString tone = test::makeToneAac(path("tone.m4a"), 2.0);
  // The -itsoffset option applies to the input that follows it, so only the tone is delayed. The
  // audio is copied, not re-encoded, and the delay therefore exists only in the timestamps.
  test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=2.5", "-itsoffset", "0.5", "-i", tone,
                   "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "copy",
                   path("delayed.mp4")});
  struct Case {
    std::optional<AudioExtractor::TimeRange> range;
    double silentUntil, soundUntil;  // seconds of the extract
  };
  // Times count from the start of the extract. For the range 0.25 to 1.0 the sound begins at 0.5
  // in the media, so 0.25 s of silence remain, and the extract ends after 0.75 s.
  for (const Case& c : {Case{std::nullopt, 0.5, 2.5}, Case{AudioExtractor::TimeRange{0.25, 1.0}, 0.25, 0.75},
                        Case{AudioExtractor::TimeRange{1.0, 2.0}, 0.0, 1.0}}) {
    SCOPED_TRACE(testing::Message() << (c.range ? c.range->lowerBound : -1));
    AudioExtractor::extract16kWav(path("delayed.mp4"), path("out.wav"), nullptr, c.range);
    const auto samples = test::wavSamples(readAll(path("out.wav")));
    EXPECT_NEAR(samples.size() / 16000.0, c.soundUntil, 0.03);
    // Silence until 0.5 s gives edge 8000, and the silence check then stops 800 samples, 50 ms,
    // earlier. With edge 0 there is no leading silence to check, and the subtraction would wrap
    // around.
    const size_t edge = size_t(c.silentUntil * 16000);
    // (Remuxing drops the encoder-delay trim: the near-silent priming frame
    // plays from 0.479 s.)
    if (edge > 800) EXPECT_EQ(rms(samples, 0, edge - 800), 0.0) << "sound before the track starts";
    // Measures from 10 ms after the expected start to at most 0.2 s after it, so a tone that comes
    // in late pulls the level down.
    EXPECT_GT(rms(samples, edge + 160, std::min(samples.size(), edge + 3200)), 1000) << "the tone is not where it plays";
  }
}

TEST_F(AudioExtractorTest, ProgressRunsAgainstTheWholeDurationUpToOne) {
  const QString source = test::makeToneAac(path("tone.m4a"), 4.0);
  std::vector<double> reports;
  AudioExtractor::extract16kWav(source, path("out.wav"), nullptr, AudioExtractor::TimeRange{2.0, 4.0},
                                [&](double p) { reports.push_back(p); });
  // Fatal, because front() and back() are undefined on an empty vector.
  ASSERT_GE(reports.size(), 2u);
  // Progress is the position in the media, not in the range: reading starts at 2 s of 4 s, so the
  // first report is near 0.5 rather than 0.
  EXPECT_NEAR(reports.front(), 0.5, 0.02);
  EXPECT_LE(reports.back(), 1.0);
  EXPECT_GT(reports.back(), 0.8);
  // Equal neighbours are allowed. Together with the bound on the last report, this order keeps all
  // earlier ones at or below 1 as well.
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST_F(AudioExtractorTest, MediaWithoutAudioFailsAndLeavesAnExistingFileAlone) {
  const QString video = test::makeVideo(path("silent.mp4"), 64, 48, 10, 1, false);
  const QString wav = path("out.wav");
  {
    // The inner scope closes the file, so its contents are on disk before the extraction is tried
    // on the same path.
    QFile previous(wav);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
  }
  try {
    AudioExtractor::extract16kWav(video, wav);
    FAIL() << "no error";
  } catch (const AudioExtractor::ExtractError& e) {
    EXPECT_EQ(e.which(), AudioExtractor::ExtractError::Case::noAudioTrack);
    EXPECT_EQ(e.caseName(), "noAudioTrack");
  }
  EXPECT_EQ(readAll(wav), "previous");
  expectFolderHoldsOnly({"silent.mp4", "out.wav"});
}

TEST_F(AudioExtractorTest, DamagedOrUnreadableInputFailsClearlyAndWritesNothing) {
  const QString good = test::makeToneAac(path("good.m4a"), 3.0);
  // Moves the index to the front. Half of this file can then still be opened and fails only while
  // reading, whereas half of the tail-indexed file has lost its index and fails on opening.
  test::runFfmpeg({"-i", good, "-c", "copy", "-movflags", "+faststart", path("faststart.m4a")});
  const QByteArray whole = readAll(path("faststart.m4a"));
  const QByteArray tailIndexed = readAll(good);  // index after the data
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path(name);
  };
  QByteArray garbled = whole;
  // Overwrites 3000 bytes from the middle with a fixed pattern, so the damage is the same on each
  // run and the size and the index at the front stay intact. The source has to be longer than 6000
  // bytes to keep the indices in range.
  for (qsizetype i = garbled.size() / 2; i < garbled.size() / 2 + 3000; ++i) garbled[i] = char((i * 7919) >> 3);

  enum class Expect { readerFailed, mediaOpenFailed };
  struct Case {
    QString file;
    Expect expect;
  };
  // Building this table also writes the files, so they all exist before the first case runs and
  // the folder check can use one list for all rounds. The missing file is deliberately not in that
  // list.
  const Case cases[] = {
      {write("truncated.m4a", whole.left(whole.size() / 2)), Expect::readerFailed},
      {write("garbled.m4a", garbled), Expect::readerFailed},
      {write("no-index.m4a", tailIndexed.left(tailIndexed.size() / 2)), Expect::mediaOpenFailed},
      {write("text.m4a", "this is not a media file\n"), Expect::mediaOpenFailed},
      {path("missing.m4a"), Expect::mediaOpenFailed},
  };
  const QStringList inputs{"good.m4a", "faststart.m4a", "truncated.m4a", "garbled.m4a", "no-index.m4a", "text.m4a"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    const QString wav = path("out.wav");
    try {
      AudioExtractor::extract16kWav(c.file, wav);
      // Non-fatal, so the remaining cases still run after one that wrongly succeeds.
      ADD_FAILURE() << "no error";
    } catch (const AudioExtractor::ExtractError& e) {
      // The type of exception tells the stages apart: ExtractError for a file that opened but
      // could not be read through, MediaError for one that could not be opened. Each handler first
      // checks that its stage was the expected one.
      EXPECT_EQ(c.expect, Expect::readerFailed) << e.what();
      EXPECT_EQ(e.which(), AudioExtractor::ExtractError::Case::readerFailed);
      EXPECT_FALSE(e.description().isEmpty());
    } catch (const MediaError& e) {
      EXPECT_EQ(c.expect, Expect::mediaOpenFailed) << e.what();
      EXPECT_EQ(e.which(), MediaError::Case::openFailed);
      EXPECT_TRUE(e.message().contains(QFileInfo(c.file).fileName()));
    }
    expectFolderHoldsOnly(inputs);
  }
}

// Byte offsets where the audio packets of a file start, from ffprobe.
std::vector<qint64> audioPacketPositions(const QString& file) {
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries", "packet=pos", "-of",
                                          "csv=p=0", file});
  // A missing ffprobe, a timeout after 30 s or a failed run gives an empty list, which the
  // caller's check on the packet count turns into a test failure.
  if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return {};
  std::vector<qint64> positions;
  // The output ends with a line break, so the split leaves an empty last piece that has to be
  // skipped.
  for (const QByteArray& line : probe.readAllStandardOutput().split('\n'))
    if (!line.trimmed().isEmpty()) positions.push_back(line.trimmed().toLongLong());
  return positions;
}

TEST_F(AudioExtractorTest, AFileCutAtAPacketBoundaryFailsAsEndingEarly) {
  // With the index at the front, a copy cut exactly between two packets
  // reads to a clean end of file; only the track's stated length shows that
  // half of it is missing.
  const QString good = test::makeToneAac(path("good.m4a"), 4.0);
  test::runFfmpeg({"-i", good, "-c", "copy", "-movflags", "+faststart", path("faststart.m4a")});
  const std::vector<qint64> packets = audioPacketPositions(path("faststart.m4a"));
  ASSERT_GT(packets.size(), 20u);
  const QByteArray whole = readAll(path("faststart.m4a"));
  {
    QFile cut(path("cut.m4a"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Keeps the bytes before the middle packet and none of that packet itself, so the last packet
    // left is whole.
    cut.write(whole.left(packets[packets.size() / 2]));
  }
  try {
    AudioExtractor::extract16kWav(path("cut.m4a"), path("out.wav"));
    FAIL() << "no error";
  } catch (const AudioExtractor::ExtractError& e) {
    EXPECT_EQ(e.which(), AudioExtractor::ExtractError::Case::readerFailed);
    // The user reads why in Chinese; the log keeps where the audio stops.
    EXPECT_TRUE(e.message().contains(QStringLiteral("“cut.m4a”"))) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("后面的部分缺失了"))) << e.what();
    EXPECT_TRUE(e.detail().contains("ends early")) << e.what();
    // Half the packets of a 4 s tone end near 2 s, and frame rounding and priming can put the
    // reported stop on either side of it.
    EXPECT_TRUE(e.detail().contains("stops at 1.9") || e.detail().contains("stops at 2.0")) << e.what();
  }
  EXPECT_FALSE(QFile::exists(path("out.wav")));
  // A range inside what is there still reads; one reaching past it fails.
  AudioExtractor::extract16kWav(path("cut.m4a"), path("out.wav"), nullptr, AudioExtractor::TimeRange{0.5, 1.5});
  EXPECT_NEAR(test::wavSamples(readAll(path("out.wav"))).size() / 16000.0, 1.0, 0.002);
  // The remaining audio ends near 2 s, so a range up to 3.5 s asks for sound that the track states
  // but the file does not hold.
  EXPECT_THROW(AudioExtractor::extract16kWav(path("cut.m4a"), path("out.wav"), nullptr,
                                             AudioExtractor::TimeRange{1.0, 3.5}),
               AudioExtractor::ExtractError);
}

// The frame count in an MP3's Xing/Info header (the duration players show)
// multiplied, as a broken encoder or a concatenating tool leaves it; the
// audio itself is whole. Empty when the file has no such count.
QByteArray overstatingXingFrames(QByteArray mp3, quint32 factor) {
  // LAME-style encoders write "Xing" for variable and "Info" for constant bit rate, with the same
  // layout after the tag.
  qsizetype tag = mp3.indexOf("Xing");
  if (tag < 0) tag = mp3.indexOf("Info");
  // The tag, the flags and the frame count take 4 bytes each, so 12 bytes from the tag on must be
  // present before they are read.
  if (tag < 0 || tag + 12 > mp3.size()) return {};
  // Goes through quint8 first, because a plain char may be signed and a byte such as 0xFF would
  // otherwise widen to 0xFFFFFFFF and spoil the bits of its neighbours.
  const auto byteAt = [&](qsizetype i) { return quint32(quint8(mp3[i])); };
  const quint32 flags = byteAt(tag + 4) << 24 | byteAt(tag + 5) << 16 | byteAt(tag + 6) << 8 | byteAt(tag + 7);
  // The lowest flag bit says that a frame count is present. The count then follows directly after
  // the flags; without the bit those bytes would be something else.
  if (!(flags & 1)) return {};
  const qsizetype at = tag + 8;
  const quint32 frames = (byteAt(at) << 24 | byteAt(at + 1) << 16 | byteAt(at + 2) << 8 | byteAt(at + 3)) * factor;
  // Writes the count back with the high byte first. About 115 frames for 3 s become 345, hex 159,
  // stored as 00 00 01 59. The file keeps its length because bytes are only replaced.
  for (int i = 0; i < 4; ++i) mp3[at + i] = char(frames >> (24 - 8 * i));
  return mp3;
}

TEST_F(AudioExtractorTest, AnIntactFileWhoseHeaderOverstatesItsLengthGivesTheAudioThatIsThere) {
  test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-c:a", "libmp3lame",
                   path("tone.mp3")});
  const QByteArray overstated = overstatingXingFrames(readAll(path("tone.mp3")), 3);
  ASSERT_FALSE(overstated.isEmpty()) << "no frame count in the header";
  {
    QFile f(path("long-header.mp3"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(overstated);
  }
  // Makes sure the altered count is really believed, 3 * 3 s = 9 s. Otherwise the extraction below
  // would pass without having met an overstated length.
  ASSERT_NEAR(MediaProbe::probe(path("long-header.mp3")).duration, 9.0, 0.2) << "the header states 9 s";

  AudioExtractor::extract16kWav(path("long-header.mp3"), path("out.wav"));
  EXPECT_NEAR(test::wavSamples(readAll(path("out.wav"))).size() / 16000.0, 3.0, 0.1);
  // A range past the audio's end reads what there is.
  AudioExtractor::extract16kWav(path("long-header.mp3"), path("out.wav"), nullptr, AudioExtractor::TimeRange{2.0, 8.0});
  EXPECT_NEAR(test::wavSamples(readAll(path("out.wav"))).size() / 16000.0, 1.0, 0.1);
}

TEST_F(AudioExtractorTest, CommonContainersMadeByFfmpegExtractWhole) {
  // Priming and padding of the encoders, and durations estimated from the
  // stream, stay within what reads as complete.
  const QString m4a = test::makeToneAac(path("tone.m4a"), 3.0, 440, 44100, 2);
  test::runFfmpeg({"-i", m4a, "-c", "copy", path("tone.ts")});
  test::runFfmpeg({"-i", m4a, "-c", "copy", "-f", "adts", path("tone.aac")});
  test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-c:a", "libmp3lame",
                   path("tone.mp3")});
  test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-c:a", "libvorbis",
                   path("tone.ogg")});
  test::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-c:a", "flac",
                   path("tone.mkv")});
  for (const char* name : {"tone.m4a", "tone.ts", "tone.aac", "tone.mp3", "tone.ogg", "tone.mkv"}) {
    SCOPED_TRACE(name);
    AudioExtractor::extract16kWav(path(QString::fromUtf8(name)), path("out.wav"));
    // The 0.1 s allowance covers a few codec frames; one MP3 frame at 44100 Hz is 1152 samples,
    // about 26 ms.
    EXPECT_NEAR(test::wavSamples(readAll(path("out.wav"))).size() / 16000.0, 3.0, 0.1);
  }
}

TEST_F(AudioExtractorTest, ATrackWithoutSamplesFailsInsteadOfPassingForSilence) {
  ASSERT_TRUE(test::writeWavFile(path("empty.wav"), {}));
  try {
    AudioExtractor::extract16kWav(path("empty.wav"), path("out.wav"));
    FAIL() << "no error";
  } catch (const AudioExtractor::ExtractError& e) {
    EXPECT_EQ(e.which(), AudioExtractor::ExtractError::Case::readerFailed);
    // Lets a caller tell a track that holds no sound from one that is damaged, although both carry
    // the readerFailed case.
    EXPECT_TRUE(e.meansNoSound());
    EXPECT_TRUE(e.detail().contains("no samples")) << e.what();
  }
  EXPECT_FALSE(QFile::exists(path("out.wav")));
  // A range of an empty track is just empty.
  AudioExtractor::extract16kWav(path("empty.wav"), path("out.wav"), nullptr, AudioExtractor::TimeRange{0, 1});
  // Exactly the 44 header bytes and no audio data.
  EXPECT_EQ(readAll(path("out.wav")).size(), 44);
}

TEST_F(AudioExtractorTest, CancelStopsBeforeOrDuringReadingAndWritesNothing) {
  const QString source = test::makeToneAac(path("tone.m4a"), 3.0);
  const QString wav = path("out.wav");

  auto early = CancellationToken::create();
  // Cancelled before the call, so the extraction has to look at the token itself and cannot rely
  // on a change while it runs.
  early->cancel();
  EXPECT_THROW(AudioExtractor::extract16kWav(source, wav, nullptr, std::nullopt, {}, early), CancellationError);

  auto midway = CancellationToken::create();
  int reports = 0;
  EXPECT_THROW(AudioExtractor::extract16kWav(source, wav, nullptr, std::nullopt,
                                             [&](double) {
                                               // Cancels from inside the callback at a known point.
                                               // The count staying at 2 then proves that no further
                                               // report was made after the cancel.
                                               if (++reports == 2) midway->cancel();
                                             },
                                             midway),
               CancellationError);
  EXPECT_EQ(reports, 2) << "reading went on after the cancel";
  expectFolderHoldsOnly({"tone.m4a"});
}

TEST_F(AudioExtractorTest, PauseHoldsReadingUntilResumeAndChangesNothingInTheResult) {
  const QString source = test::makeToneAac(path("tone.m4a"), 3.0);
  AudioExtractor::extract16kWav(source, path("plain.wav"));

  auto gate = std::make_shared<ProcessingPauseGate>();
  // Atomic because the callback writes it on the extraction's thread while the test thread polls
  // it.
  std::atomic<int> reports{0};
  // The lambda captures locals by reference. A future from std::async waits for its task when
  // destroyed, so the gate and the counter must be declared before it to outlive the task.
  auto run = std::async(std::launch::async, [&] {
    AudioExtractor::extract16kWav(source, path("paused.wav"), gate, std::nullopt, [&](double) {
      if (++reports == 1) gate->pause();
    });
  });
  // Also ends when the extraction finishes or throws without a report, so a failure there cannot
  // leave the test spinning.
  while (reports.load() == 0 && run.wait_for(1ms) == std::future_status::timeout) {
  }
  // Gives a reader that ignores the gate time to make more reports, which the count below would
  // show.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(reports.load(), 1) << "a buffer was read through a closed gate";
  EXPECT_FALSE(QFile::exists(path("paused.wav")));
  gate->resume();
  ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
  // Rethrows whatever the extraction threw; without this call its exception would go unnoticed.
  run.get();
  EXPECT_GT(reports.load(), 1);
  // Byte for byte the same as the run without a pause, so holding the reader neither drops nor
  // repeats audio.
  EXPECT_EQ(readAll(path("paused.wav")), readAll(path("plain.wav")));
}

TEST_F(AudioExtractorTest, CancelWhilePausedEndsPromptly) {
  const QString source = test::makeToneAac(path("tone.m4a"), 3.0);
  auto gate = std::make_shared<ProcessingPauseGate>();
  auto token = CancellationToken::create();
  std::atomic<bool> paused{false};
  auto run = std::async(std::launch::async, [&] {
    AudioExtractor::extract16kWav(source, path("out.wav"), gate, std::nullopt,
                                  [&](double) {
                                    // The gate closes before the flag is set, so once the test
                                    // thread sees the flag the gate is certainly shut.
                                    gate->pause();
                                    paused = true;
                                  },
                                  token);
  });
  while (!paused.load() && run.wait_for(1ms) == std::future_status::timeout) {
  }
  // Leaves the extraction time to return from the callback and settle at the closed gate, so the
  // cancel meets it while waiting.
  std::this_thread::sleep_for(100ms);
  token->cancel();
  ASSERT_EQ(run.wait_for(2s), std::future_status::ready) << "the paused extraction did not see the cancel";
  EXPECT_THROW(run.get(), CancellationError);
  // The wait must end through the token alone; the cancel does not open the gate, which other work
  // could be sharing.
  EXPECT_TRUE(gate->isPaused());
  expectFolderHoldsOnly({"tone.m4a"});
}

TEST_F(AudioExtractorTest, WriteWavWrapsPcmInTheCanonicalHeader) {
  struct Case {
    QByteArray pcm;
    int rate;
  };
  // The lengths are given explicitly because a QByteArray made from a bare literal stops at the
  // first zero byte, which would leave the last case empty.
  for (const Case& c : {Case{QByteArray(), 16000}, Case{QByteArray("\x01\x02\x03", 3), 8000},
                        Case{QByteArray(32000, '\x7f'), 16000}, Case{QByteArray("\x00\x80", 2), 0}}) {
    SCOPED_TRACE(testing::Message() << c.pcm.size() << " bytes at " << c.rate);
    const QString wav = path("w.wav");
    AudioExtractor::writeWav(c.pcm, c.rate, wav);
    const QByteArray bytes = readAll(wav);
    // Three bytes of PCM give 47 bytes in all: an odd length gets no padding byte, and the sizes
    // in the header state the same 3 bytes.
    ASSERT_EQ(bytes.size(), 44 + c.pcm.size());
    WavHeader h;
    ASSERT_TRUE(test::readWavHeader(bytes, h));
    EXPECT_EQ(h.riffSize, quint32(c.pcm.size() + 36));
    EXPECT_EQ(h.dataSize, quint32(c.pcm.size()));
    EXPECT_EQ(h.sampleRate, quint32(c.rate));
    EXPECT_EQ(h.byteRate, quint32(c.rate * 2));
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.blockAlign, 2);
    EXPECT_EQ(h.bitsPerSample, 16);
    EXPECT_EQ(bytes.mid(44), c.pcm);
    EXPECT_EQ(bytes.left(44), test::wavBytes({}, c.rate).left(4) + bytes.mid(4, 40));  // tags in place
  }
  expectFolderHoldsOnly({"w.wav"});
}

TEST_F(AudioExtractorTest, WriterRefusesWhatTheHeaderCannotHoldAndLeavesNothing) {
  const QString wav = path("w.wav");
  EXPECT_THROW(AudioExtractor::writeWav(QByteArray(4, 0), -1, wav), WavFileWriter::WriteError);

  // The limit, lowered so the refusal can be shown with small data.
  try {
    // The two appends add up to 1200 bytes against a limit of 1000, so the writer has to throw
    // before FAIL is reached.
    WavFileWriter writer(wav, 16000, 1000);
    writer.append(QByteArray(600, 0).constData(), 600);
    writer.append(QByteArray(600, 0).constData(), 600);
    FAIL() << "no error";
  } catch (const WavFileWriter::WriteError& e) {
    EXPECT_EQ(e.which(), WavFileWriter::WriteError::Case::tooLong);
    EXPECT_FALSE(e.message().isEmpty());
  }
  {
    // Goes out of scope without being finished, so its destructor has to discard what was written.
    WavFileWriter unfinished(wav, 16000);
    unfinished.append(QByteArray(100, 1).constData(), 100);
  }
  // Covers all three attempts above: the negative rate, the exceeded limit and the abandoned
  // writer left neither a WAV nor a temporary.
  expectFolderHoldsOnly({});

  try {
    // The subfolder does not exist, so the writer fails on creating its file rather than making
    // the folder.
    AudioExtractor::writeWav(QByteArray(2, 0), 16000, path("missing/w.wav"));
    FAIL() << "no error";
  } catch (const WavFileWriter::WriteError& e) {
    EXPECT_EQ(e.which(), WavFileWriter::WriteError::Case::createFailed);
    EXPECT_FALSE(e.reason().isEmpty());
  }
}

}  // namespace
}  // namespace vorlane
