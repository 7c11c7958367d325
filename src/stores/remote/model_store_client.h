#pragma once

#include "core/cancellation_token.h"
#include "stores/model_store.h"

#include <QList>
#include <QSslCertificate>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vorlane {

// The parts of the model store that talk to the network: the service's
// manifest and the resumable, verified download of one model. Kept apart
// from ModelStore so the engines, which only resolve files, never link the
// networking code.
struct ModelStoreClient {
  // One manifest entry; StoreError::badResponse when malformed (a name that
  // is empty or holds "/" or NUL, a URL that is not https, a missing key).
  static ModelStore::RemoteModel parseManifestEntry(const nlohmann::json& entry);
  // "/v1/app/models" through the service sender, unsigned.
  static std::vector<ModelStore::RemoteModel> fetchManifest();

  // Bytes so far (from the start of the file) and the manifest's size; on
  // the download's thread.
  using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

  struct DownloadOptions {
    ModelStore::Locations locations = ModelStore::Locations::standard();
    // Authorities trusted in addition to the system's (tests).
    QList<QSslCertificate> trustedCertificates;
    std::chrono::milliseconds inactivityTimeout{std::chrono::hours(1)};
  };

  static constexpr qint64 writeBlock = 1'048'576;
  static constexpr qint64 hashReadSize = 4'194'304;

  // Downloads the model into the model folder, continuing a partial file of
  // the same digest with "Range"/"If-Range", verifies the SHA-256, moves it
  // into place and records it. Blocks the calling (worker) thread. Throws
  // StoreError (recordFailed when the model is in place but its record
  // could not be written), TransportError, CancellationError (files kept for
  // a later continuation) or FileError.
  static void download(const ModelStore::RemoteModel& model, const Progress& progress,
                       const std::shared_ptr<CancellationToken>& cancellation, const DownloadOptions& options);
  static void download(const ModelStore::RemoteModel& model, const Progress& progress,
                       const std::shared_ptr<CancellationToken>& cancellation = nullptr);

  // Lower-case hex SHA-256 of a file, read 4 MiB at a time; throws FileError
  // when it cannot be opened.
  static QString sha256(const QString& fileAt);

  // A file-system step of the download failed (case "fileSystem"), with the
  // system's description.
  class FileError : public Error {
   public:
    explicit FileError(QString text) : Error("ModelStoreClient.FileError", "fileSystem", std::move(text)) {}
  };
};

}  // namespace vorlane
