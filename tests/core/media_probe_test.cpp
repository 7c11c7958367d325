/*
 * Checks what is read from media files: duration, displayed size, rate, tracks and timecode, and
 * single pictures at a given time. Clips are made with ffmpeg in a temporary directory for each
 * test, and many are counter clips whose grey level tells which frame was decoded. The one-shot
 * frameSample is checked against known frame times and then serves as the reference for
 * FrameGenerator, which keeps its decoding state between samples. Region samples are in turn
 * compared with the whole frames of a generator. Rotation is checked against pictures from the
 * ffmpeg program.
 */
#include "core/media_probe.h"

#include "core/media_error.h"
#include "support/media_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace vorlane {
namespace {

class MediaProbeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const QString& name) const { return dir.filePath(name); }
  // Removes the clips with it when the test's fixture is destroyed.
  QTemporaryDir dir;
};

TEST_F(MediaProbeTest, ProbeGivesDurationAndForVideoTheDisplayedSizeAndRate) {
  const QString clip = test::makeVideo(path("clip.mp4"), 320, 180, 25, 1.0, true);
  test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30000/1001:duration=1", "-vf", "setsar=6398/5000",
                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path("anamorphic.mp4")});
  struct Case {
    QString file;
    double duration;
    // Empty means the file has no picture track, so rate, width and height must all be absent
    // rather than zero.
    std::optional<double> fps;
    std::optional<int> width, height;
  };
  const Case cases[] = {
      {test::makeToneAac(path("audio.m4a"), 2.0), 2.0, {}, {}, {}},
      {test::makeMp3WithCoverArt(path("cover.mp3"), 2.0), 2.0, {}, {}, {}},  // cover art is not video
      {clip, 1.0, 25.0, 320, 180},
      {test::makeRotatedCopy(clip, path("r90.mp4"), 90), 1.0, 25.0, 180, 320},
      {test::makeRotatedCopy(clip, path("r180.mp4"), 180), 1.0, 25.0, 320, 180},
      {test::makeRotatedCopy(clip, path("r270.mp4"), 270), 1.0, 25.0, 180, 320},
      // 160 × 6398/5000 = 204.736 → 205; the rate as a single-precision value.
      {path("anamorphic.mp4"), 1.0, double(float(30000.0 / 1001.0)), 205, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    const MediaProbe::Info info = MediaProbe::probe(c.file);
    EXPECT_NEAR(info.duration, c.duration, 0.1);
    // An exact comparison: 30000/1001 has no exact binary form, so the expected value must go
    // through float just as the probed one does.
    EXPECT_EQ(info.fps, c.fps);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
  }
}

