/*
 * Turns the service's manifest into checked model entries and fetches one model at a time into the
 * model folder. A download streams into a partial file, with a digest file beside it that says
 * which content the partial belongs to and, when the server gave one, a validator for resuming.
 * Only when the whole partial matches the manifest's SHA-256 is it renamed to its final name and
 * recorded as installed. An interrupted transfer leaves these files for the next call to continue
 * from, while a wrong size or digest removes them.
 */
#include "stores/remote/model_store_client.h"

#include "core/replace_file_atomically.h"
#include "core/updater_version.h"
#include "platform/digest/sha256.h"
#include "service/account_client.h"
#include "service/http_client_session.h"
#include "service/streaming_get.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>

namespace vorlane {

using nlohmann::json;
using RemoteModel = ModelStore::RemoteModel;
using StoreError = ModelStore::StoreError;

namespace {

// The pointer refers into the given object and is valid only as long as that object lives. A value
// that is not an object finds nothing, so it reads as a missing key.
const json* member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

QString stringMember(const json& entry, const char* key) {
  const json* value = member(entry, key);
  if (value == nullptr || !value->is_string()) throw StoreError::badResponse();
  return QString::fromStdString(value->get<std::string>());
}

std::int64_t integerMember(const json& entry, const char* key) {
  const json* value = member(entry, key);
  if (value == nullptr || !value->is_number_integer()) throw StoreError::badResponse();
  // The JSON library keeps non-negative parsed integers as unsigned, so they may exceed the signed
  // range: 9223372036854775808 is refused, 9223372036854775807 passes.
  if (value->is_number_unsigned()) {
    const auto n = value->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw StoreError::badResponse();
    return static_cast<std::int64_t>(n);
  }
  return value->get<std::int64_t>();
}

// The result is dropped because the file is often not there at all.
void removeQuietly(const QString& path) { QFile::remove(path); }

// No value means the file could not be opened, which callers treat as nothing to resume from.
std::optional<QString> readTrimmedText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(file.readAll()).trimmed();
}

// The digest and validator files only speed up a resumed download: a
// failed write leaves the old file and is not the download's failure.
void writeAtomically(const QString& path, const QByteArray& bytes) {
  try {
    writeFileAtomically(path, bytes, kStoreTemporaryPrefix);
  } catch (const FileWriteError&) {
  }
}

}  // namespace

RemoteModel ModelStoreClient::parseManifestEntry(const json& entry) {
  if (!entry.is_object()) throw StoreError::badResponse();
  RemoteModel model;
  model.name = stringMember(entry, "name");
  // The name becomes a file name in the model folder.
  if (model.name.isEmpty() || model.name.contains(u'/') || model.name.contains(QChar(0))) {
    throw StoreError::badResponse();
  }
  model.revision = integerMember(entry, "revision");
  const QUrl url(stringMember(entry, "downloadURL"), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) throw StoreError::badResponse();
  model.downloadURL = url;
  // Lower case is needed because the computed digest is lower-case hex and both it and the digest
  // file are compared exactly.
  model.sha256 = stringMember(entry, "sha256").toLower();
  const json* size = member(entry, "sizeBytes");
  if (size == nullptr || !size->is_number()) throw StoreError::badResponse();
  // A size written as a decimal is accepted and cut to whole bytes, so 1024.9 becomes 1024. The
  // bound of 9.2e18 lies just inside the 64-bit range, which keeps the cast defined.
  if (size->is_number_float()) {
    const double d = std::trunc(size->get<double>());
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) throw StoreError::badResponse();
    model.sizeBytes = static_cast<std::int64_t>(d);
  } else {
    model.sizeBytes = integerMember(entry, "sizeBytes");
  }
  // These last two keys are optional: when absent or of another type, the field keeps its default
  // instead of failing the entry.
  if (const json* kind = member(entry, "kind"); kind != nullptr && kind->is_string()) {
    model.kind = QString::fromStdString(kind->get<std::string>());
  }
  if (const json* required = member(entry, "required"); required != nullptr && required->is_boolean()) {
    model.required = required->get<bool>();
  }
  return model;
}

