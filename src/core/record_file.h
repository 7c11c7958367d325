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
  // file (a folder, a FIFO, a device, a socket).
  int systemError = 0;

  // Why it could not be read, in the user's words ("没有读取权限", …).
  QString reason() const;
  // What the user can do about it ("请检查文件权限", …); empty unless unreadable.
  QString whatToDo() const;
};

// Reads the record without ever blocking: a path that is not a regular file
// (a FIFO would wait for a writer, a device for its data) is not opened for
// reading; a link to a regular file is read at its target. A read that
// fails part way (EIO) is unreadable, never a shorter file.
RecordFile readRecordFile(const QString& path);

}  // namespace vorlane