TEST_F(MediaProbeTest, ProbeAndSourceMediaFailOnWhatIsNoMediaFile) {
  QFile text(path("notes.mp4"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("plain text, not a movie\n");
  text.close();
  // Text under a video name, a file that does not exist, and a directory all end in the same error
  // case.
  for (const QString& file : {path("notes.mp4"), path("missing.mp4"), dir.path()}) {
    SCOPED_TRACE(file.toStdString());
    try {
      MediaProbe::probe(file);
      ADD_FAILURE() << "probe: no error";
    } catch (const MediaError& e) {
      EXPECT_EQ(e.which(), MediaError::Case::openFailed);
      EXPECT_FALSE(e.message().isEmpty());
      EXPECT_FALSE(e.detail().isEmpty());
    }
    EXPECT_THROW(MediaProbe::sourceMedia(file, 0), MediaError);
    // Asking for a frame reports the same failure by an empty result, not by throwing.
    EXPECT_FALSE(MediaProbe::frame(file, 0));
  }
}

TEST_F(MediaProbeTest, SourceMediaDescribesTracksAudioFormatAndTimecode) {
  struct Case {
    QString file;
    bool hasVideo, hasAudio;
    int channels, rate;
    double timecodeStart;
  };
  // The timecode start is in seconds: 00:00:10:15 at 30 frames a second is 10 + 15/30 = 10.5.
  // Files without a timecode give 0.
  const Case cases[] = {
      {test::makeMovWithTimecode(path("tc.mov"), "01:00:00:00", 25, 1.0), true, true, 2, 48000, 3600.0},
      {test::makeMovWithTimecode(path("tc30.mov"), "00:00:10:15", 30, 1.0), true, true, 2, 48000, 10.5},
      {test::makeToneAac(path("mono.m4a"), 1.0, 440, 44100, 1), false, true, 1, 44100, 0},
      {test::makeVideo(path("mute.mp4"), 64, 48, 10, 1.0, false), true, false, 2, 48000, 0},  // defaults without audio
      {test::makeMp3WithCoverArt(path("cover.mp3"), 1.0), false, true, 1, 44100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // The 12.5 is the caller's timeline offset. It must come back unchanged, whatever timecode the
    // file carries.
    const auto media = MediaProbe::sourceMedia(c.file, 12.5);
    EXPECT_EQ(media.url, c.file);
    EXPECT_NEAR(media.duration, 1.0, 0.1);
    EXPECT_EQ(media.hasVideo, c.hasVideo);
    EXPECT_EQ(media.hasAudio, c.hasAudio);
    EXPECT_EQ(media.audioChannels, c.channels);
    EXPECT_EQ(media.audioRate, c.rate);
    EXPECT_NEAR(media.timecodeStart, c.timecodeStart, 1e-9);
    EXPECT_EQ(media.timelineOffset, 12.5);
  }
}

// Frames of the counter clip are flat grey; the grey names the frame.
int frameNumberOf(const QImage& image) {
  // Reads the centre pixel, converts its green value back to limited-range luma and solves for the
  // frame number, which assumes that the grey rises by the same step from frame to frame. Green 51
  // gives 51 × 219 / 255 + 16 = 59.8. Rounding absorbs small coding errors.
  const QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
  const double luma = qGreen(pixel) * 219.0 / 255.0 + 16;  // limited-range video
  return int(std::lround((luma - test::lumaOfFrame(0)) / (test::lumaOfFrame(1) - test::lumaOfFrame(0))));
}

TEST_F(MediaProbeTest, FrameSampleHonoursTheDirectionAndReturnsTheDecodedFrame) {
  constexpr int fps = 10;
  const QString mp4 = test::makeFrameCounterVideo(path("counter.mp4"), fps, 3.0);  // frames 0…29
  // MPEG-TS starts its clock at 1.4 s and seeks by estimate; Matroska by cues.
  test::runFfmpeg({"-i", mp4, "-c", "copy", path("counter.ts")});
  test::runFfmpeg({"-i", mp4, "-c", "copy", path("counter.mkv")});
  // Within half a tick of 1/60000 s a frame counts as at the time.
  constexpr double tick = 1.0 / 120000;
  for (const QString& clip : {mp4, path("counter.ts"), path("counter.mkv")})
  for (int step = 0; step <= 31; ++step) {
    // The times drift through the 0.1 s frame grid without ever hitting it: in milliseconds they
    // are 94 × step + 1, which is odd, while frames lie at multiples of 100. Step 31, at 2.915 s,
    // is the one past the last frame.
    const double at = step * 0.094 + 0.001;
    for (int direction : {-1, 0, 1}) {
      SCOPED_TRACE(testing::Message() << clip.toStdString() << " at " << at << " direction " << direction);
      const auto sample = MediaProbe::frameSample(clip, at, double(fps), direction);
      // At step 4 the time is 0.377 s, so before is 0.3 and after is 0.4. Direction -1 must give
      // the first, 1 the second, and 0 the nearer one, here 0.4.
      const double before = std::floor(at * fps) / fps;  // frame on screen at `at`
      const double after = std::ceil(at * fps) / fps;
      const bool lastFramePassed = at > 2.9 + 1e-9;
      // No later frame exists, so looking forward finds nothing. The other directions still have
      // to give a picture.
      if (direction > 0 && lastFramePassed) {
        EXPECT_FALSE(sample);
        continue;
      }
      ASSERT_TRUE(sample);
      // Ties the reported time to the decoded picture; a correct time with a neighbouring frame's
      // image would fail here.
      EXPECT_EQ(frameNumberOf(sample->image), std::lround(sample->time * fps)) << "time and picture disagree";
      EXPECT_EQ(sample->image.size(), QSize(64, 48));
      if (direction > 0) EXPECT_NEAR(sample->time, after, 1e-9);
      if (direction < 0) EXPECT_NEAR(sample->time, std::min(before, 2.9), 1e-9);
      if (direction > 0) EXPECT_GE(sample->time, at - tick);
      if (direction < 0) EXPECT_LE(sample->time, at + tick);
      if (direction == 0 && !lastFramePassed)
        EXPECT_NEAR(sample->time, at - before < after - at ? before : after, 1e-9);
    }
  }
}

TEST_F(MediaProbeTest, AFrameGeneratorGivesTheFramesOfSingleSamplesAndDecodesForwardInTimeOrder) {
  constexpr int fps = 10;
  const QString mp4 = test::makeFrameCounterVideo(path("counter.mp4"), fps, 3.0);  // frames 0…29
  test::runFfmpeg({"-i", mp4, "-c", "copy", path("counter.ts")});
  test::runFfmpeg({"-i", mp4, "-c", "copy", path("counter.mkv")});
  // Samples as the burned-in subtitle scan takes them: two per item, in time
  // order, some close together, a few far apart; then one going back.
  std::vector<double> times;
  // Each start stands for an item of 0.3 s, sampled at 50 and 72 percent: 0.0 gives 0.15 and
  // 0.216. Items close together overlap, so a time can lie slightly before the previous one: 0.45
  // ends with 0.666 and 0.5 begins with 0.65.
  for (double start : {0.0, 0.2, 0.45, 0.5, 1.3, 1.35, 2.4, 2.8}) {
    times.push_back(start + 0.5 * 0.3);
    times.push_back(start + 0.72 * 0.3);
  }
  times.push_back(0.4);
  for (const QString& clip : {mp4, path("counter.ts"), path("counter.mkv")}) {
    SCOPED_TRACE(clip.toStdString());
    // One generator serves all the times of a clip, so a mistake in the state it carries from one
    // sample to the next shows up as a difference from the one-shot call.
    MediaProbe::FrameGenerator generator(clip);
    ASSERT_TRUE(generator.hasVideo());
    for (const double at : times) {
      SCOPED_TRACE(at);
      const auto single = MediaProbe::frameSample(clip, at, 1 / 0.08, 0);  // 0.08 s either side
      const auto shared = generator.sample(at, 1 / 0.08, 0);
      ASSERT_EQ(single.has_value(), shared.has_value());
      // Both agree that there is no picture. This happens at 3.016 s, which is 0.116 s after the
      // last frame and so outside the 0.08 s.
      if (!single) continue;
      EXPECT_DOUBLE_EQ(shared->time, single->time);
      EXPECT_EQ(shared->image, single->image);
    }
    // The file is sought only to start, to jump past a key frame (1.3 s and
    // 2.4 s; the video has one every 1.2 s) and to go back; the other
    // samples decode forward.
    EXPECT_LE(generator.seekCount(), 4) << generator.seekCount();
  }
  MediaProbe::FrameGenerator audioOnly(test::makeToneAac(path("tone.m4a"), 1.0));
  EXPECT_FALSE(audioOnly.hasVideo());
  EXPECT_FALSE(audioOnly.sample(0.5, std::nullopt, 0));
  // A file that cannot be opened does not make the constructor throw; the generator merely has no
  // video.
  EXPECT_FALSE(MediaProbe::FrameGenerator(path("missing.mp4")).hasVideo());
}

TEST_F(MediaProbeTest, AFrameGeneratorGoingBackAShortWayFindsThePicturesItPassedUndecoded) {
  // A third of this video's pictures are B-pictures no other one refers to;
  // decoding from the start to a window near the end passes them without
  // decoding them. Then a sample 0.12 s earlier wants the picture 0.15 s
  // before the first, one of those for some x.
  const QString clip = test::makeFrameCounterVideo(path("counter.mp4"), 10, 3.0);
  // For 2.45 the second sample is at 2.33 and wants the picture at 2.3. The other two values want
  // those at 2.2 and 2.1, so three pictures in a row are tried and the test need not know which of
  // them is a B-picture.
  for (const double x : {2.45, 2.35, 2.25}) {
    // A new generator for each x, since the case needs a decoder that has come from the start and
    // passed those pictures.
    MediaProbe::FrameGenerator generator(clip);
    for (const double at : {x, x - 0.12}) {
      SCOPED_TRACE(at);
      const auto shared = generator.sample(at, 1 / 0.08, 0);
      const auto single = MediaProbe::frameSample(clip, at, 1 / 0.08, 0);
      ASSERT_TRUE(shared && single);
      EXPECT_DOUBLE_EQ(shared->time, single->time);
      EXPECT_EQ(frameNumberOf(shared->image), std::lround(single->time * 10));
      EXPECT_EQ(shared->image, single->image);
    }
  }
}

TEST_F(MediaProbeTest, ARegionSampleHasExactlyTheWholeFramesPixelsOfAPartCoveringTheRegion) {
  // The moving test pattern in many stored forms: those shown as stored have
  // only the region's rows converted, the others (odd height, turned,
  // non-square pixels) are cut from the whole picture.
  auto encode = [&](const QString& name, const QString& size, const QStringList& options) {
    // The caller's options go between the input and the output path, where ffmpeg applies them to
    // the output. Returning the path lets the calls stand directly in the list of files.
    test::runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=10:duration=1"} + options +
                    QStringList{path(name)});
    return path(name);
  };
  // Both lists end with "-pix_fmt" on purpose: each use appends the format as its value.
  const QStringList h264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt"};
  const QStringList ffv1{"-c:v", "ffv1", "-pix_fmt"};
  const QString clip = encode("yuv420p.mp4", "640x360", h264 + QStringList{"yuv420p"});
  const QString files[] = {
      clip,
      encode("yuvj420p.mp4", "640x360", h264 + QStringList{"yuvj420p"}),
      encode("yuv422p.mp4", "640x360", h264 + QStringList{"yuv422p"}),
      encode("yuv444p.mp4", "640x360", h264 + QStringList{"yuv444p"}),
      encode("yuv420p10.mp4", "640x360", h264 + QStringList{"yuv420p10le"}),
      encode("gray.mkv", "640x360", ffv1 + QStringList{"gray"}),
      encode("bgr0.mkv", "640x360", ffv1 + QStringList{"bgr0"}),
      encode("gbrp.mkv", "640x360", ffv1 + QStringList{"gbrp"}),
      encode("yuva420p.mkv", "640x360", ffv1 + QStringList{"yuva420p"}),
      encode("odd.mkv", "321x181", ffv1 + QStringList{"yuv420p"}),
      encode("anamorphic.mp4", "320x180", QStringList{"-vf", "setsar=4/3"} + h264 + QStringList{"yuv420p"}),
      test::makeRotatedCopy(clip, path("r90.mp4"), 90),
      test::makeRotatedCopy(clip, path("r180.mp4"), 180),
  };
  const QRectF regions[] = {
      QRectF(0.025, 0.545, 0.95, 0.43),  // the burned-in subtitle scan's
      QRectF(0.1, 0.0, 0.3, 0.2),
      QRectF(0, 0, 1, 1),
  };
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    for (const QRectF& region : regions) {
      // Separate generators, so that the region samples cannot profit from pictures the
      // whole-frame samples have already decoded.
      MediaProbe::FrameGenerator whole(file), part(file);
      for (const double at : {0.0, 0.45, 0.5, 0.9}) {
        SCOPED_TRACE(at);
        const auto frame = whole.sample(at, 1 / 0.08, 0);
        const auto cut = part.sampleRegion(at, 1 / 0.08, 0, region);
        ASSERT_TRUE(frame && cut);
        EXPECT_DOUBLE_EQ(cut->time, frame->time);
        EXPECT_EQ(cut->pictureSize, frame->image.size());
        // The smallest block of whole pixels that covers the region: the start is rounded down,
        // the end up. The 1 is taken off because QRect's corner is inclusive. The second region on
        // 640 × 360 gives x from 64 to 255 and y from 0 to 71.
        const QRect covered(QPoint(int(std::floor(region.left() * frame->image.width())),
                                   int(std::floor(region.top() * frame->image.height()))),
                            QPoint(int(std::ceil(region.right() * frame->image.width())) - 1,
                                   int(std::ceil(region.bottom() * frame->image.height())) - 1));
        // The returned area may be larger than the region but never smaller, which is why the
        // comparison below cuts the whole frame by cut->area and not by the region.
        EXPECT_TRUE(cut->area.contains(covered)) << cut->area.x() << "," << cut->area.y() << " "
                                                 << cut->area.width() << "x" << cut->area.height();
        EXPECT_EQ(cut->image.size(), cut->area.size());
        EXPECT_TRUE(cut->image == frame->image.copy(cut->area));
      }
    }
  }
}

TEST_F(MediaProbeTest, AFrameIsThePictureOnScreenEvenBelowThirtyFramesASecond) {
  const QString clip = test::makeFrameCounterVideo(path("counter.mp4"), 10, 3.0);  // frames 0.0 … 2.9 s
  struct Case {
    double at;
    std::optional<int> frame;
  };
  // Two rules in order. A frame within 1/30 s wins, even one still to come: 1.08 is 0.02 s before
  // frame 11 and gives 11. Otherwise the picture on screen is taken: 1.05 is 0.05 s from both
  // neighbours and gives 10.
  const Case cases[] = {
      {1.02, 10},  // within 1/30 s of a frame: the nearest
      {1.08, 11},
      {1.05, 10},  // between two frames: the one on screen
      {1.09, 11},
      {2.95, 29},  // the last frame stays on screen to the end
      {3.5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    const auto image = MediaProbe::frame(clip, c.at);
    ASSERT_EQ(image.has_value(), c.frame.has_value());
    if (image) EXPECT_EQ(frameNumberOf(*image), *c.frame);
  }
}

TEST_F(MediaProbeTest, FrameSampleToleranceIsOneFrameIntervalWithRatesBelowOneCountingAsOne) {
  const QString clip = test::makeFrameCounterVideo(path("counter.mp4"), 10, 3.0);  // last frame at 2.9 s
  struct Case {
    double at;
    std::optional<double> fps;
    int direction;
    std::optional<double> time;
  };
  // The reach is 1/fps seconds, with rates below 1 counted as 1 and 1/30 s when there is no rate.
  // From 3.5 back at rate 0.5 it is 1 s, down to 2.5, which includes the last frame at 2.9. Unlike
  // frame, frameSample does not fall back to the picture on screen, so 1.05 without a rate gives
  // nothing.
  const Case cases[] = {
      {1.05, std::nullopt, 0, std::nullopt},  // 1/30 s reaches no frame
      {1.02, std::nullopt, 0, 1.0},
      {1.05, 10.0, 1, 1.1},
      {3.5, 0.5, -1, 2.9},  // 1 s back from past the end
      {3.5, 2.0, -1, std::nullopt},  // 0.5 s back reaches 3.0, still past the last frame
      {3.5, std::nullopt, -1, std::nullopt},
      {-0.5, 0.5, 1, 0.0},
      {-0.5, 10.0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " fps " << (c.fps ? *c.fps : -1) << " direction " << c.direction);
    const auto sample = MediaProbe::frameSample(clip, c.at, c.fps, c.direction);
    ASSERT_EQ(sample.has_value(), c.time.has_value());
    if (sample) EXPECT_NEAR(sample->time, *c.time, 1e-9);
  }
}

TEST_F(MediaProbeTest, NoFrameFromAudioOnlyMediaOrImpossibleTimes) {
  const QString clip = test::makeFrameCounterVideo(path("counter.mp4"), 10, 1.0);
  EXPECT_FALSE(MediaProbe::frame(test::makeToneAac(path("audio.m4a"), 1.0), 0.5));
  EXPECT_FALSE(MediaProbe::frame(test::makeMp3WithCoverArt(path("cover.mp3"), 1.0), 0.5));
  // 1e300 is finite but far beyond what a media timestamp can hold, so a test for finite values
  // alone would let it through to the conversion.
  for (double at : {std::nan(""), double(INFINITY), -double(INFINITY), 1e300})
    EXPECT_FALSE(MediaProbe::frameSample(clip, at, 10.0, 0)) << at;
  // 0.55 is 0.05 s from the frames at 0.5 and 0.6, more than 1/30 s, so nothing is found.
  EXPECT_FALSE(MediaProbe::frameSample(clip, 0.55, std::nan(""), 0)) << "a NaN rate is no rate: 1/30 s";
  EXPECT_TRUE(MediaProbe::frameSample(clip, 0.5, INFINITY, 0)) << "an infinite rate: only the exact frame";
  EXPECT_TRUE(MediaProbe::frame(clip, 0.5));
}

// The ffmpeg program's picture of the first frame, turned for display as it does.
QImage ffmpegFirstFrame(const QString& file, QSize size) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", file, "-frames:v", "1", "-f",
                          "rawvideo", "-pix_fmt", "bgra", "-"});
  ffmpeg.waitForFinished(30000);
  const QByteArray raw = ffmpeg.readAllStandardOutput();
  // Four bytes a pixel, so 180 × 320 must give 230400 bytes. If ffmpeg failed or timed out, the
  // count is off and the null image makes the caller's assertion fail.
  if (raw.size() != size.width() * size.height() * 4) return {};
  QImage image(reinterpret_cast<const uchar*>(raw.constData()), size.width(), size.height(), QImage::Format_RGB32);
  // The image above merely points into raw, which is gone after the return; the copy owns its
  // pixels.
  return image.copy();
}

