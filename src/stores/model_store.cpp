/*
 * Decides from two folders and the installed.json record which model file to use and what still
 * has to be downloaded. A downloaded copy counts only when the record lists it and its .bin file
 * exists, so until recordInstalled has run resolve passes over a newly placed file. Lookups and
 * download decisions go through readInstalled, which turns a bad record into an empty one.
 * recordInstalled reads the file itself instead, because before writing it must tell a missing
 * record from one that is there but unusable.
 */
#include "stores/model_store.h"

#include "core/record_file.h"
#include "core/replace_file_atomically.h"
#include "core/save_failures.h"
#include "core/set_aside_file.h"
#include "core/application_resources.h"

#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QStandardPaths>

#include <cerrno>
#include <mutex>
#include <new>

#include <nlohmann/json.hpp>

namespace vorlane {

namespace {

const QString kInstalledManifest = QStringLiteral("installed.json");

QString modelFile(const QString& folder, const QString& name) {
  return folder + QLatin1Char('/') + name + QStringLiteral(".bin");
}

// QFileInfo follows symbolic links, so a link to a regular file counts, while a folder or a
// dangling link does not.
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
  // The revision plays no part here: an outdated download is still returned, so recognition can go
  // on with it while a newer one is pending.
  if (installed.count(name) != 0 && isFile(candidate)) return candidate;

