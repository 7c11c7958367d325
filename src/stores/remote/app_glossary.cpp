/*
 * Keeps a published copy of the glossary store's entries and runs its synchronisation with the
 * service. Edits, account changes and syncNow all lead to scheduleSync, which cancels the previous
 * attempt's token and sets the timer; the timer calls performSync, which runs the store's exchange
 * on a worker. The outcome comes back as an optional error text, after which the entries are
 * copied afresh and announced. The worker shares the store and the token, but does not touch the
 * published copy or the error text.
 */
#include "stores/remote/app_glossary.h"

#include "stores/remote/error_text.h"

#include "core/notification_center.h"
#include "core/when_finished.h"
#include "service/account_client.h"
#include "service/account_session.h"

#include <QFuture>
#include <QTimer>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <atomic>

namespace vorlane {
namespace {

// Starting again replaces the task and restarts the countdown: with a delay of 2 s, starts at 0 s
// and 1.5 s give one run at 3.5 s.
class QtSyncTimer final : public GlossarySyncTimer {
 public:
  QtSyncTimer() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // The task may start another; take it first.
      std::function<void()> task = std::move(task_);
      // A moved-from std::function has an unspecified value, so it is emptied explicitly.
      task_ = nullptr;
      if (task) task();
    });
  }
  void start(std::chrono::milliseconds delay, std::function<void()> task) override {
    task_ = std::move(task);
    timer_.start(delay);
  }
  void stop() override {
    timer_.stop();
    task_ = nullptr;
  }

 private:
  QTimer timer_;
  std::function<void()> task_;
};

// What the user is shown for a failed synchronisation.
QString describe(const std::exception& e) {
  if (dynamic_cast<const CancellationError*>(&e) != nullptr) return QStringLiteral("操作已取消");
  return userFacingText(e);
}

}  // namespace

const QString AppGlossary::glossaryChanged = QStringLiteral("vorl.glossaryChanged");

namespace {
// Set only by shared(), so endSharedSync can find the instance without creating one.
std::atomic<AppGlossary*> sharedGlossary{nullptr};
}  // namespace

AppGlossary& AppGlossary::shared() {
  // Never destroyed: the process ends with it.
  static AppGlossary* const instance = [] {
    auto* made = new AppGlossary();
    sharedGlossary = made;
    return made;
  }();
  return *instance;
}

QString AppGlossary::currentAccountKey() {
  const std::optional<AccountSession::Stored> session = AccountSession::current();
  return session ? session->email : QStringLiteral("local");
}

AppGlossary::AppGlossary(std::optional<QString> baseURL, std::unique_ptr<GlossarySyncTimer> timer, QObject* parent)
    : QObject(parent),
      store_(std::make_shared<GlossaryStore>(currentAccountKey(), std::move(baseURL))),
      timer_(timer ? std::move(timer) : std::make_unique<QtSyncTimer>()) {
  // Runs waiting for the store's one slot must not hold the shared pool.
  workers_.setMaxThreadCount(4);
  entries_ = store_->entries();
  observer_ = connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
                      [this](const QString& name, const QVariant&) {
                        if (name != AccountClient::accountChanged) return;
                        // Queued, so the switch runs later from this object's event loop and not
                        // inside the poster's call.
                        QMetaObject::invokeMethod(this, [this] { accountDidChange(); }, Qt::QueuedConnection);
                      });
  scheduleSync(std::chrono::milliseconds(0));
}

// The order matters: the timer stops first so that no new run starts, then the current one is
// cancelled, and the wait without a time limit comes last. Earlier runs were already cancelled by
// scheduleSync.
AppGlossary::~AppGlossary() {
  disconnect(observer_);
  timer_->stop();
  if (syncTask_) syncTask_->cancel();
  workers_.waitForDone();
}

bool AppGlossary::endSharedSync(int ms) {
  AppGlossary* glossary = sharedGlossary;
  if (glossary == nullptr) return true;
  // The timer may still be waiting, but it carries this same token, so performSync returns at once
  // if it fires.
  if (glossary->syncTask_) glossary->syncTask_->cancel();
  return glossary->workers_.waitForDone(ms);
}