// Mean absolute difference per colour channel on the 0 to 255 scale, ignoring alpha. It walks the
// size of a, so b must be at least as large.
double meanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

TEST_F(MediaProbeTest, FramesAreTurnedForDisplayLikeTheProbedSize) {
  const QString clip = test::makeVideo(path("clip.mp4"), 320, 180, 25, 1.0, false);
  for (int degrees : {90, 180, 270}) {
    SCOPED_TRACE(degrees);
    const QString turned = test::makeRotatedCopy(clip, path(QStringLiteral("r%1.mp4").arg(degrees)), degrees);
    const auto info = MediaProbe::probe(turned);
    const auto image = MediaProbe::frame(turned, 0);
    ASSERT_TRUE(image);
    // Checks frame and probe against each other, and also secures the equal sizes that
    // meanDifference needs.
    ASSERT_EQ(image->size(), QSize(*info.width, *info.height));
    const QImage reference = ffmpegFirstFrame(turned, image->size());
    ASSERT_FALSE(reference.isNull());
    // A small difference is allowed because the two sides convert YUV to RGB independently and may
    // round differently.
    EXPECT_LT(meanDifference(image->convertToFormat(QImage::Format_RGB32), reference), 4.0);
    // The same picture turned the other way round is far off.
    if (degrees != 180)
      EXPECT_GT(meanDifference(image->transformed(QTransform().rotate(180)).convertToFormat(QImage::Format_RGB32),
                               reference),
                20.0);
  }
}

}  // namespace
}  // namespace vorlane
