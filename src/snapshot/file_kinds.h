#pragma once

#include <QSet>
#include <QString>

namespace vorlane {

// The file-name extensions by which an imported file counts as media or as a
// subtitle file; anything else goes to the script. Lower case, without the dot.
struct FileKinds {
  // m4a, wav, mp3, aac, flac, aif, aiff, caf, ogg, opus, mov, mp4, m4v, mkv,
  // avi, webm, mpeg, mpg, ts, wmv.
  static const QSet<QString>& mediaExtensions();
  // srt, vtt, webvtt.
  static const QSet<QString>& subtitleExtensions();

  // The lower-cased extension of the path's last component (after its last
  // "."), empty when it has none.
  static QString extension(const QString& path);
  static bool isMedia(const QString& path);
  static bool isSubtitle(const QString& path);
};

}  // namespace vorlane
