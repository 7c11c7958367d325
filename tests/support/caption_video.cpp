/*
 * Draws pictures with Qt and turns lists of them into short videos through ffmpeg. Both video
 * makers first save their frames as numbered PNG files in a "name-frames" folder, then pass ffmpeg
 * the matching file pattern, so frame n of the video is element n of the list. The frame folder is
 * left in place beside the video.
 */
#include "support/caption_video.h"

#include "support/media_fixtures.h"

#include <QDir>
#include <QFont>
#include <QPainter>

#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>

namespace vorlane::test {

QImage renderCaptionFrame(const QString& caption, const QString& title) {
  // Qt needs a GUI application object before it can draw text with fonts, so this comes before the
  // painter.
  ensureGuiApplication();
  QImage image(640, 360, QImage::Format_RGB32);
  image.fill(QColor(70, 90, 110));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(34);
  painter.setFont(font);
  painter.setPen(Qt::white);
  if (!caption.isEmpty()) painter.drawText(QRect(0, 270, 640, 60), Qt::AlignCenter, caption);
  if (!title.isEmpty()) painter.drawText(QRect(0, 30, 640, 60), Qt::AlignCenter, title);
  return image;
}

QImage renderTestCard() {
  const QRgb bars[6] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0),
                        qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255)};
  // The fixed seed, on a generator local to the call, is what makes the noise repeat.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> level(0, 255);
  QImage image(640, 360, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Integer division picks one of six bars: x 106 gives 636 / 640 = 0, x 107 gives 1, and x
      // 639 gives 5.
      row[x] = bars[x * 6 / 640];
      // Only alternate 12-pixel squares of the box get noise, a new colour for each pixel; the
      // bars show through the others.
      if (x >= 200 && x < 560 && y >= 250 && y < 345 && (x / 12 + y / 12) % 2 == 0)
        row[x] = qRgb(level(random), level(random), level(random));
      // Drawn last, so it covers the noise. The stripe is 7 rows thick and its centre falls from y
      // 200 at the left edge to 306 at the right.
      if (std::abs(y - (200 + x / 6)) < 4) row[x] = qRgb(255, 200, 40);
    }
  }
  return image;
}

namespace {

// Writes the frames as numbered PNG files into a folder beside the video; returns ffmpeg's pattern for them.
QString writeFrames(const QDir& dir, const QString& name, int count, const std::function<QImage(int)>& frame) {
  const QString frames = dir.filePath(name + QStringLiteral("-frames"));
  if (!QDir().mkpath(frames)) throw std::runtime_error("cannot create the frame folder");
  for (int i = 0; i < count; ++i) {
    // Four digits padded with zeros, counted from 0000, must agree with the "%04d.png" pattern
    // returned below.
    const QString path = QDir(frames).filePath(QStringLiteral("%1.png").arg(i, 4, 10, QLatin1Char('0')));
    if (!frame(i).save(path)) throw std::runtime_error("cannot write a frame");
  }
  return QDir(frames).filePath("%04d.png");
}

}  // namespace

QString makeVideoOfFrames(const QString& folder, const QString& name, int fps, const QList<QImage>& frames) {
  const QDir dir(folder);
  const QString pattern = writeFrames(dir, name, int(frames.size()), [&](int i) { return frames[i]; });
  const QString video = dir.filePath(name + QStringLiteral(".mp4"));
  runFfmpeg({"-framerate", QString::number(fps), "-i", pattern, "-c:v", "libx264", "-crf", "12", "-pix_fmt", "yuv420p",
             video});
  return video;
}

QString makeCaptionVideo(const QString& folder, const QString& name, int fps, const QStringList& captions,
                         const QString& audioWav) {
  const QDir dir(folder);
  const QString pattern =
      writeFrames(dir, name, int(captions.size()), [&](int i) { return renderCaptionFrame(captions[i]); });
  QStringList arguments{"-framerate", QString::number(fps), "-i", pattern};
  // The sound is a second input, so it must be added before the output options; ffmpeg applies
  // options to the next file named, and the video path therefore comes last.
  if (!audioWav.isEmpty()) arguments << "-i" << audioWav << "-c:a" << "copy";
  arguments << "-c:v" << "libx264" << "-crf" << "12" << "-pix_fmt" << "yuv420p";
  const QString video = dir.filePath(name + (audioWav.isEmpty() ? QStringLiteral(".mp4") : QStringLiteral(".mkv")));
  runFfmpeg(arguments << video);
  return video;
}

}  // namespace vorlane::test
