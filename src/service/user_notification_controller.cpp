/*
 * Keeps a signed-in account's notifications, unread count and reward toast in step with the
 * service, and publishes them through Qt signals. A refresh runs one pass at a time: it sends
 * queued read marks, walks the unread pages, re-reads the history window if history was ever asked
 * for, then settles the error and backoff state. History paging runs as a separate task, and a
 * polling loop triggers a refresh between waits. The steps are chained callbacks that share the
 * members without locks, so they rely on running on the controller's thread. Generation ids are
 * replaced whenever the account changes or loading is cancelled, and a callback that resumes with
 * an old id gives up without touching the state.
 */
#include "service/user_notification_controller.h"

#include "core/iso8601.h"
#include "core/when_finished.h"
#include "service/account_client.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

// Runs k with the ended future on the context's thread, a turn later, and
// not at all once the context is gone. A cancelled wait that did not fail
// goes no further, as a continuation would.
template <class T, class K>
void whenDone(QObject* context, QFuture<T> future, K k) {
  whenFinished(context, future, [k = std::move(k)](QFuture<T> done) mutable {
    // A future that ended with an exception also reports itself as cancelled. waitForFinished
    // tells the two apart: it rethrows a stored exception, which lets k run, and returns normally
    // for a plain cancel.
    if (done.isCanceled()) {
      try {
        done.waitForFinished();
        return;
      } catch (...) {
      }
    }
    k(done);
  });
}

// The failure of a finished future, or null.
template <class T>
std::exception_ptr failureOf(QFuture<T>& future) {
  try {
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>) (void)future.result();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

std::exception_ptr cancellation() { return std::make_exception_ptr(CancellationError()); }

// Code points of the NFC form: the order ids and texts are compared in.
std::u32string orderKey(const QString& text) {
  // Comparing QStrings directly goes by UTF-16 units, which puts a surrogate pair such as U+1F600
  // (D83D DE00) before U+FF01. As code points the order is the numeric one, and NFC makes composed
  // and decomposed spellings equal.
  const QList<uint> points = text.normalized(QString::NormalizationForm_C).toUcs4();
  return std::u32string(points.begin(), points.end());
}

QFuture<void> finishedFuture() { return QtFuture::makeReadyFuture(); }

}  // namespace

// The promise is started at once, so that finished can be handed out and awaited before the work
// has begun.
UserNotificationController::Task::Task() : promise(std::make_shared<QPromise<bool>>()) {
  promise->start();
  finished = promise->future();
}

// The first result wins and later calls do nothing. Cancelling the token does not complete the
// future, so the code that runs the task has to reach this call on each of its exits, or waiters
// would hang.
void UserNotificationController::Task::finish(bool result) {
  if (finished.isFinished()) return;
  promise->addResult(result);
  promise->finish();
}

UserNotificationController::Dependencies UserNotificationController::Dependencies::standard() {
  Dependencies d;
  // The arguments are captured by value because the request outlives this call.
  d.fetchPage = [](const Session& session, bool unreadOnly, const QString& cursor) {
    return runOnPool([session, unreadOnly, cursor] {
      return UserNotificationClient::fetch(pageSize, cursor, unreadOnly, session);
    });
  };
  d.confirmRead = [](const Session& session, const QStringList& ids) {
    return runOnPool([session, ids] { UserNotificationClient::markRead(ids, session); });
  };
  d.currentSession = [] { return AccountSession::current(); };
  // The service offers no identity request: a session learns its user id at
  // sign-in, and one without stays quietly idle.
  d.resolveIdentity = [](const Session&) { return finishedFuture(); };
  d.defaults = &UserDefaults::standard();
  d.cacheNamespace = AccountClient::baseURL();
  d.isForeground = [] {
    // qGuiApp is a plain cast: a core-only application would pass as one.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return true;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
  };
  // The future ends normally when the time is up and with CancellationError when the token is
  // cancelled. Since that is a failure and not a plain cancel, whenDone still runs its
  // continuation, which the polling loop needs in order to be woken early.
  d.sleep = [](double seconds, const std::shared_ptr<CancellationToken>& token) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    auto complete = [promise, timer](bool cancelled) {
      // The timeout and a queued cancel can both arrive. Whichever comes second finds the promise
      // finished and leaves it alone.
      if (promise->future().isFinished()) return;
      if (cancelled) promise->setException(cancellation());
      promise->finish();
      timer->deleteLater();
    };
    QObject::connect(timer, &QTimer::timeout, timer, [complete] { complete(false); });
    // Kept alive by the timer's connection; a cancel hops to the timer's thread.
    auto onCancel = std::make_shared<CancellationToken::Callback>(
        CancellationToken::stopToken(token), std::function<void()>([timer, complete] {
          QMetaObject::invokeMethod(timer, handOff::marked([complete] { complete(true); }), Qt::QueuedConnection);
        }));
    QObject::connect(timer, &QObject::destroyed, [onCancel] {});
    // Seconds become whole milliseconds: 1.5 gives 1500, and a negative wait becomes 0, which
    // fires on the next turn of the event loop.
    timer->start(static_cast<int>(std::llround(std::max(0.0, seconds) * 1000)));
    return future;
  };
  // bounded excludes its upper end, so the tiny excess brings 15.0 itself into the range.
  // pollingWait clamps what goes beyond it.
  d.jitter = [] { return QRandomGenerator::global()->bounded(15.0 + 1e-9); };
  d.clock = &Clock::system();
  return d;
}

// Created on the first call and never deleted, so its destructor does not run at exit. The object
// belongs to the thread that makes that first call.
UserNotificationController& UserNotificationController::shared() {
  static UserNotificationController* instance = new UserNotificationController(Dependencies::standard());
  return *instance;
}