std::vector<RemoteModel> ModelStoreClient::fetchManifest() {
  const json reply = AccountClient::postJSON(QStringLiteral("/v1/app/models"),
                                             {{"platform", "macos"},
                                              {"build", Updater::currentBuild()},
                                              {"version", Updater::currentVersion().toStdString()}});
  const json* models = member(reply, "models");
  if (models == nullptr || !models->is_array()) throw StoreError::badResponse();
  std::vector<RemoteModel> manifest;
  // One malformed entry throws and rejects the whole manifest, so callers never work with a
  // shortened list.
  for (const json& entry : *models) manifest.push_back(parseManifestEntry(entry));
  return manifest;
}

QString ModelStoreClient::sha256(const QString& fileAt) {
  QFile file(fileAt);
  if (!file.open(QIODevice::ReadOnly)) throw FileError(file.errorString());
  Sha256Hasher hasher;
  // Reading in blocks keeps memory use flat however large the model is: a 10 MiB file is hashed as
  // 4, 4 and 2 MiB.
  while (true) {
    const QByteArray block = file.read(hashReadSize);
    if (block.isEmpty()) break;  // the end, or a read failure: the digest of what was read
    hasher.addData(block);
  }
  return QString::fromLatin1(hasher.result().toHex());
}

void ModelStoreClient::download(const RemoteModel& model, const Progress& progress,
                                const std::shared_ptr<CancellationToken>& cancellation) {
  download(model, progress, cancellation, DownloadOptions{});
}

