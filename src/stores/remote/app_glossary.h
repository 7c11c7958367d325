#pragma once

#include "core/cancellation_token.h"
#include "stores/remote/glossary_store.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

// When AppGlossary's delayed synchronisation starts. One task waits at a
// time; starting another replaces it. Runs on the main thread. (A seam of
// the glossary's own; tests step it.)
class GlossarySyncTimer {
 public:
  virtual ~GlossarySyncTimer() = default;
  virtual void start(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  virtual void stop() = 0;
};

// The application's one glossary, on the main thread: the signed-in
// account's store (or "local"), published for the views, announced with
// "vorl.glossaryChanged" after every change, and synchronised with the
// service two seconds after the last edit, at once after an account change.
// The synchronisation itself runs on a worker thread.
class AppGlossary : public QObject {
  Q_OBJECT
  // Each entry a map with "term" and "source".
  Q_PROPERTY(QVariantList entries READ entryList NOTIFY entriesChanged)
  // Empty when the last synchronisation succeeded.
  Q_PROPERTY(QString syncError READ syncError NOTIFY syncErrorChanged)

 public:
  static const QString glossaryChanged;  // "vorl.glossaryChanged"
  static constexpr std::chrono::milliseconds editDelay{2000};

  // The process-wide instance, made on first use (on the main thread).
  static AppGlossary& shared();

  // baseURL none: GlossaryStore::defaultBaseURL(); timer none: a QTimer.
  explicit AppGlossary(std::optional<QString> baseURL = std::nullopt, std::unique_ptr<GlossarySyncTimer> timer = {},
                       QObject* parent = nullptr);
  ~AppGlossary() override;

  GlossaryStore& store() { return *store_; }
  const std::vector<GlossaryStore::Entry>& entries() const { return entries_; }
  QVariantList entryList() const;
  QString syncError() const { return syncError_; }

  // After a direct change of the store: republish, announce, synchronise in 2 s.
  Q_INVOKABLE void publishChanges();
  // Replaces any waiting or running synchronisation; nothing while signed out.
  void scheduleSync(std::chrono::milliseconds after);
  Q_INVOKABLE void syncNow();
  // Removes every learned term, then publishes (also when there was none).
  Q_INVOKABLE void clearLearned();
  // The store follows the stored session's address ("local" when none).
  void accountDidChange();

  // The account key of the stored session.
  static QString currentAccountKey();

  // Cancels a synchronisation of the shared glossary under way and waits up
  // to `ms` for its job to end (at quit: the job must not outlive the
  // program's static objects). True when none runs; makes no glossary.
  static bool endSharedSync(int ms);

 Q_SIGNALS:
  void entriesChanged();
  void syncErrorChanged();
  // A synchronisation attempt ended (after republishing); for tests and views.
  void syncFinished();

 private:
  void performSync(const std::shared_ptr<CancellationToken>& token);
  void republish();
  void setSyncError(const QString& error);

  std::shared_ptr<GlossaryStore> store_;
  std::vector<GlossaryStore::Entry> entries_;
  QString syncError_;
  std::unique_ptr<GlossarySyncTimer> timer_;
  std::shared_ptr<CancellationToken> syncTask_;
  QMetaObject::Connection observer_;
  QThreadPool workers_;
};

}  // namespace vorlane