// Null defaults and clock fall back to the system ones, and isForeground and jitter may be left
// empty because their users check them. The remaining functions are called unchecked and must be
// supplied.
UserNotificationController::UserNotificationController(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)) {
  if (dependencies_.defaults == nullptr) dependencies_.defaults = &UserDefaults::standard();
  if (dependencies_.clock == nullptr) dependencies_.clock = &Clock::system();
}

UserNotificationController::~UserNotificationController() {
  for (const auto& task : {syncTask_, historyTask_, pollingTask_, pollingSleepTask_}) {
    // This only signals the tokens. Continuations bound to this object no longer run once it is
    // gone.
    if (task) task->token->cancel();
  }
}

// Published state

void UserNotificationController::recomputeIsLoading() {
  // Derived from the two task pointers, so it has to be called after each change to either of
  // them.
  const bool loading = syncTask_ != nullptr || historyTask_ != nullptr;
  if (loading == isLoading_) return;
  isLoading_ = loading;
  Q_EMIT isLoadingChanged();
}

// Emits even when the new list equals the old one, unlike the setters below, which stay quiet when
// nothing changes.
void UserNotificationController::setItems(std::vector<AppUserNotification> items) {
  items_ = std::move(items);
  Q_EMIT itemsChanged();
}

void UserNotificationController::setUnreadCount(int count) {
  if (count == unreadCount_) return;
  unreadCount_ = count;
  Q_EMIT unreadCountChanged();
}

void UserNotificationController::setErrorMessage(std::optional<QString> message) {
  if (message == errorMessage_) return;
  errorMessage_ = std::move(message);
  Q_EMIT errorMessageChanged();
}

void UserNotificationController::setHasMore(bool hasMore) {
  if (hasMore == hasMore_) return;
  hasMore_ = hasMore;
  Q_EMIT hasMoreChanged();
}

bool UserNotificationController::foreground() const {
  // Without an isForeground function the controller counts as being in the foreground.
  return !dependencies_.isForeground || dependencies_.isForeground();
}

QString UserNotificationController::readTime() const { return iso8601::format(dependencies_.clock->now()); }

// Identity

bool UserNotificationController::sessionMatchesIdentity(const std::optional<Session>& session) const {
  // A missing session becomes a null token, so being signed out matches an identity that was
  // already cleared and causes no second reset.
  const std::optional<QString> token = session ? std::optional<QString>(session->accessToken) : std::nullopt;
  if (activeToken_ != token) return false;
  // User ids are compared only when both are known. A session that learns its id later, under the
  // same token, is therefore still the same identity and keeps its state.
  if (session && session->userId && activeUserId_ && *session->userId != *activeUserId_) return false;
  return true;
}

// Drops what belongs to the previous account. The new generations come first, so that replies
// still on their way fail their checks and cannot write into the new account's state.
void UserNotificationController::resetIdentity(const std::optional<Session>& session) {
  generation_ = QUuid::createUuid();
  historyGeneration_ = QUuid::createUuid();
  for (std::shared_ptr<Task>* task : {&syncTask_, &historyTask_}) {
    if (*task) (*task)->token->cancel();
    task->reset();
  }
  isRefreshingHistoryWindow_ = false;
  needsRefresh_ = false;
  activeToken_ = session ? std::optional<QString>(session->accessToken) : std::nullopt;
  activeUserId_.reset();
  if (!items_.empty()) setItems({});
  setUnreadCount(0);
  setErrorMessage(std::nullopt);
  historyCursor_.clear();
  hasLoadedHistory_ = false;
  setHasMore(true);
  latestItems_.clear();
  itemSequences_.clear();
  // Only the copies in memory go. The stored lists stay under the former user's key and are read
  // back when that user is active again.
  pendingReadIds_.clear();
  confirmedReadIds_.clear();
  announcedIds_.clear();
  setToast(std::nullopt);
  failureCount_ = 0;
  appliedCountSequence_ = 0;
  // A new schedule id together with the cancelled sleep makes the polling loop begin a new wait.
  // Cancelling the sleep alone would end the loop, as pollingWait shows.
  pollingSchedule_ = QUuid::createUuid();
  if (pollingSleepTask_) pollingSleepTask_->token->cancel();
  recomputeIsLoading();
}

// Brings the adopted identity in line with the stored session. The public entry points that load
// or mark call it first, because the checks after it compare against activeToken_ and
// activeUserId_.
void UserNotificationController::syncAccountIdentity() {
  const std::optional<Session> session = loggedIn_ ? dependencies_.currentSession() : std::nullopt;
  if (!sessionMatchesIdentity(session)) resetIdentity(session);
  // Runs once per identity, when the user id first becomes known. Before that there is no storage
  // key to read the saved lists from.
  if (!activeUserId_ && session && session->userId && !session->userId->isEmpty()) {
    activeUserId_ = session->userId;
    if (const std::optional<QString> key = storageKey(QStringLiteral("pending-read"))) {
      const QStringList stored = dependencies_.defaults->stringArray(*key).value_or(QStringList());
      for (const QString& id : stored) pendingReadIds_.insert(id);
    }
    if (const std::optional<QString> key = storageKey(QStringLiteral("announced"))) {
      announcedIds_ = dependencies_.defaults->stringArray(*key).value_or(QStringList());
    }
  }
}

// The session only if it has a user id and agrees with the adopted identity. If the stored session
// has changed since the last syncAccountIdentity, the result is null until that runs again.
std::optional<UserNotificationController::Session> UserNotificationController::activeSession() const {
  if (!loggedIn_) return std::nullopt;
  const std::optional<Session> session = dependencies_.currentSession();
  if (!session || !session->userId || session->userId->isEmpty()) return std::nullopt;
  if (activeToken_ != session->accessToken || activeUserId_ != session->userId) return std::nullopt;
  return session;
}

