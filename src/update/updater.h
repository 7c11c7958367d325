#pragma once

// The update offer the service sends, the errors of the self-update, and the one
// request that asks whether a newer build exists.

#include "core/error.h"
#include "core/updater_version.h"
#include "service/http_client_session.h"

#include <QFuture>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {
class CancellationToken;
class UserDefaults;
}

class QFile;

namespace vorlane::Updater {

struct UpdateInfo {
  QString version;
  qint64 build = 0;
  bool mandatory = false;
  QString minimumSystemVersion;
  QUrl downloadURL;
  QString sha256;  // lower-case hexadecimal
  qint64 sizeBytes = 0;
  QString releaseNotes;

  // The same offer, to be installed without choice.
  UpdateInfo requiringUpgrade() const;
  bool operator==(const UpdateInfo&) const = default;
};

// The error of the whole self-update; message() is what the user sees.
class UpdaterError : public Error {
 public:
  enum class Case { downloadFailed, installFailed, badResponse, checksumMismatch, notInApplications };

  static UpdaterError downloadFailed(const QString& detail);
  static UpdaterError installFailed(const QString& detail);
  static UpdaterError badResponse();
  static UpdaterError checksumMismatch();
  static UpdaterError notInApplications();

  Case which() const noexcept { return case_; }
  const QString& errorDescription() const noexcept { return message(); }

 private:
  UpdaterError(Case c, const char* name, QString message);
  Case case_;
};

// The minimum system version an offer carries when the service names none. The
// system version compared on Linux is the C library's, so no minimum means any.
inline constexpr const char* kDefaultMinimumSystemVersion = "0";

// Asks "/v1/app/update-check" whether a build newer than this one exists on the
// channel; none when this build is current. Throws the sender's errors unchanged
// and UpdaterError::badResponse() for a reply that breaks the offer's rules.
std::optional<UpdateInfo> check(const QString& channel, HTTPClientSession& session = HTTPClientSession::shared(),
                                const std::shared_ptr<CancellationToken>& cancellation = nullptr);
// The request body of check().
nlohmann::json checkRequestBody(const QString& channel);

// The offer in a reply object; throws UpdaterError::badResponse().
UpdateInfo parseUpdateInfo(const nlohmann::json& object);

// HTTPS always; plain HTTP only to 127.0.0.1 or localhost, and only in the update
// test mode (VORL_UPDATE_E2E exactly "1", read at each call) of a dev or test build.
bool isAllowedDownloadURL(const QUrl& url);

// The dotted pieces as integers; empty pieces dropped, a piece that is not a
// whole number counts as 0.
std::vector<long long> versionComponents(const QString& version);

// Whether this system is at least the minimum: on Linux, the running C library's
// version (gnu_get_libc_version()).
bool isSystemVersionSupported(const QString& minimum);
// The same against a given current version.
bool isSystemVersionSupported(const QString& minimum, const std::vector<long long>& current);
std::vector<long long> currentSystemVersion();

// Bytes are written, hashed and reported in blocks of this size.
inline constexpr qint64 kDownloadBlockBytes = 1'048'576;

struct DownloadOptions {
  // The folder the download folder is made in; the system temporary folder when empty.
  QString temporaryFolder;
  // A reply that announces or delivers more than this fails, so an endless
  // stream cannot fill the disk.
  qint64 maximumBytes = qint64(2) << 30;
  // Authorities trusted in addition to the system's (tests).
  QList<QSslCertificate> trustedCertificates;
  std::chrono::milliseconds timeout{std::chrono::hours(1)};
};

// A fraction from 0 to 1, on the download's thread.
using DownloadProgress = std::function<void(double)>;

// Streams the offer's archive into a new private folder "vorlane-update-" +
// build + "-" + UUID, hashing while it writes, and returns the path of its
// "update.zip" once the SHA-256 matches the offer. Blocks the calling (worker)
// thread. Throws CancellationError, TransportError, UpdaterError or
// TemporaryFolderError; nothing of a failed download stays on disk.
QString download(const UpdateInfo& info, const DownloadProgress& progress,
                 const std::shared_ptr<CancellationToken>& cancellation, const DownloadOptions& options);
QString download(const UpdateInfo& info, const DownloadProgress& progress,
                 const std::shared_ptr<CancellationToken>& cancellation = nullptr);

// Removes the folder of an archive that download() returned; anything else
// (another name, another place, a folder without the prefix and UUID) is left
// alone. Never fails.
void discardDownloadedArchive(const QString& zipPath, const QString& temporaryFolder = QString());

// Unpacks a verified archive into an existing empty folder: only files, folders
// and symlinks, none of them outside the folder (no "..", no absolute path, no
// write through a symlink, no link leading out), mode bits kept except set-uid
// and set-gid. Throws installFailed("解压失败(" + reason + ")").
void unpackArchive(const QString& zipPath, const QString& intoFolder);

// What the installer acts on; each part is replaceable for tests.
struct InstallEnvironment {
  QString runningBundle;             // runningApplicationBundle() when empty
  UserDefaults* defaults = nullptr;  // UserDefaults::standard() when none
  std::function<bool(const QString& folder)> isWritable;
  // Swaps two paths at once; 0 or the errno (EINVAL: the file system cannot).
  std::function<int(const QString& a, const QString& b)> exchange;
  // Moves a path; 0 or the errno.
  std::function<int(const QString& from, const QString& to)> move;
  std::function<void()> exitProcess;  // ends the process with status 0
  qint64 waitedProcess = 0;           // this process when 0
};

// Unpacks the verified archive beside the running application, swaps the new
// application in at once, keeps the old one as ".vorlane-old-" + build + ".app"
// (its path under the pending-backup key), starts the new build once this
// process has gone, stops the running child processes and ends the process. Throws prepareForExit's error, or
// UpdaterError, leaving the running application untouched.
void installAndRelaunch(const QString& zipPath, const std::function<void()>& prepareForExit,
                        const InstallEnvironment& environment = {});

// The user-defaults key that names the previous build's backup until the next launch removes it.
inline constexpr const char* kPendingUpdateBackupPathKey = "vorl.pendingUpdateBackupPath";

// The running application: the folder above the program's bin/.
QString runningApplicationBundle();

// At launch: deletes the backup the key names when it lies beside the running
// application and is named ".vorlane-old-..." (never through a symlink), and
// any ".vorlane-staging-" folder left there; the key goes in every case.
void cleanupPreviousBackup(UserDefaults& defaults, const QString& runningBundle);
void cleanupPreviousBackup();
// cleanupPreviousBackup() once per process, on a worker thread of low priority; later
// calls return the first call's work.
QFuture<void> cleanupPreviousBackupInBackground();
// Blocks until that work, if it was ever started, has finished: the settings it
// touches must outlive it when the process ends.
void waitForBackgroundCleanup();

}  // namespace vorlane::Updater

namespace vorlane {
// Closes the file, ignoring a failure to close.
void closeQuietly(QFile& file) noexcept;
}  // namespace vorlane
