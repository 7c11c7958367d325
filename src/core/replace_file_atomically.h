#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace vorlane {

// A file could not be written, read back, or moved into place. The message
// names the path and the system's reason; systemError() is the errno behind
// it (0 when the failure was not the system's).
class FileWriteError : public Error {
 public:
  FileWriteError(std::string caseName, QString message, int systemError = 0)
      : Error("FileWriteError", std::move(caseName), std::move(message)), systemError_(systemError) {}
  int systemError() const noexcept { return systemError_; }

 private:
  int systemError_;
};

// The system's reason for a failed file operation, in the user's words
// ("磁盘已满", "没有写入权限", …).
QString fileErrorReason(int systemError);

// The prefix of every temporary this writer makes. Exports keep the default;
// a store names its own.
inline constexpr const char* kExportTemporaryPrefix = ".vorl-export-";
inline constexpr const char* kStoreTemporaryPrefix = ".vorl-save-";

// Writes the destination through a hidden temporary sibling
// prefix + "<UUID>.<extension>", created exclusively (mode 0600) in the
// destination's folder and locked (flock) for as long as it exists under
// that name, and renames it over the destination only when the write step
// returned; the folder is synced after the rename. Before that, the folder's
// temporaries of the same prefix that no process holds locked (left by a
// killed writer) are removed. The file put in place has the permissions and
// group of the file it replaces, or, when new, 0666 less the umask. A failing
// write step, a cancel (before or after the write) or a failed rename removes
// the temporary file and leaves any earlier file at the destination as it
// was; the write step's error is passed on. With FolderSync::byCaller the
// folder is not synced here: a caller that puts several files in one folder
// syncs it once after the last (syncFolder).
enum class FolderSync { afterRename, byCaller };
void replaceFileAtomically(const QString& destination, const std::function<void(const QString& temporaryPath)>& write,
                           const std::shared_ptr<CancellationToken>& cancel = nullptr,
                           const char* temporaryPrefix = kExportTemporaryPrefix,
                           FolderSync folderSync = FolderSync::afterRename);

// Syncs a folder's entries to disk: the renames made in it are durable after it.
void syncFolder(const QString& folder);

// A write step: writes the pieces, in order, to the (existing) file at path,
// replacing what it held, then flushes them to disk. Every write, the fsync
// and the close are checked; a failure throws FileWriteError.
void writeBytesDurably(const QString& path, const std::vector<std::string_view>& pieces);

// replaceFileAtomically with writeBytesDurably: the destination holds exactly
// the pieces, or stays as it was and FileWriteError is thrown.
void writeFileAtomically(const QString& destination, const std::vector<std::string_view>& pieces,
                         const char* temporaryPrefix);
void writeFileAtomically(const QString& destination, const QByteArray& bytes, const char* temporaryPrefix);

// Removes the folder's files named prefix + "*" that no process holds
// locked. Errors are ignored: a temporary that cannot be removed now is
// tried again by the next writer.
void removeStaleTemporaries(const QString& folder, const char* temporaryPrefix);

}  // namespace vorlane
