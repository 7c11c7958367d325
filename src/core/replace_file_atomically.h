#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"
#include "platform/files/file_error_reason.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vorlane {

// A file could not be written, read back, or moved into place. The message
// names the file the user chose (never the hidden temporary) and the reason;
// reason() is that reason alone, in the user's words; systemError() is the
// errno behind it (0 when the failure was not the system's).
class FileWriteError : public Error {
 public:
  FileWriteError(std::string caseName, QString message, int systemError = 0, QString reason = {})
      : Error("FileWriteError", std::move(caseName), std::move(message)),
        systemError_(systemError),
        reason_(std::move(reason)) {}
  int systemError() const noexcept { return systemError_; }
  QString reason() const { return reason_.isEmpty() ? fileErrorReason(systemError_) : reason_; }

 private:
  int systemError_;
  QString reason_;
};

// The prefix of every temporary this writer makes. Exports keep the default;
// a store names its own.
inline constexpr const char* kExportTemporaryPrefix = ".vorl-export-";
inline constexpr const char* kStoreTemporaryPrefix = ".vorl-save-";

// The temporary a write step fills. It was created for this write alone
// (exclusively, never through a link, closed in child processes, mode 0600)
// and is reached only through its descriptor: nothing reopens it by name, so
// a name swapped for a link to another file meanwhile is never written
// through. The writer syncs and closes it after the step.
class TemporaryFile {
 public:
  // The file the user chose: what every message names.
  const QString& destination() const noexcept { return destination_; }
  // Open for reading and writing; for calls on the file itself (fsetxattr).
  // The step never closes it.
  int descriptor() const noexcept { return descriptor_; }

  // Writes the pieces, in order, at the descriptor's offset; every write is
  // checked. Throws FileWriteError.
  void write(const std::vector<std::string_view>& pieces);
  // For writers that seek (a muxer): writes all the bytes at the offset.
  // 0, or the errno of the failure.
  int writeAt(qint64 offset, std::string_view bytes) noexcept;
  // Reads up to `size` bytes at the offset: the count (0 at the end), or
  // minus the errno.
  qint64 readAt(qint64 offset, char* buffer, qint64 size) noexcept;
  // The FileWriteError of a failed write of this file.
  [[noreturn]] void failWrite(int systemError) const;

 private:
  friend struct TemporaryFileAccess;
  TemporaryFile(int descriptor, QString destination, QString name)
      : descriptor_(descriptor), destination_(std::move(destination)), name_(std::move(name)) {}
  int descriptor_;
  QString destination_;
  QString name_;
};

// Writes the destination through a hidden temporary sibling
// prefix + "<UUID>.<extension>" and renames it over the destination only
// when the write step returned and the data is on disk.
//
// A destination that is a symbolic link (or a chain of them) is written at
// the link's final target, whose folder holds the temporary; the link stays.
// A destination that exists but is not a regular file, or that this user
// may not write (a read-only or another user's file), is not replaced: the
// save fails with the reason.
//
// The temporary is created exclusively in the target's folder and locked
// (flock) for as long as it exists under that name. After the step the
// writer gives it the destination's permissions and group (or, when new,
// 0666 less the umask), fsyncs and closes it (both checked) and renames it,
// but only while its name still refers to the file written; the folder is
// synced after the rename. Before that, the folder's temporaries of this
// writer (prefix + UUID + extension) that no process holds locked (left by a
// killed writer) are removed. A failing step, a cancel (before or after the
// step, or while the file is synced) or any failed check removes the
// temporary file and leaves the destination as it was; the step's error is
// passed on. With
// FolderSync::byCaller the folder is not synced here: a caller that puts
// several files in one folder syncs it once after the last (syncFolder).
enum class FolderSync { afterRename, byCaller };
void replaceFileAtomically(const QString& destination, const std::function<void(TemporaryFile& file)>& write,
                           const std::shared_ptr<CancellationToken>& cancel = nullptr,
                           const char* temporaryPrefix = kExportTemporaryPrefix,
                           FolderSync folderSync = FolderSync::afterRename);

// The file a save of `path` writes: the path itself, or, when it is a
// symbolic link, the end of its chain of links (which may not exist yet).
// Throws FileWriteError when the chain cannot be followed (it never ends, a
// folder on the way cannot be read).
QString saveTarget(const QString& path);

// Whether a save of `destination` could replace what stands there, as
// replaceFileAtomically decides it before writing (links followed): returns
// when nothing is there or a file this user may replace; else throws the
// FileWriteError that save would fail with (a folder, a FIFO or a device, a
// read-only or another user's file). Lets a caller refuse at once what it
// would otherwise offer to replace.
void checkReplaceable(const QString& destination);

// Syncs a folder's entries to disk: the renames made in it are durable after it.
void syncFolder(const QString& folder);

// replaceFileAtomically writing the pieces: the destination holds exactly
// them, or stays as it was and FileWriteError is thrown.
void writeFileAtomically(const QString& destination, const std::vector<std::string_view>& pieces,
                         const char* temporaryPrefix);
void writeFileAtomically(const QString& destination, const QByteArray& bytes, const char* temporaryPrefix);

// Removes the folder's temporaries of this writer with the prefix (the names
// it makes: prefix + UUID, then "." and an extension or nothing) that no
// process holds locked. Errors are ignored: a temporary that cannot be
// removed now is tried again by the next writer.
void removeStaleTemporaries(const QString& folder, const char* temporaryPrefix);

// Test seam: told each step of a replacement before it is made, with the
// temporary's descriptor and name: "created" (after its creation, before the
// write step), "write" (each write of the step), "fsync", "close", "rename".
// An answer other than 0 is an errno the step then fails with.
struct WriterStep {
  std::string_view name;
  int descriptor;
  QString temporaryPath;
};
void setWriterStepHookForTesting(std::function<int(const WriterStep&)> hook);

}  // namespace vorlane
