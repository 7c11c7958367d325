#include "support/caption_video.h"

#include "support/media_fixtures.h"

#include <QDir>
#include <QFont>
#include <QPainter>

#include <functional>
#include <stdexcept>

namespace vorlane::test {

QImage renderCaptionFrame(const QString& caption, const QString& title) {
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

namespace {

// Writes the frames as numbered PNG files into a folder beside the video; returns ffmpeg's pattern for them.
QString writeFrames(const QDir& dir, const QString& name, int count, const std::function<QImage(int)>& frame) {
  const QString frames = dir.filePath(name + QStringLiteral("-frames"));
  if (!QDir().mkpath(frames)) throw std::runtime_error("cannot create the frame folder");
  for (int i = 0; i < count; ++i) {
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
  if (!audioWav.isEmpty()) arguments << "-i" << audioWav << "-c:a" << "copy";
  arguments << "-c:v" << "libx264" << "-crf" << "12" << "-pix_fmt" << "yuv420p";
  const QString video = dir.filePath(name + (audioWav.isEmpty() ? QStringLiteral(".mp4") : QStringLiteral(".mkv")));
  runFfmpeg(arguments << video);
  return video;
}

}  // namespace vorlane::test
