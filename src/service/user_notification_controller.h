#pragma once

#include "core/cancellation_token.h"
#include "core/clock.h"
#include "core/user_defaults.h"
#include "service/account_session.h"
#include "service/reward_notification_toast.h"
#include "service/user_notification_client.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

// The signed-in account's notifications for the message centre and the
// unread badge. One per process, on the main thread. State belongs to one
// identity (token and user id) and is reset when it changes; one
// synchronisation runs at a time; a polling loop refreshes every 60 s,
// backing off to 600 s after failures, plus jitter. Read marks are queued
// per account in the defaults until the service confirms them.
//
// Every asynchronous step continues on the main thread and checks the
// generation values it captured, so a late result of superseded work is
// never applied. The outside world is reached only through Dependencies.
class UserNotificationController : public QObject {
  Q_OBJECT
  Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)

 public:
  using Session = AccountSession::Stored;

  struct Dependencies {
    // One page of 100 (unread only or all) after cursor.
    std::function<QFuture<UserNotificationPage>(const Session&, bool unreadOnly, const QString& cursor)> fetchPage;
    std::function<QFuture<void>(const Session&, const QStringList& ids)> confirmRead;
    std::function<std::optional<Session>()> currentSession;
    // Makes the stored session carry the account's user id.
    std::function<QFuture<void>(const Session&)> resolveIdentity;
    UserDefaults* defaults = nullptr;
    QString cacheNamespace;
    std::function<bool()> isForeground;
    // Fails with CancellationError once the token is cancelled.
    std::function<QFuture<void>(double seconds, const std::shared_ptr<CancellationToken>&)> sleep;
    std::function<double()> jitter;
    Clock* clock = nullptr;  // read times

    // The service through the notification client, the stored session, the
    // application state, timers and a uniform 0…15 s jitter.
    static Dependencies standard();
  };

  static constexpr const char* syncFailedMessage = "账户通知暂时无法同步，请稍后重试。";
  static constexpr const char* readStateUnsyncedMessage = "已读状态尚未同步，将在恢复连接后重试。";
  static constexpr const char* historyFailedMessage = "账户通知暂时无法加载，请稍后重试。";
  static constexpr double pageInterval = 0.1;  // seconds between unread pages
  static constexpr int pageSize = 100;
  static constexpr int readBatchSize = 100;
  static constexpr int announcedLimit = 1000;  // announced ids kept per account, newest

  // The process-wide controller, created on first use on the main thread.
  static UserNotificationController& shared();

  explicit UserNotificationController(Dependencies dependencies, QObject* parent = nullptr);
  ~UserNotificationController() override;

  // Published state.
  int unreadCount() const { return unreadCount_; }
  const std::vector<AppUserNotification>& items() const { return items_; }
  bool isLoading() const { return isLoading_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  QString errorMessageText() const { return errorMessage_.value_or(QString()); }
  bool hasMore() const { return hasMore_; }
  // The toast of notifications not offered before, until its card clears it.
  const std::optional<RewardNotificationToast>& toast() const { return toast_; }
  void setToast(std::optional<RewardNotificationToast> toast);
  // Ids offered in a toast for this account, oldest first.
  const QStringList& announcedIds() const { return announcedIds_; }
  // The toast's texts for its notifications (newest first, at least one).
  static RewardNotificationToast makeToast(std::vector<AppUserNotification> messages);

  // The signed-in state as the shell last reported it.
  bool loggedIn() const { return loggedIn_; }
  void setLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }

  // Brings the per-account state in line with the stored session.
  void syncAccountIdentity();
  // Starts a synchronisation and ends with it, or asks the running one for
  // one more pass, or does nothing (signed out, in the background).
  QFuture<void> refresh();
  QFuture<void> refreshResettingBackoff();
  // Abandons running synchronisation and history work; polling goes on.
  void cancelLoading();
  // Starts the polling loop unless one runs; returns at once.
  void startPolling();

  // History for the message centre: afresh from the first page, the next
  // older page, or (true) a re-read of the loaded window from the top.
  QFuture<void> reloadHistory();
  QFuture<void> loadMoreHistory();
  QFuture<bool> loadHistory(bool refreshingWindow);
  void finishHistoryOperation(const QUuid& operation);
  const QString& historyCursor() const { return historyCursor_; }

  // Queues the non-empty ids as read for the active account and refreshes.
  QFuture<void> markRead(const QStringList& ids);

  // The stored session the current identity belongs to, if any.
  std::optional<Session> activeSession() const;
  bool isSessionCurrent(const Session& session, const QUuid& generation) const;
  // "vorlane.notifications.<namespace>.<user id>.<suffix>", none without a user id.
  std::optional<QString> storageKey(const QString& suffix) const;

  // The list and count rules, public for the history and sync passes.
  void recordLatest(const std::vector<AppUserNotification>& items, qint64 sequence);
  AppUserNotification displayed(const AppUserNotification& notification) const;
  std::vector<AppUserNotification> merge(const std::vector<AppUserNotification>& existing,
                                         const std::vector<AppUserNotification>& incoming) const;
  // Applies a page's count unless a later request's count is already shown.
  void applyUnreadCount(int count, qint64 sequence);
  // Newest first; equal times by descending id.
  static bool displayOrder(const AppUserNotification& a, const AppUserNotification& b);

  // Inspection for the shell and tests.
  int failureCount() const { return failureCount_; }
  const QSet<QString>& pendingReadIds() const { return pendingReadIds_; }
  const QSet<QString>& confirmedReadIds() const { return confirmedReadIds_; }
  const std::optional<QString>& activeUserId() const { return activeUserId_; }
  bool isPolling() const { return pollingTask_ != nullptr; }
  qint64 countRequestSequence() const { return countRequestSequence_; }
  // The wait before the next poll for a failure count, before jitter.
  static double baseWait(int failureCount);

 Q_SIGNALS:
  void unreadCountChanged();
  void itemsChanged();
  void isLoadingChanged();
  void errorMessageChanged();
  void hasMoreChanged();
  void toastChanged();

 private:
  using Done = std::function<void()>;
  using Failed = std::function<void(std::exception_ptr)>;  // null: success

  // A running piece of work: cancellable, finished once.
  struct Task {
    std::shared_ptr<CancellationToken> token = CancellationToken::create();
    std::shared_ptr<QPromise<bool>> promise;
    QFuture<bool> finished;
    Task();
    void finish(bool result = true);
  };

  bool sessionMatchesIdentity(const std::optional<Session>& session) const;
  void resetIdentity(const std::optional<Session>& session);
  void recomputeIsLoading();
  void setItems(std::vector<AppUserNotification> items);
  void setUnreadCount(int count);
  void setErrorMessage(std::optional<QString> message);
  void setHasMore(bool hasMore);
  void persistPendingReadIds();
  // Offers the unread, loud notifications of the newest page not offered before.
  void announceNew(const std::vector<AppUserNotification>& newest);
  QString readTime() const;
  bool foreground() const;

  void runSyncTask(const QUuid& generation, std::shared_ptr<Task> task, Done done);
  void syncOnce(const QUuid& generation, const std::shared_ptr<Task>& task, Done done);
  void continuePass(const Session& session, const QUuid& generation, const std::shared_ptr<Task>& task, Done done);
  struct HistoryWalk;
  void loadMoreAfterIdentity(const std::shared_ptr<QPromise<void>>& promise);
  bool historyCurrent(const HistoryWalk& walk) const;
  void failHistory(const std::shared_ptr<HistoryWalk>& walk);
  void historyStep(const std::shared_ptr<HistoryWalk>& walk, const QString& cursor);
  void awaitHistoryThenRefreshWindow(const QUuid& generation, const std::shared_ptr<QPromise<bool>>& promise);
  struct Pass;
  bool passCurrent(const Pass& pass) const;
  void walkUnread(const std::shared_ptr<Pass>& pass, const QString& cursor);
  void failWalk(const std::shared_ptr<Pass>& pass);
  void sendMarksQueuedMeanwhile(const std::shared_ptr<Pass>& pass);
  void settleHistory(const std::shared_ptr<Pass>& pass);
  void settle(const std::shared_ptr<Pass>& pass);
  // Re-reads the loaded history window once history was asked for; true
  // when nothing failed.
  QFuture<bool> refreshHistoryWindowIfRequested();
  void flushPendingReads(const Session& session, const QUuid& generation, const std::shared_ptr<Task>& task,
                         Failed done);

  static void runPollingLoop(QPointer<UserNotificationController> self, QUuid generation,
                             std::shared_ptr<Task> loop);
  static void pollingWait(QPointer<UserNotificationController> self, QUuid generation, std::shared_ptr<Task> loop);
  static void finishPolling(QPointer<UserNotificationController> self, const QUuid& generation);

  Dependencies dependencies_;

  int unreadCount_ = 0;
  std::vector<AppUserNotification> items_;
  bool isLoading_ = false;
  std::optional<QString> errorMessage_;
  bool hasMore_ = true;
  std::optional<RewardNotificationToast> toast_;
  QStringList announcedIds_;

  bool loggedIn_ = true;
  std::optional<QString> activeToken_;
  std::optional<QString> activeUserId_;
  QUuid generation_ = QUuid::createUuid();
  QUuid historyGeneration_ = QUuid::createUuid();
  std::shared_ptr<Task> syncTask_;
  bool needsRefresh_ = false;
  std::shared_ptr<Task> historyTask_;
  QUuid historyOperation_ = QUuid::createUuid();
  bool isRefreshingHistoryWindow_ = false;
  std::shared_ptr<Task> pollingTask_;
  std::shared_ptr<Task> pollingSleepTask_;
  QUuid pollingGeneration_ = QUuid::createUuid();
  QUuid pollingSchedule_ = QUuid::createUuid();
  QString historyCursor_;
  bool hasLoadedHistory_ = false;
  bool historyRequested_ = false;
  QHash<QString, AppUserNotification> latestItems_;
  QHash<QString, qint64> itemSequences_;
  QSet<QString> pendingReadIds_;
  QSet<QString> confirmedReadIds_;
  int failureCount_ = 0;
  qint64 countRequestSequence_ = 0;
  qint64 appliedCountSequence_ = 0;
};

}  // namespace vorlane