// Compares three things: the generation, the session stored now, and the adopted identity. The
// stored session is read anew because it can change while a request is under way, before the
// generation has been replaced.
bool UserNotificationController::isSessionCurrent(const Session& session, const QUuid& generation) const {
  if (generation != generation_ || !loggedIn_) return false;
  const std::optional<Session> stored = dependencies_.currentSession();
  if (!stored || stored->accessToken != session.accessToken || stored->userId != session.userId) return false;
  return activeToken_ == session.accessToken && activeUserId_ == session.userId;
}

// The key holds the namespace and the user id, for example
// vorlane.notifications.NAMESPACE.USER.announced, so accounts and servers do not share read state.
// It is null while the user id is unknown, and callers then skip storage.
std::optional<QString> UserNotificationController::storageKey(const QString& suffix) const {
  if (!activeUserId_) return std::nullopt;
  return QStringLiteral("vorlane.notifications.") + dependencies_.cacheNamespace + QLatin1Char('.') + *activeUserId_ +
         QLatin1Char('.') + suffix;
}

void UserNotificationController::persistPendingReadIds() {
  const std::optional<QString> key = storageKey(QStringLiteral("pending-read"));
  if (!key) return;
  dependencies_.defaults->set(*key, QStringList(pendingReadIds_.begin(), pendingReadIds_.end()));
}

// The toast

void UserNotificationController::setToast(std::optional<RewardNotificationToast> toast) {
  if (toast == toast_) return;
  toast_ = std::move(toast);
  Q_EMIT toastChanged();
}

// Expects the messages newest first, since the front one supplies the text. One message shows its
// own title and content, with stock wording where these are blank; three messages show the number
// 3 and the newest title. An empty list gives a toast with an id and nothing else.
RewardNotificationToast UserNotificationController::makeToast(std::vector<AppUserNotification> messages) {
  RewardNotificationToast toast;
  toast.id = QUuid::createUuid();
  if (messages.empty()) return toast;
  const int count = static_cast<int>(messages.size());
  const AppUserNotification& newest = messages.front();
  if (count == 1) {
    toast.title = newest.title.trimmed().isEmpty() ? QStringLiteral("你有 1 条新通知") : newest.title;
    toast.content = newest.content.trimmed().isEmpty() ? QStringLiteral("打开消息中心查看详情。") : newest.content;
  } else {
    toast.title = QStringLiteral("你有 %1 条新通知").arg(count);
    toast.content = newest.title.trimmed().isEmpty()
                        ? QStringLiteral("打开消息中心查看全部 %1 条通知。").arg(count)
                        : QStringLiteral("最新一条：%1。打开消息中心查看全部 %2 条。").arg(newest.title).arg(count);
  }
  toast.messages = std::move(messages);
  return toast;
}

void UserNotificationController::announceNew(const std::vector<AppUserNotification>& newest) {
  // The list keeps the order of announcement for trimming, while this set serves the lookups.
  const QSet<QString> announced(announcedIds_.begin(), announcedIds_.end());
  std::vector<AppUserNotification> fresh;
  for (const AppUserNotification& n : newest) {
    const AppUserNotification shown = displayed(n);
    // The displayed version is tested, not the incoming one, so a message already known to be read
    // stays quiet even if this reply still calls it unread. Ids waiting to be sent as read count
    // as read here too.
    if (shown.readAt || shown.silent || announced.contains(shown.id) || pendingReadIds_.contains(shown.id)) continue;
    if (std::any_of(fresh.begin(), fresh.end(), [&](const auto& f) { return f.id == shown.id; })) continue;
    fresh.push_back(shown);
  }
  if (fresh.empty()) return;
  std::sort(fresh.begin(), fresh.end(), displayOrder);
  for (auto n = fresh.rbegin(); n != fresh.rend(); ++n) announcedIds_.append(n->id);  // oldest first
  // Trims from the front, where the oldest announcements are. With a limit of 100, a list of 103
  // ids would lose its first 3.
  if (announcedIds_.size() > announcedLimit) announcedIds_.remove(0, announcedIds_.size() - announcedLimit);
  if (const std::optional<QString> key = storageKey(QStringLiteral("announced"))) {
    dependencies_.defaults->set(*key, announcedIds_, SaveFailures::Changes::programs);
  }
  // A toast still waiting to be seen joins the new one.
  std::vector<AppUserNotification> messages = fresh;
  if (toast_) {
    for (const AppUserNotification& old : toast_->messages) {
      // A message that is in both lists is taken from fresh, so it appears once in the joined
      // toast.
      if (std::none_of(fresh.begin(), fresh.end(), [&](const auto& f) { return f.id == old.id; })) {
        messages.push_back(old);
      }
    }
    std::sort(messages.begin(), messages.end(), displayOrder);
  }
  setToast(makeToast(std::move(messages)));
}

// Synchronisation

QFuture<void> UserNotificationController::refresh() {
  syncAccountIdentity();
  if (!loggedIn_ || !foreground() || !dependencies_.currentSession()) return finishedFuture();
  if (syncTask_) {
    // The request is only noted, and the caller gets a finished future at once. However many calls
    // arrive during a pass, they share one further pass, started by runSyncTask.
    needsRefresh_ = true;
    return finishedFuture();
  }
  const QUuid g = generation_;
  auto task = std::make_shared<Task>();
  // Set before the work is queued, so a second refresh in the same turn finds a task here and does
  // not start another.
  syncTask_ = task;
  recomputeIsLoading();
  QMetaObject::invokeMethod(
      this, [this, g, task] { runSyncTask(g, task, [task] { task->finish(); }); }, Qt::QueuedConnection);
  QPointer<UserNotificationController> self(this);
  return whenFinishedThen(this, task->finished, [self, g](bool) {
    // With another generation, syncTask_ may already hold a newer task, which must not be cleared
    // from here.
    if (!self || self->generation_ != g) return;
    self->syncTask_.reset();
    self->recomputeIsLoading();
  });
}

