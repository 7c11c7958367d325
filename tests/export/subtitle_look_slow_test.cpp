// One look across outputs: the same line drawn by the preview's renderer,
// by libass from the written ASS file and burned into a video (decoded by
// the ffmpeg program) lands in the same place at the same size; the burned
// video changes no pixel away from the subtitle and keeps the source's length.

#include "export/ass.h"
#include "export/burned_subtitle_layers.h"
#include "export/subtitle_block_layout.h"
#include "export/subtitle_vertical_position.h"
#include "export/subtitle_video_exporter.h"
#include "libass_reader.h"
#include "support/gui_application.h"
#include "support/media_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Style = FCPXMLGenerator::Style;
using Exporter = SubtitleVideoExporter;

// Shown from 0.5 s to 1.5 s, so the frames taken at 1.0 s from a two second source fall well
// inside the cue.
const SubtitleItem kLine(u"字幕看起来一样"_s, 0.5, 1.5);
const QString kSecond = u"Looks the same"_s;

// A video of one flat picture (a lavfi source description) at 25 frames a second.
QString makeVideo(const QString& path, const QString& picture, QSize size, double seconds) {
  // The picture text is appended as further filters after the black colour source: null passes the
  // black through unchanged, and a chain of drawbox filters paints over it.
  test::runFfmpeg({"-f", "lavfi", "-i",
                   QStringLiteral("color=c=black:size=%1x%2:rate=25:duration=%3,%4")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(seconds)
                       .arg(picture),
                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
  return path;
}

// The frame at t decoded to RGB by the ffmpeg program.
QImage decodedFrame(const QString& path, double t, QSize size) {
  QProcess process;
  process.start("ffmpeg", {"-hide_banner", "-nostdin", "-loglevel", "error", "-ss", QString::number(t), "-i", path,
                           "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  process.waitForFinished(120000);
  const QByteArray bytes = process.readAllStandardOutput();
  EXPECT_EQ(bytes.size(), size.width() * size.height() * 3) << "frame at " << t << " of " << path.toStdString();
  // A 1280 × 720 frame must come to 2,764,800 bytes. Any other size returns a null image, because
  // the QImage below would read past the end of a shorter buffer.
  if (bytes.size() != size.width() * size.height() * 3) return {};
  // This QImage only borrows the bytes, which die with this function, so the conversion is also
  // what makes the result own its pixels. The explicit stride is needed because QImage otherwise
  // assumes rows aligned to four bytes.
  return QImage(reinterpret_cast<const uchar*>(bytes.constData()), size.width(), size.height(), size.width() * 3,
                QImage::Format_RGB888)
      .convertToFormat(QImage::Format_ARGB32);
}

double videoDuration(const QString& path) {
  QProcess process;
  process.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_streams", "-of", "json", path});
  process.waitForFinished(60000);
  const QJsonArray streams = QJsonDocument::fromJson(process.readAllStandardOutput()).object()["streams"].toArray();
  return streams.isEmpty() ? 0 : streams[0].toObject()["duration"].toString().toDouble();
}

// The box of the bright pixels (text drawn in white over black).
QRect brightBox(const QImage& image) {
  // Starts null, and uniting a null rectangle with a pixel gives that pixel, so a picture with
  // nothing bright returns an empty box. The same threshold serves every renderer, which keeps
  // their soft edges comparable.
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qGray(row[x]) > 128) box |= QRect(x, y, 1, 1);
  }
  return box;
}

// The line as the preview's renderer draws it at one point per pixel, over
// a clear picture of the frame's size.
QImage previewPicture(const SubtitleItem& item, const std::optional<QString>& second, const Style& style, QSize frame) {
  SubtitleBlockInputs in;
  in.chinese = item.text;
  in.second = second;
  in.style = style;
  in.exportSize = QSizeF(frame);
  in.posY = SubtitleVerticalPosition::resolvedPosY(style, second.has_value(), frame.height());
  const SubtitleBlock block = layOutSubtitleBlock(in);
  QImage picture(frame, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  for (const SubtitleBlockLine* line : {&block.chinese, block.second ? &*block.second : nullptr}) {
    if (!line) continue;
    const TextRaster raster = subtitlePreviewRaster(line->line, line->frameWidth, 1);
    // Puts the raster's drawingRect corner on textOrigin: with a corner of (4, 6) and an origin of
    // (100, 200) the image is drawn at (96, 194).
    painter.drawImage(line->textOrigin - raster.drawingRect.topLeft(), raster.render());
  }
  painter.end();
  return picture;
}

QImage overBlack(const QImage& picture) {
  QImage frame(picture.size(), QImage::Format_ARGB32);
  frame.fill(Qt::black);
  QPainter painter(&frame);
  painter.drawImage(0, 0, picture);
  painter.end();
  return frame;
}

// The name goes into the burned file's name as well as the failure trace, so it must differ
// between looks; bilingual adds kSecond as the second language.
struct Look {
  const char* name;
  Style style;
  bool bilingual;
};

std::vector<Look> looks() {
  // Fonts are named explicitly so that the renderers do not each fall back to a face of their own.
  // The bilingual look shares the centred style and differs only in its second line.
  Style centred;
  centred.zhFont = u"Noto Sans CJK SC"_s;
  centred.enFont = u"Liberation Sans"_s;
  Style raised = centred;
  raised.posY = 120;
  raised.zhSize = 72;
  return {{"centred", centred, false}, {"raised", raised, false}, {"bilingual", centred, true}};
}

class SubtitleLook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ensureGuiApplication(); }
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const QString& name) const { return dir.filePath(name); }

  QString burn(const QString& source, const QString& name, const std::vector<SubtitleItem>& items, const Look& look) {
    Exporter::Request request;
    request.sourcePath = source;
    request.outputPath = path(name);
    request.items = items;
    // Repeats kSecond once per item so that both lists have the same length; no items give an
    // empty list.
    if (look.bilingual) request.english = QStringList(static_cast<qsizetype>(items.size()), kSecond);
    request.style = look.style;
    Exporter::export_(request);
    return request.outputPath;
  }

  QTemporaryDir dir;
};