QVariantList AppGlossary::entryList() const {
  QVariantList list;
  list.reserve(static_cast<qsizetype>(entries_.size()));
  for (const GlossaryStore::Entry& entry : entries_) {
    list.append(QVariantMap{{QStringLiteral("term"), entry.term},
                            {QStringLiteral("source"), GlossaryStore::toString(entry.source)}});
  }
  return list;
}

void AppGlossary::republish() {
  entries_ = store_->entries();
  Q_EMIT entriesChanged();
  NotificationCenter::shared().post(glossaryChanged);
}

void AppGlossary::setSyncError(const QString& error) {
  // QString treats null and empty as equal, so isNull is compared too: going from null to an empty
  // text still counts as a change.
  if (syncError_ == error && syncError_.isNull() == error.isNull()) return;
  syncError_ = error;
  Q_EMIT syncErrorChanged();
}

void AppGlossary::publishChanges() {
  republish();
  scheduleSync(editDelay);
}

void AppGlossary::syncNow() { scheduleSync(std::chrono::milliseconds(0)); }

void AppGlossary::scheduleSync(std::chrono::milliseconds after) {
  if (!AccountSession::current()) return;
  timer_->stop();
  if (syncTask_) syncTask_->cancel();
  // A fresh token for each attempt, since the old one stays cancelled and would end the new run
  // before it began.
  auto token = CancellationToken::create();
  syncTask_ = token;
  timer_->start(after, [this, token] { performSync(token); });
}

void AppGlossary::clearLearned() {
  QStringList learned;
  for (const GlossaryStore::Entry& entry : entries_) {
    if (entry.source == GlossaryStore::Source::learned) learned.append(entry.term);
  }
  store_->remove(learned);
  publishChanges();
}

void AppGlossary::accountDidChange() {
  store_->switchAccount(currentAccountKey());
  entries_ = store_->entries();
  Q_EMIT entriesChanged();
  // Cleared before the announcement, so a listener does not read the previous account's error.
  setSyncError(QString());
  NotificationCenter::shared().post(glossaryChanged);
  scheduleSync(std::chrono::milliseconds(0));
}

void AppGlossary::performSync(const std::shared_ptr<CancellationToken>& token) {
  if (token->isCancelled()) return;
  // The run is bound to the session it starts with: every exchange carries
  // that token, and the run stops once the stored session or the store's
  // account is another.
  const std::optional<AccountSession::Stored> session = AccountSession::current();
  const std::shared_ptr<GlossaryStore> store = store_;
  auto sync = [store, session, token]() -> std::optional<QString> {
    try {
      // The user may have signed out between scheduling and this start; that ends as an ordinary
      // error text.
      if (!session) throw AccountClient::ClientError::notLoggedIn();
      const QString accessToken = session->accessToken;
      const QString account = session->email;
      store->sync(
          [accessToken, token](const nlohmann::json& body) {
            return AccountClient::syncGlossary(body, accessToken, token);
          },
          token,
          [store, accessToken, account] {
            // Both halves are needed: the token shows a changed session, the account a store that
            // has been switched, which can happen at different moments.
            const std::optional<AccountSession::Stored> now = AccountSession::current();
            return now && now->accessToken == accessToken && store->account() == account;
          });
      return std::nullopt;
    } catch (const std::exception& e) {
      return describe(e);
    }
  };
  const QFuture<std::optional<QString>> synced = runOnPool(workers_, std::move(sync));
  whenFinished(this, synced, [this](const QFuture<std::optional<QString>>& ended) {
    // A future that ended without a value has nothing for result() to return, so nothing is
    // published for it.
    if (ended.resultCount() == 0) return;
    // Success carries no text and becomes a null string, which clears the last error. It is set
    // before republishing, so listeners see entries and error from the same run.
    setSyncError(ended.result().value_or(QString()));
    republish();
    Q_EMIT syncFinished();
  });
}

}  // namespace vorlane
