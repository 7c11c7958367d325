#pragma once

#include "core/save_failures.h"

#include <QByteArray>
#include <QMap>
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
// but stay in the file as they were. A file that does not decode is set
// aside under a dated name when it is read; one that cannot be read at all
// (no permission, not a regular file) is never written over: changes then
// stay in memory and each save is refused and told. Either is told once to
// SaveFailures. The file may hold a development login session, so it is
// owner-only (0600). Every change rewrites the file atomically; a change
// that cannot be written stays in force in memory, is told to SaveFailures,
// and is written with the next change. Safe from any thread.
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
  // `whose`: a choice of the user's, or a note the program keeps by itself
  // (what it has shown, how it placed the window), which a failed save
  // loses without loss to the user.
  void set(const QString& key, const QVariant& value, SaveFailures::Changes whose = SaveFailures::Changes::users);
  void remove(const QString& key, SaveFailures::Changes whose = SaveFailures::Changes::users);

 // Writes the changes not yet written (a save that failed); true when
  // none is left.
  bool saveUnsaved();

 private:
  // Reads the file again when it changed on disk. One that is there but
  // cannot be used is set aside (it did not decode) or kept (it could not be
  // read, or moved), and told once.
  void refreshLocked() const;
  // A stored value: a change not yet written, else the file's.
  QVariant storedLocked(const QString& key) const;
  // The file's values with the changes, written; on failure the changes stay.
  void saveLocked();
  SaveFailures::Changes changesPending() const {
    return usersPending_ ? SaveFailures::Changes::users : SaveFailures::Changes::programs;
  }

  struct Cache {
    QByteArray identity;  // the file's device, inode, size, times and mode when read
    QVariantMap values;
    // A file is there that could not be read or moved: never written over.
    bool kept = false;
    QString whatToDo;  // kept: what the user can do about it
  };
  QString filePath_;
  mutable std::mutex lock_;
  QVariantMap registered_;
  mutable std::optional<Cache> cached_;
  // Changes not yet written; none: removed.
  QMap<QString, std::optional<QVariant>> pending_;
  // Whether a change not yet written is the user's.
  bool usersPending_ = false;
};

}  // namespace vorlane
