/*
 * Classifies a path by looking up its extension in two fixed sets; the file itself is never
 * opened.
 */
#include "snapshot/file_kinds.h"

namespace vorlane {

// Lookups use a lower-cased extension, so an entry added with a capital letter would never match.
const QSet<QString>& FileKinds::mediaExtensions() {
  static const QSet<QString> set = {
      QStringLiteral("m4a"),  QStringLiteral("wav"),  QStringLiteral("mp3"),  QStringLiteral("aac"),
      QStringLiteral("flac"), QStringLiteral("aif"),  QStringLiteral("aiff"), QStringLiteral("caf"),
      QStringLiteral("ogg"),  QStringLiteral("opus"), QStringLiteral("mov"),  QStringLiteral("mp4"),
      QStringLiteral("m4v"),  QStringLiteral("mkv"),  QStringLiteral("avi"),  QStringLiteral("webm"),
      QStringLiteral("mpeg"), QStringLiteral("mpg"),  QStringLiteral("ts"),   QStringLiteral("wmv"),
  };
  return set;
}

const QSet<QString>& FileKinds::subtitleExtensions() {
  static const QSet<QString> set = {QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("webvtt")};
  return set;
}

QString FileKinds::extension(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot before the last slash belongs to a folder: "/a.b/clip" has no extension, while
  // "/a/Clip.MP4" gives "mp4". A name ending in a dot gives an empty one too.
  if (dot < 0 || dot < slash) return {};
  return path.mid(dot + 1).toLower();
}

bool FileKinds::isMedia(const QString& path) { return mediaExtensions().contains(extension(path)); }
bool FileKinds::isSubtitle(const QString& path) { return subtitleExtensions().contains(extension(path)); }

}  // namespace vorlane