// Repeats passes until one ends without a new request, then calls done. A task cancelled before it
// starts still calls done, so its future completes.
void UserNotificationController::runSyncTask(const QUuid& g, std::shared_ptr<Task> task, Done done) {
  if (generation_ != g || task->token->isCancelled()) return done();
  // Cleared before the pass, not after it, because a refresh asked for during the pass sets it
  // again and would otherwise be lost.
  needsRefresh_ = false;
  syncOnce(g, task, [this, g, task, done] {
    if (needsRefresh_ && generation_ == g && loggedIn_ && foreground() && !task->token->isCancelled()) {
      runSyncTask(g, task, done);
    } else {
      done();
    }
  });
}

// One pass from the start. A session that is missing or differs from the adopted token ends it
// through done, without an error or a failure count.
void UserNotificationController::syncOnce(const QUuid& g, const std::shared_ptr<Task>& task, Done done) {
  const std::optional<Session> s = dependencies_.currentSession();
  if (!s) return done();
  if (activeToken_ != s->accessToken) return done();
  const auto fromIdentity = [this, g, task, done] {
    const std::optional<Session> a = activeSession();
    if (!a || !isSessionCurrent(*a, g)) return done();
    continuePass(*a, g, task, done);
  };
  // A session that already has a user id skips the resolving step. With the standard dependencies
  // that step adds no id, so activeSession stays null and the pass ends quietly.
  if (s->userId) return fromIdentity();
  whenDone(this, dependencies_.resolveIdentity(*s), [this, g, task, done, s, fromIdentity](QFuture<void> result) {
    if (failureOf(result)) {
      // The failure counts only if the account is the same and nobody cancelled the task;
      // otherwise the message would appear under the wrong account.
      if (generation_ == g && activeToken_ == s->accessToken && !task->token->isCancelled()) {
        ++failureCount_;
        setErrorMessage(QString::fromUtf8(syncFailedMessage));
      }
      return done();
    }
    if (generation_ != g) return done();
    const std::optional<Session> now = dependencies_.currentSession();
    if (!now || now->accessToken != s->accessToken || task->token->isCancelled()) return done();
    // Adopts an id that has just been resolved, together with its stored lists, before
    // fromIdentity looks for an active session.
    syncAccountIdentity();
    fromIdentity();
  });
}

// The rest of a pass: queued marks, the unread walk, marks queued meanwhile,
// the history window, then the settling. Every resumption re-checks that
// the pass is still current before it changes anything.
struct UserNotificationController::Pass {
  Session session;
  QUuid generation;
  std::shared_ptr<Task> task;
  Done done;
  // Set when the first flush fails. The pass still reads the pages, but sends no marks a second
  // time and settles as unsynced.
  bool flushFailed = false;
  bool readStateUnsynced = false;
  bool historyApplied = true;
  QSet<QString> requestedCursors{};
};

// Leaves the foreground out on purpose of the callers: they add that test where a new request
// would follow, while a reply that has already arrived is still applied in the background.
bool UserNotificationController::passCurrent(const Pass& pass) const {
  return isSessionCurrent(pass.session, pass.generation) && !pass.task->token->isCancelled();
}

void UserNotificationController::continuePass(const Session& session, const QUuid& g, const std::shared_ptr<Task>& task,
                                              Done done) {
  auto pass = std::make_shared<Pass>(Pass{session, g, task, std::move(done)});
  // A failed flush does not stop the pass: fresh notifications are still worth reading, and the
  // ids remain queued for a later one.
  flushPendingReads(session, g, task, [this, pass](std::exception_ptr failure) {
    pass->flushFailed = failure != nullptr;
    if (!passCurrent(*pass) || !foreground()) return pass->done();
    walkUnread(pass, QString());
  });
}

// Ends the pass before history and settling. The failure lengthens the polling wait, unless the
// pass was cancelled or belongs to an earlier account.
void UserNotificationController::failWalk(const std::shared_ptr<Pass>& pass) {
  if (generation_ == pass->generation && activeToken_ == pass->session.accessToken &&
      !pass->task->token->isCancelled()) {
    ++failureCount_;
    setErrorMessage(QString::fromUtf8(syncFailedMessage));
  }
  pass->done();
}

void UserNotificationController::walkUnread(const std::shared_ptr<Pass>& pass, const QString& cursor) {
  // A cursor seen twice would walk in circles.
  if (pass->requestedCursors.contains(cursor)) return failWalk(pass);
  pass->requestedCursors.insert(cursor);
  // Numbered when the request is sent, not when the reply arrives, so that recordLatest and
  // applyUnreadCount can recognise a reply overtaken by a newer one.
  const qint64 sequence = ++countRequestSequence_;
  whenDone(this, dependencies_.fetchPage(pass->session, true, cursor),
           [this, pass, cursor, sequence](QFuture<UserNotificationPage> reply) {
             if (failureOf(reply)) return failWalk(pass);
             if (!passCurrent(*pass)) return pass->done();
             const UserNotificationPage page = reply.result();
             recordLatest(page.items, sequence);
             // The first page gives the unread total and the toast. In a walk of three pages, the
             // second and third only update the known versions of their items.
             if (cursor.isEmpty()) {
               applyUnreadCount(page.unreadCount, sequence);
               announceNew(page.items);
             }
             if (page.nextCursor.isEmpty()) return sendMarksQueuedMeanwhile(pass);
             const QString next = page.nextCursor;
             // Pauses between pages. A cancelled pause comes back as a failure, and failWalk then
             // ends the pass without a message because the token is cancelled.
             whenDone(this, dependencies_.sleep(pageInterval, pass->task->token),
                      [this, pass, next](QFuture<void> paused) {
                        if (failureOf(paused)) return failWalk(pass);
                        if (!passCurrent(*pass) || !foreground()) return pass->done();
                        walkUnread(pass, next);
                      });
           });
}

