#pragma once

// The recognition models the application uses and where their files are.
// Nothing is kept in memory: every call reads the disk afresh.

#include "core/error.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vorlane {

struct ModelStore {
  // What is remembered of one installed model ("installed.json").
  struct InstalledEntry {
    std::int64_t revision = 0;
    QString sha256;
    friend bool operator==(const InstalledEntry&, const InstalledEntry&) = default;
  };

  // The folders the store looks in. standard() gives the user's data folder
  // and the application's resources; tests pass their own.
  struct Locations {
    QString directory;                         // the model folder
    std::optional<QString> resourceDirectory;  // none when the application has no resources folder
    static Locations standard();
  };

  // GenericDataLocation + "/Vorlane/models". Reading it creates nothing.
  static QString directory();
  // The model folder + "/installed.json".
  static QString installedManifestPath();
  static QString installedManifestPath(const Locations& locations);

  // The file to use for a model: the downloaded copy when "installed.json"
  // records it and its ".bin" file exists, else the resources' copy, else none.
  static std::optional<QString> resolve(const QString& name);
  static std::optional<QString> resolve(const QString& name, const Locations& locations);

  // The installed record; an unreadable or undecodable file (any one entry
  // lacking "revision" or "sha256" or mistyped) reads as empty, and is told
  // once to SaveFailures. Never blocks on a path that is not a regular file.
  static std::map<QString, InstalledEntry> readInstalled(const QString& manifestPath);

  // The models recognition uses, and the two every run needs.
  static const QStringList& productionModelNames();
  static const QStringList& baseModelNames();

  // One entry of the service's model manifest.
  struct RemoteModel {
    QString name;
    std::int64_t revision = 0;
    QString kind = QStringLiteral("whisper");
    bool required = true;
    QUrl downloadURL;  // always https
    QString sha256;    // lower-case hex
    std::int64_t sizeBytes = 0;
    friend bool operator==(const RemoteModel&, const RemoteModel&) = default;
  };

  class StoreError : public Error {
   public:
    // recordFailed: the model is in place, but "installed.json" could not
    // be written; until it is, the model counts as missing.
    enum class Case { checksumMismatch, downloadFailed, manifestMissingRequired, badResponse, recordFailed };
    static StoreError checksumMismatch(const QString& name);
    static StoreError downloadFailed(const QString& name, const QString& detail);
    // detail: the writer's message, naming the record and the reason.
    static StoreError recordFailed(const QString& name, const QString& detail);
    static StoreError manifestMissingRequired(const QStringList& names);
    static StoreError badResponse();
    Case errorCase() const noexcept { return case_; }
    const QString& errorDescription() const noexcept { return message(); }

   private:
    StoreError(Case errorCase, const char* caseName, QString message)
        : Error("ModelStore.StoreError", caseName, std::move(message)), case_(errorCase) {}
    Case case_;
  };

  // Production (or base) names that resolve to nothing, in list order.
  static QStringList missingProductionModels(const Locations& locations = Locations::standard());
  static QStringList missingBaseModels(const Locations& locations = Locations::standard());

  // The manifest entries newer than what is on disk, in input order (a
  // resource copy counts as revision 1).
  static std::vector<RemoteModel> pendingDownloads(const std::vector<RemoteModel>& manifest,
                                                   const Locations& locations = Locations::standard());
  static bool needsDownload(const RemoteModel& model, const std::map<QString, InstalledEntry>& installed,
                            const Locations& locations = Locations::standard());
  // Required entries that resolve to nothing, in input order.
  static std::vector<RemoteModel> missingRequired(const std::vector<RemoteModel>& manifest,
                                                  const Locations& locations = Locations::standard());

  // Records a verified download in "installed.json" (atomically, writers
  // serialised by one process-wide lock). A record that does not decode is
  // set aside first; one that cannot be read is left as it is. A failed
  // write leaves the old record as it was and throws FileWriteError.
  static void recordInstalled(const RemoteModel& model, const Locations& locations = Locations::standard());
};

}  // namespace vorlane
