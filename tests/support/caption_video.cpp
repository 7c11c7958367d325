#include "support/caption_video.h"

#include "support/media_fixtures.h"

#include <QDir>
#include <QFont>
#include <QPainter>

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

QString makeCaptionVideo(const QString& folder, const QString& name, int fps, const QStringList& captions,
                         const QString& audioWav) {
  const QDir dir(folder);
  const QString frames = dir.filePath(name + QStringLiteral("-frames"));
  if (!QDir().mkpath(frames)) throw std::runtime_error("cannot create the frame folder");
  for (int i = 0; i < captions.size(); ++i) {
    const QString path = QDir(frames).filePath(QStringLiteral("%1.png").arg(i, 4, 10, QLatin1Char('0')));
    if (!renderCaptionFrame(captions[i]).save(path)) throw std::runtime_error("cannot write a frame");
  }
  QStringList arguments{"-framerate", QString::number(fps), "-i", QDir(frames).filePath("%04d.png")};
  if (!audioWav.isEmpty()) arguments << "-i" << audioWav << "-c:a" << "copy";
  arguments << "-c:v" << "libx264" << "-crf" << "12" << "-pix_fmt" << "yuv420p";
  const QString video = dir.filePath(name + (audioWav.isEmpty() ? QStringLiteral(".mp4") : QStringLiteral(".mkv")));
  runFfmpeg(arguments << video);
  return video;
}

}  // namespace vorlane::test