// Marks made while the unread walk was running are sent here, so that they need not wait for the
// next pass.
void UserNotificationController::sendMarksQueuedMeanwhile(const std::shared_ptr<Pass>& pass) {
  if (pass->flushFailed || pendingReadIds_.isEmpty()) {
    pass->readStateUnsynced = pass->flushFailed || !pendingReadIds_.isEmpty();
    return settleHistory(pass);
  }
  const auto unsynced = [this, pass] {
    if (!passCurrent(*pass)) return pass->done();
    pass->readStateUnsynced = true;
    settleHistory(pass);
  };
  flushPendingReads(pass->session, pass->generation, pass->task, [this, pass, unsynced](std::exception_ptr failure) {
    if (failure) return unsynced();
    // The total read at the start of the walk is older than these marks, so the first unread page
    // is read again for a current one. If that read fails, the marks remain confirmed but the pass
    // settles as unsynced.
    const qint64 sequence = ++countRequestSequence_;
    whenDone(this, dependencies_.fetchPage(pass->session, true, QString()),
             [this, pass, unsynced, sequence](QFuture<UserNotificationPage> reply) {
               if (failureOf(reply)) return unsynced();
               if (!passCurrent(*pass)) return pass->done();
               const UserNotificationPage page = reply.result();
               recordLatest(page.items, sequence);
               applyUnreadCount(page.unreadCount, sequence);
               pass->readStateUnsynced = false;
               settleHistory(pass);
             });
  });
}

void UserNotificationController::settleHistory(const std::shared_ptr<Pass>& pass) {
  if (!passCurrent(*pass) || !foreground()) return pass->done();
  whenDone(this, refreshHistoryWindowIfRequested(), [this, pass](QFuture<bool> applied) {
    // The failure is tested first because result would rethrow it.
    pass->historyApplied = !failureOf(applied) && applied.result();
    settle(pass);
  });
}

// History

QFuture<void> UserNotificationController::reloadHistory() {
  syncAccountIdentity();
  historyRequested_ = true;
  // Replies to the earlier history load now fail historyCurrent. generation_ stays as it is, so a
  // running sync pass is not disturbed.
  historyGeneration_ = QUuid::createUuid();
  if (historyTask_) historyTask_->token->cancel();
  historyTask_.reset();
  isRefreshingHistoryWindow_ = false;
  historyCursor_.clear();
  // Makes the next load replace the list instead of adding to it. The old items stay visible until
  // that page arrives.
  hasLoadedHistory_ = false;
  setHasMore(true);
  recomputeIsLoading();
  return loadMoreHistory();
}

QFuture<void> UserNotificationController::loadMoreHistory() {
  syncAccountIdentity();
  historyRequested_ = true;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  if (!activeSession()) {
    // A first opening waits for the identity to be settled.
    const auto then = [this, promise](auto) {
      syncAccountIdentity();
      loadMoreAfterIdentity(promise);
    };
    if (syncTask_) {
      // Waits on the running task itself, since refresh would return an already finished future
      // while a pass is under way.
      whenDone(this, syncTask_->finished, then);
    } else {
      whenDone(this, refresh(), then);
    }
  } else {
    loadMoreAfterIdentity(promise);
  }
  return future;
}

// The promise is finished on each path, including those where no page is loaded, so the caller's
// future ends without telling whether items were added.
void UserNotificationController::loadMoreAfterIdentity(const std::shared_ptr<QPromise<void>>& promise) {
  const QUuid g = generation_;
  const auto nextPage = [this, promise] {
    if (!hasMore_) return promise->finish();
    whenDone(this, loadHistory(false), [promise](QFuture<bool>) { promise->finish(); });
  };
  // A window refresh only re-reads what is already shown, so the request for a further page has to
  // wait for it and then load one.
  if (isRefreshingHistoryWindow_ && historyTask_) {
    const QUuid operation = historyOperation_;
    whenDone(this, historyTask_->finished, [this, promise, g, operation, nextPage](QFuture<bool>) {
      if (generation_ != g) return promise->finish();
      // This continuation may run before the one in loadHistory has cleared the task. The
      // operation id makes it harmless for both to try.
      finishHistoryOperation(operation);
      // Another waiter has started a load in the meantime, and that one supplies the page.
      if (historyTask_) return promise->finish();
      nextPage();
    });
    return;
  }
  if (historyTask_) return promise->finish();  // that page load supplies the page
  nextPage();
}

struct UserNotificationController::HistoryWalk {
  Session session;
  QUuid generation;
  QUuid historyGeneration;
  std::shared_ptr<Task> task;
  // The id of the last item shown before a window refresh. The walk reads on until it meets this
  // id, so the refreshed list reaches as far down as the old one did.
  std::optional<QString> anchor;
  bool replace = false;
  // Cursors already used in this walk; a repeated one ends it as a failure instead of looping.
  QSet<QString> requestedCursors;
  std::vector<AppUserNotification> collected;
};

// Starts at most one history task and resolves to whether its page was applied. A null session,
// the background or a task already running gives false at once. A window refresh starts from the
// first page, a normal load from historyCursor_.
QFuture<bool> UserNotificationController::loadHistory(bool refreshingWindow) {
  if (!loggedIn_ || !foreground()) return QtFuture::makeReadyFuture(false);
  const std::optional<Session> session = activeSession();
  if (!session || historyTask_) return QtFuture::makeReadyFuture(false);
  const QUuid g = generation_, hg = historyGeneration_;
  const QUuid operation = QUuid::createUuid();
  historyOperation_ = operation;
  auto walk = std::make_shared<HistoryWalk>();
  walk->session = *session;
  walk->generation = g;
  walk->historyGeneration = hg;
  walk->task = std::make_shared<Task>();
  QString cursor;
  if (refreshingWindow) {
    walk->replace = true;
    if (hasLoadedHistory_ && !items_.empty()) walk->anchor = items_.back().id;
  } else {
    cursor = historyCursor_;
    // The very first page replaces whatever is in the list; later pages are merged into it.
    walk->replace = !hasLoadedHistory_;
  }
  historyTask_ = walk->task;
  isRefreshingHistoryWindow_ = refreshingWindow;
  recomputeIsLoading();
  QMetaObject::invokeMethod(this, [this, walk, cursor] { historyStep(walk, cursor); }, Qt::QueuedConnection);
  QPointer<UserNotificationController> self(this);
  return whenFinishedThen(this, walk->task->finished, [self, g, hg, operation](bool result) {
    // After a reset, a reload or a cancel the result is false, and the newer task in historyTask_
    // is left alone.
    if (!self || self->generation_ != g || self->historyGeneration_ != hg) return false;
    self->finishHistoryOperation(operation);
    return result;
  });
}

