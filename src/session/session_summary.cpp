// How a task is summed up in the task lists.

#include "session/project_session.h"

#include <QFileInfo>

#include <charconv>

namespace vorlane {
namespace {

// The shortest decimal text that reads back to the same value, never in
// exponent form, with ".0" for whole numbers.
QString shortestDecimal(double value) {
  // Fixed form can be long, with 309 digits for the largest double, but it always fits in 400
  // characters.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  QString text = QString::fromLatin1(buffer, result.ptr - buffer);
  // Both "nan" and "inf" contain letters tested here, so they get no suffix; 5 becomes "5.0".
  if (!text.contains(u'.') && !text.contains(u'n') && !text.contains(u'i')) text += QStringLiteral(".0");
  return text;
}

}  // namespace

QString ProjectSession::displayTitle() const {
  const QString name = projectName_.trimmed();
  if (!name.isEmpty()) return name;
  if (!mediaURL_) return QStringLiteral("未命名任务");
  // Only the last suffix is removed: "talk.final.mp4" is titled "talk.final".
  return QFileInfo(*mediaURL_).completeBaseName();
}

QString ProjectSession::statusText() const {
  // The trash outranks every stage, so a deleted task shows it even while processing.
  if (deletedAt_) return QStringLiteral("废纸篓");
  switch (stage_) {
    case Stage::modeSelection:
    case Stage::idle: return mediaURL_ ? QStringLiteral("待识别") : QStringLiteral("待导入");
    case Stage::processing: return isPaused_ ? QStringLiteral("已暂停") : QStringLiteral("识别中");
    case Stage::done: break;
  }
  // The order sets the priority for finished tasks: a missing translation comes before an
  // unconfirmed text, and only a confirmed task can show as exported.
  if (subtitleMode_ == SubtitleMode::bilingual && !english_) return QStringLiteral("待翻译");
  if (!chineseConfirmed_) return QStringLiteral("待校对");
  if (!exportedURLs_.isEmpty()) return QStringLiteral("已导出");
  return QStringLiteral("已完成");
}

QString ProjectSession::workspaceSignature() const {
  // Seconds since the epoch, with 0 for a task not in the trash; 1500 milliseconds is written as
  // "1.5" and no deletion as "0.0".
  const double trashed = deletedAt_ ? static_cast<double>(deletedAt_->toMSecsSinceEpoch()) / 1000.0 : 0.0;
  return QStringList{displayTitle(), statusText(), mediaURL_.value_or(QString()), shortestDecimal(trashed),
                     QString::number(items_.size())}
      .join(u'|');
}

}  // namespace vorlane