TEST_F(SubtitleLook, PreviewLibassAndBurnedVideoAgree) {
  for (const QSize frame : {QSize(1280, 720), QSize(1920, 1080)}) {
    const QString source = makeVideo(path(u"black%1.mp4"_s.arg(frame.height())), u"null"_s, frame, 2);
    const test::Libass ass(frame.width(), frame.height());
    for (const Look& look : looks()) {
      SCOPED_TRACE(QStringLiteral("%1 at %2 × %3").arg(look.name).arg(frame.width()).arg(frame.height()).toStdString());
      const std::optional<QString> second = look.bilingual ? std::optional(kSecond) : std::nullopt;
      // The preview is the reference the other two boxes are measured against, so an empty one
      // ends the test before any comparison.
      const QRect preview = brightBox(overBlack(previewPicture(kLine, second, look.style, frame)));
      ASSERT_FALSE(preview.isEmpty());

      const std::optional<QStringList> english = look.bilingual ? std::optional(QStringList{kSecond}) : std::nullopt;
      const auto track = ass.read(ASS::render({kLine}, english, false, frame.width(), frame.height(), look.style));
      ASSERT_TRUE(track);
      QImage black(frame, QImage::Format_ARGB32);
      black.fill(Qt::black);
      // The time is in milliseconds, the same moment as the 1.0 s frame taken from the burned
      // video.
      const QRect libass = brightBox(ass.render(track.get(), 1000, black));

      const QString burned = burn(source, u"%1-%2.mp4"_s.arg(look.name).arg(frame.height()), {kLine}, look);
      const QRect video = brightBox(decodedFrame(burned, 1.0, frame));

      for (const auto& [reader, box] : {std::pair{"libass", libass}, std::pair{"burned-in video", video}}) {
        SCOPED_TRACE(reader);
        ASSERT_FALSE(box.isEmpty());
        // QRectF keeps the half pixel that QRect::center would round off: a box at x 10 with width
        // 5 has its centre at 12.5, not 12.
        const QPointF a = QRectF(box).center(), b = QRectF(preview).center();
        EXPECT_NEAR(a.x(), b.x(), 3);
        EXPECT_NEAR(a.y(), b.y(), 3);
        // The height limit scales with the text: 5 % of a 60 pixel box allows 3 pixels.
        EXPECT_NEAR(box.height(), preview.height(), preview.height() * 0.05);
      }
    }
  }
}

TEST_F(SubtitleLook, BurnedVideoChangesOnlyTheSubtitlesPixelsAndKeepsItsLength) {
  // Saturated halves, where a shifted colour would show.
  const QSize frame(1280, 720);
  const QString source = makeVideo(path(u"colours.mp4"_s),
                                   u"drawbox=x=0:y=0:w=640:h=720:color=red:t=fill,"
                                   u"drawbox=x=640:y=0:w=640:h=720:color=cyan:t=fill"_s,
                                   frame, 2);
  Look look = looks()[0];
  look.style.posX = 300;  // the block across both halves
  // An export without lines is the baseline. Both copies have been through the encoder, so its
  // general loss is not mistaken for a change made by the subtitle, as it would be against the
  // source.
  const QString plain = burn(source, u"plain.mp4"_s, {}, look);
  const QString burned = burn(source, u"burned.mp4"_s, {kLine}, look);
  EXPECT_DOUBLE_EQ(videoDuration(burned), videoDuration(source));
  EXPECT_DOUBLE_EQ(videoDuration(plain), videoDuration(source));

  // Pixels within a macroblock of the drawn text may differ by the encoder's choices.
  const QImage drawn = previewPicture(kLine, std::nullopt, look.style, frame);
  // Found by alpha, not brightness, so that dark or faint edges of the text count as ink too.
  QRect ink;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (qAlpha(drawn.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  const QRect near = ink.adjusted(-16, -16, 16, 16);

  const QImage with = decodedFrame(burned, 1.0, frame), without = decodedFrame(plain, 1.0, frame);
  ASSERT_FALSE(with.isNull());
  ASSERT_FALSE(without.isNull());
  int largest = 0;
  QPoint worst;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      if (near.contains(x, y)) continue;
      const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
      // The largest of the three channel differences, so a shift in one colour is not averaged
      // away: (200, 0, 0) against (204, 0, 0) counts as 4 and breaks the limit of 3.
      const int change = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))});
      if (change > largest) {
        largest = change;
        worst = QPoint(x, y);
      }
    }
  EXPECT_LE(largest, 3) << "at " << worst.x() << ", " << worst.y();
  // Inside, the text is there.
  EXPECT_FALSE(brightBox(with.copy(near)).isEmpty());
}

}  // namespace
}  // namespace vorlane