bool UserNotificationController::historyCurrent(const HistoryWalk& walk) const {
  return isSessionCurrent(walk.session, walk.generation) && historyGeneration_ == walk.historyGeneration &&
         foreground() && !walk.task->token->isCancelled();
}

// Unlike historyCurrent, this does not ask for the foreground, so a load that fails in the
// background still leaves its message. Finishing the task is unconditional because others wait on
// it.
void UserNotificationController::failHistory(const std::shared_ptr<HistoryWalk>& walk) {
  if (isSessionCurrent(walk->session, walk->generation) && historyGeneration_ == walk->historyGeneration &&
      !walk->task->token->isCancelled()) {
    setErrorMessage(QString::fromUtf8(historyFailedMessage));
  }
  walk->task->finish(false);
}

void UserNotificationController::historyStep(const std::shared_ptr<HistoryWalk>& walk, const QString& cursor) {
  if (!historyCurrent(*walk)) return walk->task->finish(false);
  if (walk->requestedCursors.contains(cursor)) return failHistory(walk);
  walk->requestedCursors.insert(cursor);
  const qint64 sequence = ++countRequestSequence_;
  whenDone(this, dependencies_.fetchPage(walk->session, false, cursor),
           [this, walk, sequence](QFuture<UserNotificationPage> reply) {
             if (failureOf(reply)) return failHistory(walk);
             if (!historyCurrent(*walk)) return walk->task->finish(false);
             const UserNotificationPage page = reply.result();
             recordLatest(page.items, sequence);
             applyUnreadCount(page.unreadCount, sequence);
             // Pages are gathered and published together at the end, so a window refresh does not
             // shrink the visible list while it is running.
             walk->collected = merge(walk->collected, page.items);
             const bool anchorRead = walk->anchor && std::any_of(walk->collected.begin(), walk->collected.end(),
                                                                 [&](const auto& n) { return n.id == *walk->anchor; });
             // With 45 items shown and pages of 20, the anchor is the 45th item and the walk reads
             // three pages. If the anchor is no longer on the service, the walk ends at the last
             // page.
             if (walk->anchor && !anchorRead && !page.nextCursor.isEmpty()) {
               const QString next = page.nextCursor;
               whenDone(this, dependencies_.sleep(pageInterval, walk->task->token),
                        [this, walk, next](QFuture<void> paused) {
                          if (failureOf(paused)) return failHistory(walk);
                          historyStep(walk, next);
                        });
               return;
             }
             std::vector<AppUserNotification> shown;
             shown.reserve(walk->collected.size());
             // Swaps each item for its newest known version, because a sync pass may have recorded
             // a later one while these pages were loading.
             for (const AppUserNotification& n : walk->collected) shown.push_back(displayed(n));
             setItems(merge(walk->replace ? std::vector<AppUserNotification>{} : items_, shown));
             // Points past the last page read, also after a window refresh, so the next load
             // continues from the end of the list now shown.
             historyCursor_ = page.nextCursor;
             setHasMore(!page.nextCursor.isEmpty());
             hasLoadedHistory_ = true;
             setErrorMessage(std::nullopt);
             walk->task->finish(true);
           });
}

void UserNotificationController::finishHistoryOperation(const QUuid& operation) {
  // Only the operation that is still the latest may clear the task; a late call from an earlier
  // one does nothing.
  if (operation != historyOperation_) return;
  historyTask_.reset();
  isRefreshingHistoryWindow_ = false;
  recomputeIsLoading();
}

QFuture<bool> UserNotificationController::refreshHistoryWindowIfRequested() {
  // With no history ever requested there is nothing to refresh, and true keeps the pass counted as
  // a success.
  if (!historyRequested_) return QtFuture::makeReadyFuture(true);
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> future = promise->future();
  awaitHistoryThenRefreshWindow(generation_, promise);
  return future;
}

void UserNotificationController::awaitHistoryThenRefreshWindow(const QUuid& g,
                                                               const std::shared_ptr<QPromise<bool>>& promise) {
  const auto settleWith = [promise](bool result) {
    promise->addResult(result);
    promise->finish();
  };
  // Waits for a running load and then starts over, because yet another one may have begun by then.
  // Only with historyTask_ empty can loadHistory(true) start its own walk.
  if (historyTask_) {
    const QUuid operation = historyOperation_;
    whenDone(this, historyTask_->finished, [this, g, promise, operation, settleWith](QFuture<bool>) {
      if (generation_ != g || !foreground()) return settleWith(false);
      if (historyOperation_ == operation) {
        historyTask_.reset();
        isRefreshingHistoryWindow_ = false;
        recomputeIsLoading();
      }
      awaitHistoryThenRefreshWindow(g, promise);
    });
    return;
  }
  whenDone(this, loadHistory(true), [settleWith](QFuture<bool> r) { settleWith(!failureOf(r) && r.result()); });
}