  // Also reached when the record could not be used, since it then reads as empty; a model shipped
  // in the resources still resolves.
  if (locations.resourceDirectory) {
    const QString resource = modelFile(*locations.resourceDirectory, name);
    if (isFile(resource)) return resource;
  }
  return std::nullopt;
}

namespace {

// The record's entries; none when any part of it does not decode.
std::optional<std::map<QString, ModelStore::InstalledEntry>> decodeInstalled(const QByteArray& bytes) {
  // With exceptions off, a syntax error or empty input gives a discarded value. That is not an
  // object either, so the next test turns it away together with arrays and plain values.
  const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;

  std::map<QString, ModelStore::InstalledEntry> entries;
  for (const auto& [key, value] : json.items()) {
    if (!value.is_object()) return std::nullopt;
    const auto revision = value.find("revision");
    const auto sha = value.find("sha256");
    if (revision == value.end() || !revision->is_number_integer()) return std::nullopt;
    if (sha == value.end() || !sha->is_string()) return std::nullopt;
    ModelStore::InstalledEntry entry;
    // The parser stores non-negative integers as unsigned, so 3 takes this branch and -3 the
    // other. The bound has to be tested before the cast: 9223372036854775807 is kept, while
    // 9223372036854775808 would turn negative and so rejects the whole record.
    if (revision->is_number_unsigned()) {
      const auto unsignedValue = revision->get<std::uint64_t>();
      if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      entry.revision = static_cast<std::int64_t>(unsignedValue);
    } else {
      entry.revision = revision->get<std::int64_t>();
    }
    entry.sha256 = QString::fromStdString(sha->get<std::string>());
    entries.emplace(QString::fromStdString(key), std::move(entry));
  }
  return entries;
}

const QString kUndecodable = QStringLiteral("内容无法识别");

}  // namespace

std::map<QString, ModelStore::InstalledEntry> ModelStore::readInstalled(const QString& manifestPath) {
  RecordFile found = readRecordFile(manifestPath);
  // No file is the normal state before the first download, so it returns without a report to
  // SaveFailures.
  if (found.status == RecordFile::Status::missing) return {};
  if (found.status == RecordFile::Status::read) {
    try {
      if (auto entries = decodeInstalled(found.bytes)) return *std::move(entries);
    } catch (const std::bad_alloc&) {
      // Running out of memory says nothing about the content. Changing the status makes the report
      // below give the memory error as its reason instead of kUndecodable.
      found = RecordFile::unreadable(ENOMEM);
    }
  }
  // Read as nothing installed, so the models are offered again as to a new
  // user; the user is told why, once.
  SaveFailures::shared().recordNotUsed(SaveFailures::Kind::models, manifestPath,
                                       found.status == RecordFile::Status::read ? kUndecodable : found.reason(),
                                       std::nullopt);
  return {};
}

// The order is kept by missingProductionModels, so it is also the order in which a caller sees the
// missing names.
const QStringList& ModelStore::productionModelNames() {
  static const QStringList names = {QStringLiteral("ggml-silero-v5.1.2"), QStringLiteral("ggml-small-q5_1"),
                                    QStringLiteral("ggml-large-v3-turbo-q5_0"), QStringLiteral("ggml-large-v3-q5_0"),
                                    QStringLiteral("sensevoice-small-int8")};
  return names;
}

// Both names also stand in productionModelNames, so a missing base model turns up in both missing
// lists.
const QStringList& ModelStore::baseModelNames() {
  static const QStringList names = {QStringLiteral("ggml-silero-v5.1.2"), QStringLiteral("ggml-small-q5_1")};
  return names;
}

ModelStore::StoreError ModelStore::StoreError::checksumMismatch(const QString& name) {
  return StoreError(Case::checksumMismatch, "checksumMismatch",
                    QStringLiteral("模型 ") + name + QStringLiteral(" 校验失败，已删除并将重新下载"));
}

ModelStore::StoreError ModelStore::StoreError::downloadFailed(const QString& name, const QString& detail) {
  return StoreError(Case::downloadFailed, "downloadFailed", QStringLiteral("模型 ") + name + QStringLiteral(" 下载失败：") + detail);
}

ModelStore::StoreError ModelStore::StoreError::recordFailed(const QString& name, const QString& detail) {
  return StoreError(Case::recordFailed, "recordFailed",
                    QStringLiteral("模型 ") + name + QStringLiteral(" 已下载，但未能记入模型记录：") + detail +
                        QStringLiteral("。请检查磁盘空间和文件夹权限后重试"));
}

ModelStore::StoreError ModelStore::StoreError::manifestMissingRequired(const QStringList& names) {
  return StoreError(Case::manifestMissingRequired, "manifestMissingRequired",
                    QStringLiteral("模型服务缺少必备引擎：") + names.join(QStringLiteral("、")));
}

ModelStore::StoreError ModelStore::StoreError::badResponse() {
  return StoreError(Case::badResponse, "badResponse", QStringLiteral("模型清单响应格式异常"));
}

namespace {
// Each resolve call reads the record again, so checking the five production names reads
// installed.json five times. An outdated copy still resolves and is not listed.
QStringList unresolved(const QStringList& names, const ModelStore::Locations& locations) {
  QStringList missing;
  for (const QString& name : names) {
    if (!ModelStore::resolve(name, locations)) missing.append(name);
  }
  return missing;
}
}  // namespace

QStringList ModelStore::missingProductionModels(const Locations& locations) {
  return unresolved(productionModelNames(), locations);
}

QStringList ModelStore::missingBaseModels(const Locations& locations) { return unresolved(baseModelNames(), locations); }

// Takes the record as an argument so that pendingDownloads can read it once for the whole
// manifest. A recorded download is judged first and decides alone; the resources' copy matters
// only without one.
bool ModelStore::needsDownload(const RemoteModel& model, const std::map<QString, InstalledEntry>& installed,
                               const Locations& locations) {
  const auto entry = installed.find(model.name);
  if (entry != installed.end() && isFile(modelFile(locations.directory, model.name))) {
    // Only a higher revision counts: recorded 3 against 4 in the manifest is due, 4 against 4 is
    // not, and 4 against 2 does not go back. The checksums are not compared, so a changed file
    // needs a higher revision to be fetched.
    return entry->second.revision < model.revision;
  }
  // A .bin file in the model folder without a record entry also comes here, as if it were absent.
  if (!locations.resourceDirectory) return true;
  // No revision is stored for a resource copy, so the threshold stands in for the comparison:
  // manifest revision 1 is already covered, 2 is due.
  if (isFile(modelFile(*locations.resourceDirectory, model.name))) return model.revision >= 2;
  return true;
}

std::vector<ModelStore::RemoteModel> ModelStore::pendingDownloads(const std::vector<RemoteModel>& manifest,
                                                                  const Locations& locations) {
  const auto installed = readInstalled(installedManifestPath(locations));
  std::vector<RemoteModel> pending;
  for (const RemoteModel& model : manifest) {
    if (needsDownload(model, installed, locations)) pending.push_back(model);
  }
  return pending;
}

// Asks only whether some copy resolves. A required model that is present but outdated is therefore
// left out here, although pendingDownloads lists it.
std::vector<ModelStore::RemoteModel> ModelStore::missingRequired(const std::vector<RemoteModel>& manifest,
                                                                 const Locations& locations) {
  std::vector<RemoteModel> missing;
  for (const RemoteModel& model : manifest) {
    if (model.required && !resolve(model.name, locations)) missing.push_back(model);
  }
  return missing;
}

void ModelStore::recordInstalled(const RemoteModel& model, const Locations& locations) {
  static std::mutex installedLock;
  // The lock spans reading, changing and writing. Were it held for the write alone, two downloads
  // ending together could both start from the same old record, and the later write would drop the
  // other's entry.
  std::lock_guard held(installedLock);
  const QString path = installedManifestPath(locations);
  // The record is built on what is there: a record that cannot be read is
  // never written over, and one that does not decode is first set aside.
  std::map<QString, InstalledEntry> installed;
  const RecordFile found = readRecordFile(path);
  if (found.status == RecordFile::Status::unreadable) {
    throw FileWriteError("unreadableRecord", QStringLiteral("模型记录“%1”无法读取（%2），未覆盖").arg(path, found.reason()),
                         found.systemError);
  }
  if (found.status == RecordFile::Status::read) {
    if (auto entries = decodeInstalled(found.bytes)) {
      installed = *std::move(entries);
    } else if (const std::optional<QString> aside = setAsideUnreadableFile(path)) {
      // From here installed is still empty, so the new record will hold this model alone. Models
      // recorded earlier then count as not downloaded until they are recorded again.
      qWarning().noquote() << QStringLiteral("Vorlane 无法读取的模型记录已另存为: %1").arg(*aside);
    } else {
      throw FileWriteError("unreadableRecord", QStringLiteral("模型记录“%1”无法读取，也无法另存，未覆盖").arg(path));
    }
  }
  // Replaces an earlier entry of the same name, so an update leaves one entry with the new
  // revision.
  installed[model.name] = InstalledEntry{model.revision, model.sha256};
  nlohmann::json record = nlohmann::json::object();
  for (const auto& [name, entry] : installed) {
    // Each inner pair begins with a string, so nlohmann builds an object and not an array. The two
    // keys must stay those decodeInstalled looks for, or the next read rejects the whole record.
    record[name.toStdString()] = {{"revision", entry.revision}, {"sha256", entry.sha256.toStdString()}};
  }
  writeFileAtomically(path, QByteArray::fromStdString(record.dump()), kStoreTemporaryPrefix);
}

}  // namespace vorlane
