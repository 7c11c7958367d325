#include "core/user_defaults.h"

#include "core/record_file.h"
#include "core/replace_file_atomically.h"
#include "core/save_failures.h"
#include "core/set_aside_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

Q_LOGGING_CATEGORY(lcDefaults, "vorlane.defaults")

using nlohmann::json;

// Data is the one kind JSON has no form for; it is written as {"data": base64}.
constexpr const char* kDataKey = "data";

// A value of a kind this version does not read (an object, an array of
// non-strings, null, an integer beyond 64 bits), as the file held it: kept so
// that writing another key does not drop a newer version's settings. Reads
// see nothing under its key.
struct KeptJSON {
  std::string text;
  bool operator==(const KeptJSON&) const = default;
};

}  // namespace
}  // namespace vorlane

Q_DECLARE_METATYPE(vorlane::KeptJSON)

namespace vorlane {
namespace {

bool isStorable(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
      return true;
    default:
      return false;
  }
}

std::optional<json> toJSON(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return json(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
      return json(value.toLongLong());
    case QMetaType::Double: {
      const double number = value.toDouble();
      if (!std::isfinite(number)) return std::nullopt;
      return json(number);
    }
    case QMetaType::QString:
      return json(value.toString().toStdString());
    case QMetaType::QStringList: {
      json array = json::array();
      for (const QString& s : value.toStringList()) array.push_back(s.toStdString());
      return array;
    }
    case QMetaType::QByteArray:
      return json{{kDataKey, value.toByteArray().toBase64().toStdString()}};
    default:
      if (value.canConvert<KeptJSON>()) return json::parse(value.value<KeptJSON>().text, nullptr, false);
      return std::nullopt;
  }
}

// The value as this version reads it; none for a kind it does not know.
std::optional<QVariant> readable(const json& value) {
  if (value.is_boolean()) return QVariant(value.get<bool>());
  // Whole numbers stay whole, so they are written back exactly.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
    return QVariant(static_cast<qint64>(value.get<std::uint64_t>()));
  }
  if (value.is_number_integer()) return QVariant(value.get<qint64>());
  if (value.is_number()) return QVariant(value.get<double>());
  if (value.is_string()) return QVariant(QString::fromStdString(value.get<std::string>()));
  if (value.is_array()) {
    QStringList list;
    for (const json& item : value) {
      if (!item.is_string()) return std::nullopt;
      list.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return QVariant(list);
  }
  if (value.is_object() && value.size() == 1 && value.contains(kDataKey) && value[kDataKey].is_string()) {
    const QByteArray encoded = QByteArray::fromStdString(value[kDataKey].get<std::string>());
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return QVariant(*decoded);
  }
  return std::nullopt;
}

QVariant fromJSON(const json& value) {
  if (std::optional<QVariant> v = readable(value)) return *v;
  return QVariant::fromValue(KeptJSON{value.dump()});
}

// The file's settings; none when it is not a JSON object (an empty file is
// no settings yet).
std::optional<QVariantMap> decodeFile(const QByteArray& bytes) {
  QVariantMap map;
  if (bytes.trimmed().isEmpty()) return map;
  const json document = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  for (const auto& [key, value] : document.items()) map.insert(QString::fromStdString(key), fromJSON(value));
  return map;
}

QByteArray encodeFile(const QVariantMap& map) {
  json document = json::object();  // std::map keys: written sorted
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    if (std::optional<json> value = toJSON(*it)) document[it.key().toStdString()] = *value;
  }
  return QByteArray::fromStdString(document.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

// What tells a changed file (another copy of the program may write it, the
// user may mend its permissions): its device, inode, size and times; empty
// when there is none.
QByteArray identityOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':' +
         QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
         QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qint64(st.st_ctim.tv_sec)) + '.' +
         QByteArray::number(qint64(st.st_ctim.tv_nsec)) + ':' + QByteArray::number(quint64(st.st_mode));
}

// The file is created owner-only before it is first written; its atomic
// rewrite keeps the permissions of the file it replaces. An existing file of
// this user loses what others may do with it, never gains a permission;
// anything else there (another user's file, a FIFO) is left as it is.
void makeOwnerOnly(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray name = QFile::encodeName(path);
  int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  if (errno != EEXIST) return;
  fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
    ::fchmod(fd, st.st_mode & 0700);
  ::close(fd);
}

}  // namespace

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                               QStringLiteral("/Vorlane/Vorlane.json"));
  return defaults;
}

UserDefaults::UserDefaults(const QString& filePath) : filePath_(filePath) { makeOwnerOnly(filePath_); }

UserDefaults::~UserDefaults() = default;

void UserDefaults::registerDefaults(const QVariantMap& values) {
  std::lock_guard lock(lock_);
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    if (isStorable(*it)) registered_.insert(it.key(), *it);
  }
}