// Closes a pass that read its unread pages. Being no longer current or in the background ends it
// without changing the failure count or the message.
void UserNotificationController::settle(const std::shared_ptr<Pass>& pass) {
  if (!passCurrent(*pass) || !foreground()) return pass->done();
  std::vector<AppUserNotification> shown;
  shown.reserve(items_.size());
  for (const AppUserNotification& n : items_) shown.push_back(displayed(n));
  setItems(std::move(shown));
  if (pass->readStateUnsynced || !pass->historyApplied) {
    // A pass that read the unread pages but could not sync marks or history still counts as a
    // failure and lengthens the polling wait.
    ++failureCount_;
  } else {
    failureCount_ = 0;
  }
  // Unsynced marks take precedence over a failed history refresh when both happened.
  if (pass->readStateUnsynced) {
    setErrorMessage(QString::fromUtf8(readStateUnsyncedMessage));
  } else if (!pass->historyApplied) {
    setErrorMessage(QString::fromUtf8(historyFailedMessage));
  } else {
    setErrorMessage(std::nullopt);
  }
  if (failureCount_ == 0) {
    // A clean pass starts the polling wait afresh.
    pollingSchedule_ = QUuid::createUuid();
    if (pollingSleepTask_) pollingSleepTask_->token->cancel();
  }
  pass->done();
}

// Sends the queued ids batch by batch and calls done with null once none are left, or with the
// failure that stopped it. With batches of 50, 120 ids would go out as 50, 50 and 20.
void UserNotificationController::flushPendingReads(const Session& session, const QUuid& g,
                                                   const std::shared_ptr<Task>& task, Failed done) {
  if (pendingReadIds_.isEmpty()) return done(nullptr);
  if (task->token->isCancelled()) return done(cancellation());
  if (!isSessionCurrent(session, g) || !foreground()) return done(cancellation());
  QStringList batch(pendingReadIds_.begin(), pendingReadIds_.end());
  // A QSet has no stable order, so sorting makes the choice of the ids that go first repeatable.
  std::sort(batch.begin(), batch.end(), [](const QString& a, const QString& b) { return orderKey(a) < orderKey(b); });
  if (batch.size() > readBatchSize) batch.resize(readBatchSize);
  whenDone(this, dependencies_.confirmRead(session, batch), [this, session, g, task, done, batch](QFuture<void> r) {
    if (std::exception_ptr failure = failureOf(r)) return done(failure);
    if (!isSessionCurrent(session, g) || task->token->isCancelled()) return done(cancellation());
    for (const QString& id : batch) {
      // Removes just the ids that were sent. Clearing the whole set would lose those marked while
      // the request was running.
      pendingReadIds_.remove(id);
      // Remembered so that a reply which still shows the item as unread does not turn it back;
      // displayed and merge consult this set.
      confirmedReadIds_.insert(id);
    }
    persistPendingReadIds();
    const QSet<QString> sent(batch.begin(), batch.end());
    const QString at = readTime();
    std::vector<AppUserNotification> updated = items_;
    for (AppUserNotification& n : updated) {
      if (sent.contains(n.id)) n = n.markingRead(at);
    }
    setItems(std::move(updated));
    // Each round has removed its batch, so the recursion ends when the set is empty, including ids
    // added in between.
    flushPendingReads(session, g, task, done);
  });
}

// Clears the failure count and restarts any wait in progress, so the next polling wait is the
// short one unless this refresh fails too.
QFuture<void> UserNotificationController::refreshResettingBackoff() {
  failureCount_ = 0;
  pollingSchedule_ = QUuid::createUuid();
  if (pollingSleepTask_) pollingSleepTask_->token->cancel();
  return refresh();
}

// Stops the running work but keeps the identity, items, cursor and queued marks. Polling goes on,
// as its schedule and sleep are not touched.
void UserNotificationController::cancelLoading() {
  generation_ = QUuid::createUuid();
  historyGeneration_ = QUuid::createUuid();
  for (std::shared_ptr<Task>* task : {&syncTask_, &historyTask_}) {
    if (*task) (*task)->token->cancel();
    task->reset();
  }
  isRefreshingHistoryWindow_ = false;
  needsRefresh_ = false;
  recomputeIsLoading();
}

// Queues the ids and lets a pass send them; items change to read only after the service has
// confirmed. Without an active session the ids are dropped, and empty ids are skipped.
QFuture<void> UserNotificationController::markRead(const QStringList& ids) {
  syncAccountIdentity();
  if (!activeSession()) return finishedFuture();
  for (const QString& id : ids) {
    if (!id.isEmpty()) pendingReadIds_.insert(id);
  }
  // Saved before anything is sent, so that unconfirmed marks survive a restart and are queued
  // again by syncAccountIdentity.
  persistPendingReadIds();
  return refresh();
}

// Polling

double UserNotificationController::baseWait(int failureCount) {
  // Seconds to wait: 60 after none or one failure, then 120, 240 and 480, and 600 from the fifth
  // on. The exponent is capped so that a long run of failures cannot overflow.
  if (failureCount <= 0) return 60;
  return std::min(600.0, 60.0 * std::pow(2.0, std::min(failureCount - 1, 10)));
}

void UserNotificationController::startPolling() {
  // One loop at a time; calling this while a loop is running changes nothing.
  if (pollingTask_) return;
  const QUuid g = QUuid::createUuid();
  pollingGeneration_ = g;
  auto loop = std::make_shared<Task>();
  pollingTask_ = loop;
  QPointer<UserNotificationController> self(this);
  // The loop functions are static and hold a QPointer, so a waiting loop does not keep the
  // controller alive and can notice that it is gone.
  QMetaObject::invokeMethod(this, [self, g, loop] { runPollingLoop(self, g, loop); }, Qt::QueuedConnection);
}

void UserNotificationController::runPollingLoop(QPointer<UserNotificationController> self, QUuid g,
                                                std::shared_ptr<Task> loop) {
  if (loop->token->isCancelled()) return finishPolling(self, g);
  // While signed out or in the background the refresh is skipped but the loop goes on waiting, and
  // so picks up by itself after a later wait.
  if (self && self->loggedIn_ && self->foreground()) {
    whenDone(self.data(), self->refresh(), [self, g, loop](QFuture<void>) { pollingWait(self, g, loop); });
    return;
  }
  pollingWait(self, g, loop);
}

