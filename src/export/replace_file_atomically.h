#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace vorlane {

// A file could not be written, read back, or moved into place. The message
// names the path and the system's reason.
class FileWriteError : public Error {
 public:
  FileWriteError(std::string caseName, QString message) : Error("FileWriteError", std::move(caseName), std::move(message)) {}
};

// Writes the destination through a hidden temporary sibling
// ".vorl-export-<UUID>.<extension>", created exclusively (mode 0600) in the
// destination's folder, and renames it over the destination only when the
// write step returned. The file put in place has the permissions and group
// of the file it replaces, or, when new, 0666 less the umask. A failing
// write step, a cancel (before or after the write) or a failed rename removes
// the temporary file and leaves any earlier file at the destination as it
// was; the write step's error is passed on. The rename is synced to disk
// with the folder, unless the caller syncs the folder itself (one sync after
// several files in the same folder: see syncFolder).
void replaceFileAtomically(const QString& destination, const std::function<void(const QString& temporaryPath)>& write,
                           const std::shared_ptr<CancellationToken>& cancel = nullptr, bool syncsFolder = true);

// Syncs a folder's entries to disk: the renames made in it are durable after it.
void syncFolder(const QString& folder);

// A write step for replaceFileAtomically: writes the bytes to the (existing,
// empty) file, syncs them to disk, reads the whole file back and compares.
// A difference throws OutputVerificationError::readBackFailed().
void writeAndVerifyBytes(const QString& path, const QByteArray& bytes);

// Test seam: when set, it is applied to the bytes read back before they are
// compared, so a test can make a verification fail on a real file.
void setReadBackAlterationForTesting(std::function<void(QByteArray&)> alteration);

}  // namespace vorlane
