// Videos of tiny, narrow and odd sizes through every way a frame is
// converted: the whole-frame grab, the region sample and the burned-in
// subtitle scan. Each ends normally, at the video's own size, and the
// conversion writes only into memory it owns (run under AddressSanitizer or
// valgrind to see a write past the picture).

#include "repair/burned_subtitle_ocr.h"

#include "core/media_probe.h"
#include "support/media_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

struct Size {
  int width, height;
};

// A second of the ffmpeg test pattern at 5 frames a second, scaled to the
// size with square pixels (the pattern itself comes only in even sizes) and
// losslessly coded (FFV1 keeps any size and chroma layout) in the given
// pixel format.
QString makeTinyVideo(const QString& path, Size size, const char* pixelFormat) {
  test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x64:rate=5", "-t", "1", "-vf",
                   QStringLiteral("scale=%1:%2,setsar=1").arg(size.width).arg(size.height), "-pix_fmt",
                   QString::fromLatin1(pixelFormat), "-c:v", "ffv1", path});
  return path;
}

TEST(BurnedSubtitleOCRFrameSizesTest, TinyNarrowAndOddVideosAreGrabbedAndScannedAtTheirOwnSize) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Size sizes[] = {{2, 2}, {3, 3}, {4, 4}, {8, 8}, {12, 12}, {13, 13}, {2, 64}, {64, 2}, {5, 17}};
  const std::vector<SubtitleItem> items = {SubtitleItem(QStringLiteral("大家好"), 0.0, 0.4),
                                           SubtitleItem(QStringLiteral("谢谢"), 0.4, 0.9)};
  for (const char* format : {"yuv420p", "yuv444p"}) {
    for (const Size size : sizes) {
      SCOPED_TRACE(testing::Message() << format << " " << size.width << "x" << size.height);
      const QString video = makeTinyVideo(
          dir.filePath(QStringLiteral("%1-%2x%3.mkv").arg(QString::fromLatin1(format)).arg(size.width).arg(size.height)),
          size, format);

      const std::optional<QImage> frame = MediaProbe::frame(video, 0.5);
      ASSERT_TRUE(frame.has_value());
      EXPECT_EQ(frame->size(), QSize(size.width, size.height));

      MediaProbe::FrameGenerator frames(video);
      ASSERT_TRUE(frames.hasVideo());
      for (const QRectF& region : {QRectF(0, 0, 1, 1), QRectF(0.025, 0.5, 0.95, 0.45), QRectF(0, 0.9, 1, 0.1)}) {
        const std::optional<MediaProbe::RegionSample> part = frames.sampleRegion(0.4, 5, 0, region);
        ASSERT_TRUE(part.has_value());
        EXPECT_EQ(part->pictureSize, QSize(size.width, size.height));
        EXPECT_FALSE(part->image.isNull());
        EXPECT_EQ(part->image.size(), part->area.size());
        EXPECT_TRUE(QRect(QPoint(0, 0), part->pictureSize).contains(part->area));
      }

      EXPECT_TRUE(BurnedSubtitleOCR::correct(video, items).empty()) << "a test pattern holds no caption";
    }
  }
}

}  // namespace
}  // namespace vorlane