void UserNotificationController::pollingWait(QPointer<UserNotificationController> self, QUuid g,
                                             std::shared_ptr<Task> loop) {
  if (loop->token->isCancelled() || !self || self->pollingGeneration_ != g) return finishPolling(self, g);
  // Taken before the sleep, so that a change during it shows that the wait should start again.
  const QUuid schedule = self->pollingSchedule_;
  const double jitter = self->dependencies_.jitter ? self->dependencies_.jitter() : 0.0;
  // After two failures and with a jitter of 7, the wait is 120 + 7 = 127 seconds. A NaN or
  // infinite jitter counts as 0, and others are held within 0 to 15.
  const double wait = baseWait(self->failureCount_) + std::clamp(std::isfinite(jitter) ? jitter : 0.0, 0.0, 15.0);
  auto sleeper = std::make_shared<Task>();
  self->pollingSleepTask_ = sleeper;
  whenDone(self.data(), self->dependencies_.sleep(wait, sleeper->token),
           [self, g, loop, schedule](QFuture<void> result) {
             const bool failed = failureOf(result) != nullptr;
             if (loop->token->isCancelled() || !self || self->pollingGeneration_ != g) return finishPolling(self, g);
             const bool sameSchedule = self->pollingSchedule_ == schedule;
             if (!failed) {
               self->pollingSleepTask_.reset();
               if (sameSchedule) return runPollingLoop(self, g, loop);
               // The time ran out although the schedule had just changed, so the new schedule gets
               // a full wait before the next refresh.
               return pollingWait(self, g, loop);
             }
             // A sleep that failed with the schedule unchanged was not a request to restart the
             // wait, so the loop ends here.
             if (sameSchedule) {
               self->pollingSleepTask_.reset();
               return finishPolling(self, g);
             }
             pollingWait(self, g, loop);
           });
}

void UserNotificationController::finishPolling(QPointer<UserNotificationController> self, const QUuid& g) {
  // A loop that ends late must not clear the task of a newer loop, which has its own generation.
  if (self && self->pollingGeneration_ == g) {
    if (self->pollingTask_) self->pollingTask_->finish();
    self->pollingTask_.reset();
  }
}

// Read state and merging

void UserNotificationController::recordLatest(const std::vector<AppUserNotification>& incoming, qint64 sequence) {
  for (const AppUserNotification& n : incoming) {
    const auto recorded = latestItems_.constFind(n.id);
    // Worked out before the insert below, which overwrites the recorded entry. A mark already
    // recorded wins over the incoming one, so the first known read time stays.
    const std::optional<QString> readMark =
        recorded != latestItems_.constEnd() && recorded->readAt ? recorded->readAt : n.readAt;
    const auto known = itemSequences_.constFind(n.id);
    // An older reply does not replace a newer version: after request 8 was recorded, an item from
    // request 7 is not stored.
    if (known == itemSequences_.constEnd() || sequence >= *known) {
      latestItems_.insert(n.id, n);
      itemSequences_.insert(n.id, sequence);
    }
    AppUserNotification& version = latestItems_[n.id];
    // Read state only moves from unread to read. An unread copy from request 9 keeps the mark
    // recorded at request 8, and a late reply from request 7 can still add its mark to a newer
    // version.
    if (readMark && !version.readAt) version.readAt = readMark;
  }
  std::vector<AppUserNotification> shown;
  shown.reserve(items_.size());
  for (const AppUserNotification& n : items_) shown.push_back(displayed(n));
  setItems(std::move(shown));
}

// The newest recorded version, or the given one if none is recorded. An item confirmed as read but
// carrying no mark gets the current time, so it never shows as unread.
AppUserNotification UserNotificationController::displayed(const AppUserNotification& notification) const {
  AppUserNotification version = latestItems_.value(notification.id, notification);
  if (confirmedReadIds_.contains(version.id) && !version.readAt) version.readAt = readTime();
  return version;
}

std::vector<AppUserNotification> UserNotificationController::merge(const std::vector<AppUserNotification>& existing,
                                                                   const std::vector<AppUserNotification>& incoming) const {
  QHash<QString, AppUserNotification> byId;
  for (const AppUserNotification& n : existing) byId.insert(n.id, n);
  const QString at = readTime();
  for (AppUserNotification n : incoming) {
    if (confirmedReadIds_.contains(n.id) && !n.readAt) n.readAt = at;
    // On equal ids the incoming item replaces the existing one, and among incoming duplicates the
    // last one stays.
    byId.insert(n.id, std::move(n));
  }
  std::vector<AppUserNotification> merged(byId.begin(), byId.end());
  // The hash returns its values in no useful order, so the sort is what gives the list its
  // sequence.
  std::sort(merged.begin(), merged.end(), displayOrder);
  return merged;
}

// Newest first. Times are compared as parsed moments, and only if either one cannot be parsed are
// the raw texts compared instead.
bool UserNotificationController::displayOrder(const AppUserNotification& a, const AppUserNotification& b) {
  const std::optional<QDateTime> da = iso8601::parse(a.createdAt);
  const std::optional<QDateTime> db = iso8601::parse(b.createdAt);
  if (da && db) {
    if (*da != *db) return *da > *db;
  } else {
    const std::u32string ta = orderKey(a.createdAt), tb = orderKey(b.createdAt);
    if (ta != tb) return ta > tb;
  }
  // Equal times fall back to the id, so such items do not swap places from one merge to the next.
  return orderKey(a.id) > orderKey(b.id);
}

void UserNotificationController::applyUnreadCount(int count, qint64 sequence) {
  // If the count from request 5 has been applied, a late reply to request 4 is ignored. An equal
  // number is let through.
  if (sequence < appliedCountSequence_) return;
  appliedCountSequence_ = sequence;
  setUnreadCount(count);
}

}  // namespace vorlane
