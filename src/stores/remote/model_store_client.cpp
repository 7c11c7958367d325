#include "stores/remote/model_store_client.h"

#include "core/updater_version.h"
#include "platform/digest/sha256.h"
#include "service/account_client.h"
#include "service/http_client_session.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>

namespace vorlane {

using nlohmann::json;
using RemoteModel = ModelStore::RemoteModel;
using StoreError = ModelStore::StoreError;

namespace {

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
  if (value->is_number_unsigned()) {
    const auto n = value->get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw StoreError::badResponse();
    return static_cast<std::int64_t>(n);
  }
  return value->get<std::int64_t>();
}

void removeQuietly(const QString& path) { QFile::remove(path); }

std::optional<QString> readTrimmedText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(file.readAll()).trimmed();
}

void writeAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return;
  }
  file.commit();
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
  model.sha256 = stringMember(entry, "sha256").toLower();
  const json* size = member(entry, "sizeBytes");
  if (size == nullptr || !size->is_number()) throw StoreError::badResponse();
  if (size->is_number_float()) {
    const double d = std::trunc(size->get<double>());
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) throw StoreError::badResponse();
    model.sizeBytes = static_cast<std::int64_t>(d);
  } else {
    model.sizeBytes = integerMember(entry, "sizeBytes");
  }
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
  for (const json& entry : *models) manifest.push_back(parseManifestEntry(entry));
  return manifest;
}

QString ModelStoreClient::sha256(const QString& fileAt) {
  QFile file(fileAt);
  if (!file.open(QIODevice::ReadOnly)) throw FileError(file.errorString());
  Sha256Hasher hasher;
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
    if (digest && *digest == model.sha256 && info.exists() && info.isFile() && info.size() < model.sizeBytes) {
      offset = info.size();
    } else {
      removeQuietly(partial);
      removeQuietly(digestFile);
    }
  }

  QNetworkRequest request(model.downloadURL);
  request.setTransferTimeout(static_cast<int>(std::min<qint64>(options.inactivityTimeout.count(), INT_MAX)));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (offset > 0) {
    request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
    const std::optional<QString> validator = readTrimmedText(validatorFile);
    if (validator && !validator->isEmpty()) request.setRawHeader("If-Range", validator->toUtf8());
  }
  if (!options.trustedCertificates.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(options.trustedCertificates);
    request.setSslConfiguration(ssl);
  }

  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(request);
  // At most a couple of blocks wait in memory while the disk catches up.
  reply->setReadBufferSize(2 * writeBlock);
  QEventLoop loop;
  QFile file(partial);
  QByteArray buffer;
  buffer.reserve(writeBlock);
  qint64 count = 0;
  bool judged = false;
  std::exception_ptr failure;

  const auto stop = [&](std::exception_ptr why) {
    if (!failure) failure = std::move(why);
    reply->abort();
  };
  const auto judge = [&] {
    if (judged || failure) return;
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) return;  // no head yet
    judged = true;
    const int status = statusAttribute.toInt();
    if (status == 200) {
      removeQuietly(partial);
      count = 0;
    } else if (status == 206) {
      count = offset;
    } else {
      return stop(std::make_exception_ptr(
          StoreError::downloadFailed(model.name, QStringLiteral("HTTP ") + QString::number(status))));
    }
    writeAtomically(digestFile, model.sha256.toUtf8());
    QByteArray validator = reply->rawHeader("ETag");
    if (validator.isEmpty()) validator = reply->rawHeader("Last-Modified");
    if (!validator.isEmpty()) writeAtomically(validatorFile, validator);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
      return stop(std::make_exception_ptr(FileError(file.errorString())));
    }
  };
  const auto writeBuffer = [&]() -> bool {
    if (file.write(buffer) != buffer.size()) {
      const QString why = file.errorString();
      file.close();
      stop(std::make_exception_ptr(FileError(why)));
      return false;
    }
    count += buffer.size();
    buffer.clear();
    return true;
  };
  const auto receive = [&] {
    judge();
    if (failure || !judged) return;
    while (reply->bytesAvailable() > 0) {
      buffer.append(reply->read(writeBlock - buffer.size()));
      // A file longer than the manifest says can never be the model.
      if (count + buffer.size() > model.sizeBytes) {
        file.close();
        removeSideFiles();
        return stop(std::make_exception_ptr(StoreError::checksumMismatch(model.name)));
      }
      if (buffer.size() < writeBlock) continue;
      if (!writeBuffer()) return;
      if (progress) progress(count, model.sizeBytes);
      if (cancellation && cancellation->isCancelled()) {
        file.close();
        return stop(std::make_exception_ptr(CancellationError()));
      }
    }
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, judge);
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, receive);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  std::optional<CancellationToken::Callback> wake;
  if (cancellation) {
    wake.emplace(cancellation->stopToken(), std::function<void()>([reply] {
                   QMetaObject::invokeMethod(reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
                 }));
  }
  if (!reply->isFinished()) loop.exec();
  wake.reset();
  if (!failure && !reply->error()) receive();  // bytes that came with the end

  const QNetworkReply::NetworkError error = reply->error();
  const QString errorText = reply->errorString();
  const bool http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  reply->deleteLater();
  if (failure) std::rethrow_exception(failure);
  if (error != QNetworkReply::NoError) {
    file.close();
    if (error == QNetworkReply::OperationCanceledError && cancellation && cancellation->isCancelled()) {
      throw CancellationError();
    }
    if (!judged && http) judge();
    if (failure) std::rethrow_exception(failure);
    throw TransportError(static_cast<int>(error), errorText);
  }
  if (!judged) judge();
  if (failure) std::rethrow_exception(failure);
  if (!judged) throw StoreError::downloadFailed(model.name, QStringLiteral("无响应"));

  if (!buffer.isEmpty() && !writeBuffer()) std::rethrow_exception(failure);
  if (!file.flush()) throw FileError(file.errorString());
  file.close();
  if (progress) progress(count, model.sizeBytes);

  if (sha256(partial) != model.sha256) {
    removeSideFiles();
    throw StoreError::checksumMismatch(model.name);
  }
  // rename(2) replaces an older copy in one step.
  std::error_code moveError;
  std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(modelFile).toStdString(),
                          moveError);
  if (moveError) throw FileError(QString::fromStdString(moveError.message()));
  removeQuietly(digestFile);
  removeQuietly(validatorFile);
  ModelStore::recordInstalled(model, options.locations);
}

}  // namespace vorlane
