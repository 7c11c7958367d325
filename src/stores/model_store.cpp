#include "stores/model_store.h"

#include "core/application_resources.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

namespace vorlane {

namespace {

const QString kInstalledManifest = QStringLiteral("installed.json");

QString modelFile(const QString& folder, const QString& name) {
  return folder + QLatin1Char('/') + name + QStringLiteral(".bin");
}

bool isFile(const QString& path) { return QFileInfo(path).isFile(); }

}  // namespace

ModelStore::Locations ModelStore::Locations::standard() {
  return Locations{ModelStore::directory(), ApplicationResources::resourceDirectory()};
}

QString ModelStore::directory() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorlane/models");
}

QString ModelStore::installedManifestPath() { return installedManifestPath(Locations::standard()); }

QString ModelStore::installedManifestPath(const Locations& locations) {
  return locations.directory + QLatin1Char('/') + kInstalledManifest;
}

std::optional<QString> ModelStore::resolve(const QString& name) { return resolve(name, Locations::standard()); }

std::optional<QString> ModelStore::resolve(const QString& name, const Locations& locations) {
  // A model name is one file name inside the folder, never a path.
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return std::nullopt;

  const QString candidate = modelFile(locations.directory, name);
  const auto installed = readInstalled(installedManifestPath(locations));
  if (installed.count(name) != 0 && isFile(candidate)) return candidate;

  if (locations.resourceDirectory) {
    const QString resource = modelFile(*locations.resourceDirectory, name);
    if (isFile(resource)) return resource;
  }
  return std::nullopt;
}

std::map<QString, ModelStore::InstalledEntry> ModelStore::readInstalled(const QString& manifestPath) {
  QFile file(manifestPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();

  const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return {};

  std::map<QString, InstalledEntry> entries;
  for (const auto& [key, value] : json.items()) {
    if (!value.is_object()) return {};
    const auto revision = value.find("revision");
    const auto sha = value.find("sha256");
    if (revision == value.end() || !revision->is_number_integer()) return {};
    if (sha == value.end() || !sha->is_string()) return {};
    InstalledEntry entry;
    if (revision->is_number_unsigned()) {
      const auto unsignedValue = revision->get<std::uint64_t>();
      if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) return {};
      entry.revision = static_cast<std::int64_t>(unsignedValue);
    } else {
      entry.revision = revision->get<std::int64_t>();
    }
    entry.sha256 = QString::fromStdString(sha->get<std::string>());
    entries.emplace(QString::fromStdString(key), std::move(entry));
  }
  return entries;
}

}  // namespace vorlane
