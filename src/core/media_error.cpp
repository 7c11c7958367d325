/*
 * Builds the two texts of a media failure: the user's message, made by messageFor from the case,
 * file name and explanation, and the longer what() text, which adds the decoder's detail. Without
 * an explanation a plainer message is used.
 */
#include "core/media_error.h"

#include <QFileInfo>

namespace vorlane {

namespace {

const char* caseText(MediaError::Case which) {
  switch (which) {
    case MediaError::Case::openFailed: return "openFailed";
    case MediaError::Case::readFailed: return "readFailed";
    case MediaError::Case::decodeFailed: return "decodeFailed";
  }
  return "openFailed";
}

QString messageFor(MediaError::Case which, const QString& path, const QString& explanation) {
  const QString name = QFileInfo(path).fileName();
  if (!explanation.isEmpty()) {
    switch (which) {
      // Both markers are filled in one call, so a file name containing "%2" stays intact.
      case MediaError::Case::openFailed: return QStringLiteral("无法打开媒体文件“%1”：%2").arg(name, explanation);
      case MediaError::Case::readFailed: return QStringLiteral("读取媒体文件“%1”失败：%2").arg(name, explanation);
      case MediaError::Case::decodeFailed: return QStringLiteral("无法解码媒体文件“%1”：%2").arg(name, explanation);
    }
  }
  switch (which) {
    case MediaError::Case::openFailed: return QStringLiteral("无法打开媒体文件“%1”").arg(name);
    case MediaError::Case::readFailed: return QStringLiteral("读取媒体文件“%1”失败，文件可能已损坏或不完整").arg(name);
    case MediaError::Case::decodeFailed: return QStringLiteral("无法解码媒体文件“%1”").arg(name);
  }
  return {};
}

}  // namespace

MediaError::MediaError(Case which, const QString& path, QString detail, const QString& explanation)
    : Error("MediaError", caseText(which), messageFor(which, path, explanation)),
      case_(which),
      path_(path),
      detail_(std::move(detail)) {
  // The base version is named explicitly because a plain what() would return the still empty
  // what_. The text is kept in a member since what() hands out a pointer into it.
  what_ = Error::what();
  if (!detail_.isEmpty()) what_ += " (" + detail_.toStdString() + ")";
}

}  // namespace vorlane
