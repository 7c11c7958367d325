#pragma once

#include <QByteArray>
#include <QString>

namespace vorlane {

// What reading one of the stores' records (the settings, a workspace, a
// glossary, the installed models) found at its path.
struct RecordFile {
  enum class Status {
    missing,     // nothing there (a link to nothing, a file where a folder of the
                 // path should be): nothing to keep
    read,        // a regular file, read whole
    unreadable,  // something is there that could not be read: never written over
  };
  Status status = Status::missing;
  QByteArray bytes;  // read only
  // unreadable only: the system's error, 0 when the path is not a regular
  // file (a folder, a FIFO, a device, a socket), EFBIG when it is larger
  // than kRecordFileSizeLimit.
  int systemError = 0;

  // Why it could not be read, in the user's words ("没有读取权限", …).
  QString reason() const;

  // What could not be read for this system error: also what a record read
  // whole but too large to decode in the memory there is (ENOMEM) counts as,
  // so it is kept as it is rather than set aside as damaged.
  static RecordFile unreadable(int systemError);
  // What the user can do about it ("请检查文件权限", …); empty unless unreadable.
  QString whatToDo() const;
};

// The largest record read. No record of Vorlane comes near it: the largest,
// a workspace of ten open tasks of three-hour recordings with every list
// kept (lines, drafts, words, the recognition checkpoint), holds some tens
// of megabytes. A larger file is not a record of ours (or is damaged) and is
// never read into memory: it is unreadable, and kept.
inline constexpr qint64 kRecordFileSizeLimit = qint64(256) << 20;

// Reads the record without ever blocking: a path that is not a regular file
// (a FIFO would wait for a writer, a device for its data) is not opened for
// reading; a link to a regular file is read at its target. A read that
// fails part way (EIO) is unreadable, never a shorter file, and so is one
// larger than kRecordFileSizeLimit (EFBIG) or one that memory cannot hold
// (ENOMEM).
RecordFile readRecordFile(const QString& path);

}  // namespace vorlane
