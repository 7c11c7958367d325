#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

namespace vorlane {

// Small preferences kept across launches, in a JSON file that keeps booleans, numbers, strings,
// string arrays and data apart, so a value stored as one kind never reads as
// another. Values of other kinds (written by a newer version) read as absent
// but stay in the file as they were; a file that cannot be read is set aside
// under a dated name before it is replaced. The file may hold a development
// login session, so it is owner-only (0600). Every change rewrites the file
// atomically; a change that cannot be written stays in force in memory, is
// told to SaveFailures, and is written with the next change. Safe from any
// thread.
class UserDefaults {
 public:
  // The application's defaults, created on first use in the user's
  // configuration folder ("Vorlane/Vorlane.json").
  static UserDefaults& standard();

  explicit UserDefaults(const QString& filePath);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  const QString& filePath() const { return filePath_; }

  // Values kept only in memory, read when nothing is stored under a key.
  void registerDefaults(const QVariantMap& values);

  // The stored (or registered) value, a bool, double, QString, QStringList or
  // QByteArray; invalid when absent.
  QVariant object(const QString& key) const;
  // Each typed read gives a value only when the key holds that kind.
  std::optional<bool> boolValue(const QString& key) const;
  std::optional<double> number(const QString& key) const;
  std::optional<QString> string(const QString& key) const;
  std::optional<QStringList> stringArray(const QString& key) const;
  std::optional<QByteArray> data(const QString& key) const;

  // Stores and writes the file at once. Other kinds of value are refused.
  void set(const QString& key, const QVariant& value);
  void remove(const QString& key);

 private:
  // The stored values: the file's, read again whenever it changed on disk,
  // or those not yet written.
  const QVariantMap& valuesLocked() const;
  void writeLocked(QVariantMap values);
  // A file that is not a JSON object is renamed to a dated name (and said so
  // on standard error) before anything is written over it.
  void setAsideIfUnreadableLocked();

  struct Cache {
    QByteArray identity;  // the file's device, inode, size and time when read
    QVariantMap values;
  };
  QString filePath_;
  mutable std::mutex lock_;
  QVariantMap registered_;
  mutable std::optional<Cache> cached_;
  bool unsaved_ = false;
};

}  // namespace vorlane
