/*
 * Reads a whole file into a RecordFile and words its failures for the user. readRecordFile looks
 * at the path, opens it, checks the descriptor again and then reads in chunks; each exit yields
 * missing, read or unreadable with an error number. reason() and whatToDo() later turn that number
 * into text, so the number stored here decides what the user is told.
 */
#include "core/record_file.h"

#include "core/replace_file_atomically.h"

#include <QFile>

#include <cerrno>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

RecordFile unreadable(int error) { return RecordFile::unreadable(error); }

}  // namespace

RecordFile RecordFile::unreadable(int systemError) {
  RecordFile record;
  record.status = Status::unreadable;
  record.systemError = systemError;
  return record;
}

QString RecordFile::reason() const {
  if (status != Status::unreadable) return {};
  switch (systemError) {
    case 0:
      return QStringLiteral("不是普通文件");
    case EFBIG:
      // The shift turns bytes back into megabytes: 256 << 20 is shown as 256.
      return QStringLiteral("文件大于 %1 MB").arg(kRecordFileSizeLimit >> 20);
    default:
      return fileReadErrorReason(systemError);
  }
}

QString RecordFile::whatToDo() const {
  if (status != Status::unreadable) return {};
  switch (systemError) {
    case 0:
      return QStringLiteral("请移走占住这个位置的文件夹或特殊文件");
    case EACCES:
    case EPERM:
      return QStringLiteral("请检查文件权限");
    default:
      return QStringLiteral("请检查磁盘");
  }
}

RecordFile readRecordFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat named {};
  // stat follows links, so a link to a regular file passes the type check below.
  if (::stat(name.constData(), &named) != 0) {
    // A file where a folder of the path should be: no record is there.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return unreadable(errno);
  }
  if (!S_ISREG(named.st_mode)) return unreadable(0);
  // O_NONBLOCK: the name may have become a FIFO since the look; its
  // descriptor is checked again before anything is read.
  int fd = -1;
  do {
    fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  // The file may be removed between stat and open; that counts as missing, not as a failure.
  if (fd < 0) return errno == ENOENT ? RecordFile() : unreadable(errno);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return unreadable(error);
  }
  if (!S_ISREG(opened.st_mode)) {
    ::close(fd);
    return unreadable(0);
  }
  // Checked again while reading: the file may grow meanwhile.
  if (opened.st_size > kRecordFileSizeLimit) {
    ::close(fd);
    return unreadable(EFBIG);
  }
  RecordFile record;
  record.status = RecordFile::Status::read;
  try {
    // Only a hint that spares regrowth; the loop reads to the end of file whatever size fstat
    // gave.
    if (opened.st_size > 0) record.bytes.reserve(qsizetype(opened.st_size));
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      // An empty file ends here at once, with status read and no bytes, which differs from
      // missing.
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        return unreadable(error);
      }
      // Tested before appending, so `bytes` never exceeds the limit; a file of exactly the limit
      // is still accepted.
      if (record.bytes.size() + n > kRecordFileSizeLimit) {
        ::close(fd);
        return unreadable(EFBIG);
      }
      record.bytes.append(buffer, qsizetype(n));
    }
  } catch (const std::bad_alloc&) {
    ::close(fd);
    // The partly filled record is dropped, so a caller never sees a truncated one.
    return unreadable(ENOMEM);
  }
  ::close(fd);
  return record;
}

}  // namespace vorlane
