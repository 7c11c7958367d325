/*
 * Fetches an update archive over HTTP into a fresh private folder, returns its path once the
 * SHA-256 matches the offer, and can later remove such a folder. download() builds the request,
 * then StreamingGet::run() drives two handlers that share one block: the first checks status and
 * size, the second fills the block. writeBuffer passes the same bytes to the file and the hasher,
 * so one pass does both. discardDownloadedArchive() recognises a folder by the prefix, UUID and
 * archive name that download() gives it.
 */
#include "update/updater.h"

#include "core/cancellation_token.h"
#include "platform/digest/sha256.h"
#include "platform/process/private_temporary_folder.h"
#include "service/http_client_session.h"
#include "service/streaming_get.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUuid>

#include <algorithm>
#include <climits>

namespace vorlane {

// A write error that shows up only on closing is lost here, so a caller that needs the data must
// check flush() first.
void closeQuietly(QFile& file) noexcept {
  try {
    file.close();
  } catch (...) {
  }
}

namespace Updater {

namespace {

constexpr const char* kFolderPrefix = "vorlane-update-";
constexpr const char* kArchiveName = "update.zip";

// A file-system step of the download failed, with the system's description.
class DownloadFileError : public Error {
 public:
  explicit DownloadFileError(QString text) : Error("Updater.FileError", "fileSystem", std::move(text)) {}
};

// Cleaned so that discardDownloadedArchive() can compare it as text with a folder's parent:
// "/tmp/" and "/tmp" both give "/tmp".
QString temporaryFolderOf(const QString& chosen) {
  return QDir::cleanPath(chosen.isEmpty() ? PrivateTemporaryFolder::systemTemporaryFolder() : chosen);
}

UpdaterError tooLarge() { return UpdaterError::downloadFailed(QStringLiteral("安装包大小超出上限")); }

}  // namespace

QString download(const UpdateInfo& info, const DownloadProgress& progress,
                 const std::shared_ptr<CancellationToken>& cancellation) {
  return download(info, progress, cancellation, DownloadOptions{});
}

QString download(const UpdateInfo& info, const DownloadProgress& progress,
                 const std::shared_ptr<CancellationToken>& cancellation, const DownloadOptions& options) {
  if (CancellationToken::isCancelled(cancellation)) throw CancellationError();
  // Private (0700) and never an existing one: the archive is code this
  // program is about to install.
  PrivateTemporaryFolder folder(temporaryFolderOf(options.temporaryFolder) + u'/' + QLatin1String(kFolderPrefix) +
                                QString::number(info.build) + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces));
  const QString archivePath = folder.filePath(QLatin1String(kArchiveName));

  QNetworkRequest request(info.downloadURL);
  // The option holds 64-bit milliseconds and Qt takes an int, so a huge timeout is capped instead
  // of wrapping; the default hour is 3,600,000.
  request.setTransferTimeout(int(std::min<qint64>(options.timeout.count(), INT_MAX)));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  if (!options.trustedCertificates.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(options.trustedCertificates);
    request.setSslConfiguration(ssl);
  }

  QFile file(archivePath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw DownloadFileError(file.errorString());

  Sha256Hasher hasher;
  QByteArray buffer;
  buffer.reserve(kDownloadBlockBytes);
  qint64 received = 0;
  qint64 total = 0;
  const auto stopIfCancelled = [&] {
    if (CancellationToken::isCancelled(cancellation)) throw CancellationError();
  };
  const auto writeBuffer = [&] {
    if (file.write(buffer) != buffer.size()) throw DownloadFileError(file.errorString());
    hasher.addData(buffer);
    received += buffer.size();
    buffer.resize(0);  // keeps the capacity
  };
  StreamingGet::Handlers handlers;
  handlers.head = [&](QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) throw UpdaterError::downloadFailed(QStringLiteral("HTTP ") + QString::number(status));
    const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > options.maximumBytes) throw tooLarge();
    // Without a Content-Length header the announced value is 0 and the offer's size becomes the
    // total. If that is not positive either, no fraction is reported before the end.
    total = announced >= 1 ? announced : info.sizeBytes;
  };
  handlers.data = [&](QNetworkReply& reply) {
    stopIfCancelled();
    while (reply.bytesAvailable() > 0) {
      // Read straight into the block (its room is reserved), not through a copy.
      const qsizetype filled = buffer.size();
      buffer.resize(kDownloadBlockBytes);
      const qint64 got = reply.read(buffer.data() + filled, kDownloadBlockBytes - filled);
      buffer.resize(filled + static_cast<qsizetype>(std::max<qint64>(got, 0)));
      // received counts written bytes only, so the waiting block is added. Checking before the
      // write keeps bytes beyond the limit off the disk.
      if (received + buffer.size() > options.maximumBytes) throw tooLarge();
      // A part-filled block waits for more data: of 1,500,000 bytes, 1,048,576 are written and
      // 451,424 stay in the buffer.
      if (buffer.size() < kDownloadBlockBytes) continue;
      writeBuffer();
      if (progress && total > 0) progress(std::min(1.0, double(received) / double(total)));
      stopIfCancelled();
    }
  };
  try {
    // At most a couple of blocks wait in memory while the disk catches up.
    if (!StreamingGet::run(request, handlers, cancellation, 2 * kDownloadBlockBytes)) {
      throw UpdaterError::downloadFailed(QStringLiteral("HTTP 0"));  // not an HTTP reply
    }
    stopIfCancelled();
    if (!buffer.isEmpty()) writeBuffer();
    // Pushes out what QFile still holds while a full disk can be reported; closeQuietly() would
    // hide that failure.
    if (!file.flush()) throw DownloadFileError(file.errorString());
  } catch (...) {
    closeQuietly(file);
    throw;
  }
  closeQuietly(file);
  if (progress) progress(1.0);

  // toHex() gives lower-case digits, which is why parseUpdateInfo() lowers the offer's digest.
  if (QString::fromLatin1(hasher.result().toHex()) != info.sha256) {
    QFile::remove(archivePath);
    throw UpdaterError::checksumMismatch();
  }
  if (CancellationToken::isCancelled(cancellation)) throw CancellationError();
  // From here the folder is the caller's to remove; the earlier exits leave it to the guard.
  folder.release();
  return archivePath;
}

void discardDownloadedArchive(const QString& zipPath, const QString& temporaryFolder) {
  const QFileInfo archive(QDir::cleanPath(zipPath));
  if (!archive.isAbsolute() || archive.fileName() != QLatin1String(kArchiveName)) return;
  const QString folder = archive.absolutePath();
  const QFileInfo folderInfo(folder);
  // The folder must lie directly in the temporary folder, so a caller that gave download() its own
  // must pass the same one here.
  if (QFileInfo(folderInfo.absolutePath()).absoluteFilePath() != temporaryFolderOf(temporaryFolder)) return;
  const QString name = folderInfo.fileName();
  // The prefix has 15 characters and a UUID without braces 36, so a name shorter than 51 cannot
  // come from download().
  if (!name.startsWith(QLatin1String(kFolderPrefix)) || name.size() < int(qstrlen(kFolderPrefix)) + 36) return;
  if (QUuid::fromString(QStringView(name).right(36)).isNull()) return;
  // Never through a symlink: the folder must be the one download() made.
  if (folderInfo.isSymLink() || !folderInfo.isDir()) return;
  QDir(folder).removeRecursively();
}

}  // namespace Updater
}  // namespace vorlane
