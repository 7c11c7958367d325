#pragma once

#include "core/cancellation_token.h"
#include "core/save_failures.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {

// One account's glossary: the names and terms recognition should prefer, in
// memory and in "glossary.json" of the account's folder. Every local edit is
// saved at once and also kept as a pending change until the service has
// acknowledged it. A file that does not decode is set aside when it is
// loaded; one that cannot be read (no permission, not a regular file) is
// never written over: each save looks at it again, and once it reads, its
// terms and this run's changes are brought together and saved. All of it is
// told once to SaveFailures, as is every save that fails (per file: it stays
// in memory until a save works). Safe from any thread: one non-recursive
// lock guards everything, and no operation holding it calls another public
// one.
class GlossaryStore {
 public:
  enum class Source { manual, replace, learned };
  static QString toString(Source source);
  static std::optional<Source> sourceFromString(const QString& raw);

  struct Entry {
    QString term;
    Source source = Source::manual;
    const QString& id() const { return term; }
    bool operator==(const Entry&) const = default;
  };

  struct Change {
    QUuid id;
    QString term;
    Source source = Source::manual;
    bool deleted = false;
    bool operator==(const Change&) const = default;
  };

  struct Snapshot {
    std::vector<Entry> entries;  // display order
    std::vector<Change> pending;  // oldest first
    std::optional<QString> cursor;
    bool operator==(const Snapshot&) const = default;
  };

  // The longest accepted term, in characters.
  static constexpr int maxTermLength = 30;
  // The most changes one exchange sends.
  static constexpr int syncBatchSize = 500;

  // GenericDataLocation + "/Vorlane/glossary".
  static QString defaultBaseURL();

  // Loads the account's file; baseURL none means defaultBaseURL().
  explicit GlossaryStore(QString account, std::optional<QString> baseURL = std::nullopt);

  QString account() const;
  const QString& baseURL() const { return baseURL_; }
  // baseURL / SHA-256 hex of the lower-cased key / "glossary.json".
  QString fileURL(const QString& account) const;
  // Changes with every account switch; a synchronisation compares it.
  QUuid accountGeneration() const;

  // Another account's glossary; the same key does nothing. Changes of the
  // outgoing account that could not be saved are tried once more, and kept
  // in memory while that fails: switching back brings them back.
  void switchAccount(const QString& account);
  // Tries again every save that failed (the current account's and those of
  // accounts switched away from); true when nothing is left unsaved.
  bool saveUnsaved();
  bool hasUnsavedChanges() const;

  std::vector<Entry> entries() const;
  // The terms, one per line, no trailing line break.
  QString text() const;
  bool hasPendingChanges() const;
  Snapshot snapshot() const;

  // Free text as candidate terms: split at every line-break character, each
  // piece trimmed, empty and over-long pieces dropped, repetitions dropped.
  static QStringList terms(const QString& text);
  // Adds the terms not yet present; returns how many were added.
  int add(const QString& text, Source source);
  // Removes exactly these terms (no trimming); records one removal each.
  void remove(const QStringList& terms);

  // Takes the request body, returns the reply object; throws as the sender does.
  using Transport = std::function<nlohmann::json(const nlohmann::json& body)>;
  // Answers whether the run may go on; checked before every batch and before
  // every reply is applied (false ends the run with CancellationError).
  using StillCurrent = std::function<bool()>;

  // Sends the pending changes in batches of at most 500 and merges the
  // service's replies; one run at a time, later ones wait in arrival order.
  // Blocks the calling (worker) thread. Throws the transport's errors,
  // ClientError::badResponse for a malformed reply, or CancellationError
  // (cancelled, account switched, no longer current); nothing of a failed
  // exchange is applied.
  void sync(const Transport& transport, const std::shared_ptr<CancellationToken>& cancellation = nullptr,
            const StillCurrent& stillCurrent = {});
  // How many runs wait for the one in flight (tests order runs by it).
  size_t waitingSyncCount() const;

 private:
  void acquireSync();
  void releaseSync();
  // The oldest pending changes (at most 500) and the cursor.
  std::pair<std::vector<Change>, std::optional<QString>> pendingBatch(const QUuid& generation);
  void applySyncResponse(const nlohmann::json& reply, const std::vector<Change>& sent, const QUuid& generation);

  // With the lock held.
  void load();
  // Writes the current account's file; unsaved_ tells whether that failed.
  void save();
  // Writes a snapshot to its file, or tells why it could not. kept: the file
  // there could not be read and is never written over; it is looked at
  // again first, and once it reads, its content joins `snapshot`.
  bool saveTo(const QString& path, Snapshot& snapshot, bool& kept,
              SaveFailures::Changes whose = SaveFailures::Changes::users);
  // The file kept unread, looked at again: true when the path is free (its
  // content, once it reads, joined to `snapshot`); else what the user can do.
  static bool takeBackKept(const QString& path, Snapshot& snapshot, QString& whatToDo);
  void recordChanges(std::vector<Change> changes);

  QString account_;
  const QString baseURL_;
  Snapshot snapshot_;
  mutable std::mutex lock_;
  QUuid accountGeneration_ = QUuid::createUuid();
  // The account's file is there but could not be read (or moved aside):
  // never written over.
  bool fileKept_ = false;
  // The current account's last save failed: memory is ahead of the file.
  bool unsaved_ = false;
  // Whether the user added or removed terms since the file was last written
  // (else what is unsaved came from the service, which keeps it).
  bool usersUnsaved_ = false;
  struct Held {
    Snapshot snapshot;
    bool fileKept = false;
  };
  // Accounts switched away from while their saves failed, by file.
  std::map<QString, Held> held_;

  bool syncInFlight_ = false;
  std::deque<std::uint64_t> syncWaiters_;
  std::uint64_t nextWaiter_ = 0;
  std::optional<std::uint64_t> slotGivenTo_;
  std::condition_variable slotChanged_;
};

// "glossary.json": compact, ids in upper case, "cursor" only when set.
QByteArray encodeSnapshot(const GlossaryStore::Snapshot& snapshot);
void from_json(const nlohmann::json& j, GlossaryStore::Entry& entry);
void from_json(const nlohmann::json& j, GlossaryStore::Change& change);
void from_json(const nlohmann::json& j, GlossaryStore::Snapshot& snapshot);

}  // namespace vorlane
