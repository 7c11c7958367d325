#pragma once

// The recognition models the application uses and where their files are.
// Nothing is kept in memory: every call reads the disk afresh.

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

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
  // lacking "revision" or "sha256" or mistyped) reads as empty.
  static std::map<QString, InstalledEntry> readInstalled(const QString& manifestPath);
};

}  // namespace vorlane