QVariant UserDefaults::object(const QString& key) const {
  std::lock_guard lock(lock_);
  QVariant value = storedLocked(key);
  if (value.userType() == qMetaTypeId<KeptJSON>()) value = QVariant();
  if (!value.isValid()) value = registered_.value(key);
  if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) value = QVariant(value.toDouble());
  return value;
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() != QMetaType::Bool) return std::nullopt;
  return v.toBool();
}

std::optional<double> UserDefaults::number(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() != QMetaType::Double) return std::nullopt;
  return v.toDouble();
}

std::optional<QString> UserDefaults::string(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

std::optional<QStringList> UserDefaults::stringArray(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() != QMetaType::QStringList) return std::nullopt;
  return v.toStringList();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const {
  const QVariant v = object(key);
  if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
  return v.toByteArray();
}

void UserDefaults::set(const QString& key, const QVariant& value, SaveFailures::Changes whose) {
  if (!isStorable(value) || !toJSON(value)) {
    qCWarning(lcDefaults) << "value of an unsupported kind not stored for" << key;
    return;
  }
  std::lock_guard lock(lock_);
  pending_.insert(key, value);
  usersPending_ = usersPending_ || whose == SaveFailures::Changes::users;
  saveLocked();
}

void UserDefaults::remove(const QString& key, SaveFailures::Changes whose) {
  std::lock_guard lock(lock_);
  pending_.insert(key, std::nullopt);
  usersPending_ = usersPending_ || whose == SaveFailures::Changes::users;
  saveLocked();
}

bool UserDefaults::saveUnsaved() {
  std::lock_guard lock(lock_);
  if (!pending_.isEmpty()) saveLocked();
  return pending_.isEmpty();
}

void UserDefaults::refreshLocked() const {
  const QByteArray stamp = identityOf(filePath_);
  if (cached_ && cached_->identity == stamp) return;
  Cache cache{stamp, {}, false, {}};
  RecordFile found = readRecordFile(filePath_);
  std::optional<QVariantMap> values;
  if (found.status == RecordFile::Status::read) {
    try {
      values = decodeFile(found.bytes);
    } catch (const std::bad_alloc&) {
      found = RecordFile::unreadable(ENOMEM);
    }
  }
  // A file kept unread that reads at last: what was told of it is over.
  if (cached_ && cached_->kept && found.status != RecordFile::Status::unreadable)
    SaveFailures::shared().recordReadAgain(SaveFailures::Kind::settings, filePath_);
  if (found.status == RecordFile::Status::read) {
    if (values) {
      cache.values = *std::move(values);
    } else if (const std::optional<QString> aside = keepUnusableRecord(SaveFailures::Kind::settings, filePath_, found)) {
      qCWarning(lcDefaults).noquote() << QStringLiteral("Vorlane 设置文件无法读取，已另存为: %1").arg(*aside);
      cache.identity = identityOf(filePath_);
    } else {
      qCWarning(lcDefaults).noquote() << QStringLiteral("Vorlane 设置文件无法读取，也无法移开: %1").arg(filePath_);
      cache.kept = true;
      cache.whatToDo = whatToDoWithAnUnmovableRecord();
    }
  } else if (found.status == RecordFile::Status::unreadable) {
    qCWarning(lcDefaults).noquote()
        << QStringLiteral("Vorlane 设置文件无法读取（%1），不会覆盖: %2").arg(found.reason(), filePath_);
    keepUnusableRecord(SaveFailures::Kind::settings, filePath_, found);
    cache.kept = true;
    cache.whatToDo = found.whatToDo();
  }
  cached_ = std::move(cache);
}

QVariant UserDefaults::storedLocked(const QString& key) const {
  // Changes not yet written stay in force over what the file holds.
  if (const auto it = pending_.constFind(key); it != pending_.constEnd()) return it->value_or(QVariant());
  refreshLocked();
  return cached_->values.value(key);
}

void UserDefaults::saveLocked() {
  refreshLocked();
  if (cached_->kept) {
    // Written over, the file would lose every setting it holds.
    qCWarning(lcDefaults).noquote() << "defaults not written: the file there could not be read:" << filePath_;
    SaveFailures::shared().failed(SaveFailures::Kind::settings, filePath_,
                                  QStringLiteral("原有设置文件无法读取，未覆盖（%1）").arg(cached_->whatToDo), {},
                                  changesPending());
    return;
  }
  QVariantMap values = cached_->values;
  for (auto it = pending_.constBegin(); it != pending_.constEnd(); ++it) {
    if (*it) {
      values.insert(it.key(), **it);
    } else {
      values.remove(it.key());
    }
  }
  makeOwnerOnly(filePath_);
  try {
    writeFileAtomically(filePath_, encodeFile(values), kStoreTemporaryPrefix);
  } catch (const FileWriteError& e) {
    qCWarning(lcDefaults).noquote() << "defaults not written:" << e.message();
    SaveFailures::shared().failed(SaveFailures::Kind::settings, filePath_, e.reason(), {}, changesPending());
    return;
  }
  pending_.clear();
  usersPending_ = false;
  cached_.reset();
  SaveFailures::shared().succeeded(SaveFailures::Kind::settings, filePath_);
}

}  // namespace vorlane