void ModelStoreClient::download(const RemoteModel& model, const Progress& progress,
                                const std::shared_ptr<CancellationToken>& cancellation,
                                const DownloadOptions& options) {
  const QString folder = options.locations.directory;
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("无法创建文件夹 %1").arg(folder));
  const QString base = folder + u'/' + model.name;
  const QString partial = base + QStringLiteral(".bin.part");
  const QString digestFile = partial + QStringLiteral(".sha");
  const QString validatorFile = digestFile + QStringLiteral(".etag");
  const QString modelFile = base + QStringLiteral(".bin");
  const auto removeSideFiles = [&] {
    removeQuietly(partial);
    removeQuietly(digestFile);
    removeQuietly(validatorFile);
  };

  // Where to continue: only a partial file of this very digest, shorter
  // than the whole.
  qint64 offset = 0;
  {
    const std::optional<QString> digest = readTrimmedText(digestFile);
    const QFileInfo info(partial);
    // A partial that already has the full size is dropped too, since a range starting at its end
    // would have no bytes left to ask for. With a size of 3000000 and a matching partial of
    // 1048576 bytes, the request continues at byte 1048576.
    if (digest && *digest == model.sha256 && info.exists() && info.isFile() && info.size() < model.sizeBytes) {
      offset = info.size();
    } else {
      removeQuietly(partial);
      removeQuietly(digestFile);
    }
  }

  QNetworkRequest request(model.downloadURL);
  // The option counts in 64-bit milliseconds but Qt takes an int, hence the cap. The timeout
  // concerns a stalled transfer, not the total duration.
  request.setTransferTimeout(static_cast<int>(std::min<qint64>(options.inactivityTimeout.count(), INT_MAX)));
  // Model files often sit behind a redirect; never from https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  if (offset > 0) {
    request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
    // With If-Range a server whose file has changed answers 200 with the whole file instead of a
    // range that would not fit the bytes on disk.
    const std::optional<QString> validator = readTrimmedText(validatorFile);
    if (validator && !validator->isEmpty()) request.setRawHeader("If-Range", validator->toUtf8());
  }
  if (!options.trustedCertificates.isEmpty()) {
    // Starting from the default configuration keeps the system's authorities; the extra ones are
    // only added.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(options.trustedCertificates);
    request.setSslConfiguration(ssl);
  }

  // Not opened until the response head has been accepted, so an HTTP error leaves the existing
  // partial as it was.
  QFile file(partial);
  QByteArray buffer;
  buffer.reserve(writeBlock);
  // Bytes of the model handed to the file so far, including those of an earlier attempt. The
  // buffer's content is not in it until written.
  qint64 count = 0;

  const auto writeBuffer = [&] {
    if (file.write(buffer) != buffer.size()) {
      // The text is taken before the close, which can clear it.
      const QString why = file.errorString();
      file.close();
      throw FileError(why);
    }
    count += buffer.size();
    buffer.resize(0);  // keeps the block's room for the next one
  };
  StreamingGet::Handlers handlers;
  handlers.head = [&](QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 200 brings the file from its first byte. The old partial must go because the file is
    // opened for appending and the new bytes would land behind the old ones.
    if (status == 200) {
      removeQuietly(partial);
      count = 0;
    } else if (status == 206) {
      count = offset;
    } else {
      throw StoreError::downloadFailed(model.name, QStringLiteral("HTTP ") + QString::number(status));
    }
    // Written before any data arrives, so that a transfer broken off at any later point can be
    // recognised and resumed.
    writeAtomically(digestFile, model.sha256.toUtf8());
    QByteArray validator = reply.rawHeader("ETag");
    if (validator.isEmpty()) validator = reply.rawHeader("Last-Modified");
    if (!validator.isEmpty()) writeAtomically(validatorFile, validator);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) throw FileError(file.errorString());
  };
  handlers.data = [&](QNetworkReply& reply) {
    while (reply.bytesAvailable() > 0) {
      // Read straight into the block (its room is reserved), not through a copy.
      const qsizetype filled = buffer.size();
      // Grown to a full block for the read, then cut back to what really arrived. A failed read
      // returns -1, which counts as no bytes.
      buffer.resize(writeBlock);
      const qint64 got = reply.read(buffer.data() + filled, writeBlock - filled);
      buffer.resize(filled + static_cast<qsizetype>(std::max<qint64>(got, 0)));
      // A file longer than the manifest says can never be the model.
      if (count + buffer.size() > model.sizeBytes) {
        file.close();
        removeSideFiles();
        throw StoreError::checksumMismatch(model.name);
      }
      // A short block stays in the buffer for the next call, so writes, progress reports and this
      // cancellation check happen once per full block.
      if (buffer.size() < writeBlock) continue;
      writeBuffer();
      if (progress) progress(count, model.sizeBytes);
      if (cancellation && cancellation->isCancelled()) {
        // The partial and its digest file stay, so a later call resumes behind the last block
        // written.
        file.close();
        throw CancellationError();
      }
    }
  };
  // At most a couple of blocks wait in memory while the disk catches up.
  if (!StreamingGet::run(request, handlers, cancellation, 2 * writeBlock)) {
    throw StoreError::downloadFailed(model.name, QStringLiteral("无响应"));
  }

  // The tail shorter than a block, which the data handler left in the buffer.
  if (!buffer.isEmpty()) writeBuffer();
  // The hash below reads the file again through its path, so Qt's buffered bytes must have reached
  // it first.
  if (!file.flush()) throw FileError(file.errorString());
  file.close();
  if (progress) progress(count, model.sizeBytes);

  // Hashes the file as a whole, including bytes from earlier attempts, and so also catches one
  // that is too short. Removing the files makes the next attempt start from zero instead of
  // building on bad bytes.
  if (sha256(partial) != model.sha256) {
    removeSideFiles();
    throw StoreError::checksumMismatch(model.name);
  }
  // rename(2) replaces an older copy in one step.
  std::error_code moveError;
  std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(modelFile).toStdString(),
                          moveError);
  if (moveError) throw FileError(QString::fromStdString(moveError.message()));
  // Only after the rename: if the process stops in between, the digest file has no partial beside
  // it and the next download discards it.
  removeQuietly(digestFile);
  removeQuietly(validatorFile);
  // The model is in place; a record that cannot be written leaves it counted
  // as missing and the old record as it was. The download fails with the
  // record's reason, so that the window says what keeps the models from
  // being ready instead of waiting without a word.
  try {
    ModelStore::recordInstalled(model, options.locations);
  } catch (const FileWriteError& e) {
    qWarning().noquote() << QStringLiteral("Vorlane 模型记录保存失败: %1").arg(e.message());
    throw ModelStore::StoreError::recordFailed(model.name, e.message());
  }
}

}  // namespace vorlane
