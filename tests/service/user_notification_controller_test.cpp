/*
 * Drives the notification controller through its dependency hooks, so that passes, read marks,
 * polling, history and toasts can be stepped by hand. The main fixture backs the hooks with plain
 * members: a test queues pages, sets failure or hold flags, calls the controller, pumps the Qt
 * event loop, finishes held promises and then reads the recorded calls. Controllers made within
 * one test share one defaults file, which is how a restart is played. The tests at the end keep
 * most standard dependencies and talk to the fake service instead.
 */
#include <gtest/gtest.h>

#include "platform/process/private_temporary_folder.h"
#include "service/account_client.h"
#include "service/user_notification_controller.h"
#include "service_test_support.h"
#include "support/test_paths.h"

#include <QPromise>
#include <QTimeZone>

#include <deque>
#include <memory>
#include <mutex>

namespace vorlane {
namespace {

using Session = AccountSession::Stored;
using Controller = UserNotificationController;

// Time stands still. The 250 milliseconds are there on purpose: a read time taken from this clock
// comes out as 08:30:00Z, without the fraction.
class FixedClock : public Clock {
 public:
  QDateTime now() const override { return QDateTime(QDate(2026, 3, 1), QTime(8, 30, 0, 250), QTimeZone::utc()); }
  std::chrono::milliseconds monotonic() const override { return {}; }
};

// A result the test hands out when it chooses.
struct Pending {
  // Shared, so that copies of a Pending act on the same promise. The sleep hook depends on this:
  // one copy sits in sleeps_ and another in the cancel callback.
  std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
  // Started at once, so the future handed out is running and stays unfinished until succeed() or
  // fail().
  Pending() { promise->start(); }
  void succeed() { promise->finish(); }
  // The exception has to be set before finish(); a finished promise takes no more results or
  // exceptions.
  void fail() {
    promise->setException(std::make_exception_ptr(CancellationError()));
    promise->finish();
  }
};

// Pass std::nullopt as the user id for a session whose id is not known yet. The controller then
// calls resolveIdentity, and resolveCalls_ counts the passes.
Session account(const char* token, std::optional<QString> userId = QStringLiteral("u1")) {
  return Session{QStringLiteral("user@example.com"), QString::fromLatin1(token), 2e9, std::move(userId)};
}

// Unread and not silent by default. Notes made without a date share one, so between them the id
// decides the display order.
AppUserNotification note(const char* id, const char* createdAt = "2026-01-01T00:00:00Z",
                         std::optional<QString> readAt = std::nullopt) {
  return AppUserNotification{id, "system", "标题", "内容", createdAt, std::move(readAt), false};
}

class NotificationControllerTest : public test::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    folder_.emplace(PrivateTemporaryFolder::create(test::uniqueName("vorlane-notifications")));
    defaults_.emplace(folder_->filePath(QStringLiteral("defaults.json")));
  }

  // The hooks capture this, so a controller must not outlive the fixture. The namespace becomes
  // part of the storage keys: another value means another set of stored lists for the same user.
  std::unique_ptr<Controller> make(const QString& cacheNamespace = QStringLiteral("https://api.example")) {
    Controller::Dependencies d;
    d.fetchPage = [this](const Session&, bool unreadOnly, const QString& cursor) -> QFuture<UserNotificationPage> {
      // History and unread requests have queues and logs of their own, so a pass that makes both
      // kinds can be scripted without regard to how they interleave.
      if (!unreadOnly) {
        historyFetched_.push_back(cursor);
        // A held request ignores historyPages_. The test answers it through heldHistory_, in any
        // order it likes.
        if (holdHistory_) {
          heldHistory_.push_back(std::make_shared<QPromise<UserNotificationPage>>());
          heldHistory_.back()->start();
          return heldHistory_.back()->future();
        }
        // Three outcomes: an exhausted queue gives an empty page with no cursor, an entry gives
        // its page, and an entry of std::nullopt gives a failed request.
        std::optional<UserNotificationPage> page = UserNotificationPage{};
        if (!historyPages_.empty()) {
          page = historyPages_.front();
          historyPages_.pop_front();
        }
        if (!page) {
          return QtFuture::makeExceptionalFuture<UserNotificationPage>(
              std::make_exception_ptr(AccountClient::ClientError::badResponse()));
        }
        return QtFuture::makeReadyFuture(*page);
      }
      // The cursor is logged before onFetch_ runs, and the page is picked after it. A test can
      // thus change the session or mark something read while the request counts as under way.
      fetched_.push_back(cursor);
      if (onFetch_) onFetch_();
      std::optional<UserNotificationPage> page = UserNotificationPage{};
      if (!pages_.empty()) {
        page = pages_.front();
        pages_.pop_front();
      }
      if (!page) {
        return QtFuture::makeExceptionalFuture<UserNotificationPage>(
            std::make_exception_ptr(AccountClient::ClientError::badResponse()));
      }
      return QtFuture::makeReadyFuture(*page);
    };
    d.confirmRead = [this](const Session&, const QStringList& ids) {
      // Logged before the outcome is decided, so confirmed_ lists the attempts, failed and held
      // ones included.
      confirmed_.push_back(ids);
      // Failing takes precedence over holding; with both flags set nothing is added to
      // heldConfirms_.
      if (confirmFails_) return QtFuture::makeExceptionalFuture(std::make_exception_ptr(CancellationError()));
      if (!holdConfirm_) return QtFuture::makeReadyFuture();
      heldConfirms_.emplace_back();
      return heldConfirms_.back().promise->future();
    };
    // Read afresh at each call, so assigning session_ acts as a change of the stored session.
    // Tests then call syncAccountIdentity() to have the controller notice.
    d.currentSession = [this] { return session_; };
    d.resolveIdentity = [this](const Session&) {
      // Success leaves session_ as it is. A session without a user id still has none afterwards,
      // and the pass ends without fetching a page.
      ++resolveCalls_;
      if (resolveFails_) return QtFuture::makeExceptionalFuture(std::make_exception_ptr(CancellationError()));
      if (!holdResolve_) return QtFuture::makeReadyFuture();
      heldResolves_.emplace_back();
      return heldResolves_.back().promise->future();
    };
    d.defaults = &*defaults_;
    d.cacheNamespace = cacheNamespace;
    d.isForeground = [this] { return foreground_; };
    d.sleep = [this](double seconds, const std::shared_ptr<CancellationToken>& token) {
      // No time passes. The length is recorded, and the wait lasts until the test ends it or the
      // token is cancelled.
      waits_.push_back(seconds);
      sleeps_.emplace_back();
      Pending pending = sleeps_.back();
      // Cancelling the wait ends it with a failure, as a cancelled timer does.
      cancelWatch_.push_back(std::make_shared<CancellationToken::Callback>(
          token->stopToken(), std::function<void()>([pending]() mutable {
            // Queued, so the failure arrives from the event loop and not from inside the call that
            // cancels. By then the test may have finished the wait itself, hence the check.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [pending]() mutable {
              if (!pending.promise->future().isFinished()) pending.fail();
            }, Qt::QueuedConnection);
          })));
      return pending.promise->future();
    };
    d.jitter = [this] { return jitter_; };
    d.clock = &clock_;
    return std::make_unique<Controller>(std::move(d));
  }

  // Handling one event may queue the next, as chained futures do, so a single round would stop
  // halfway. This does not wait: work that is held by a promise stays held.
  static void pump() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Processes events while waiting. A plain blocking wait would hang, because the controller's
  // continuations run on this thread.
  static void wait(const QFuture<void>& future) { test::waitProcessingEvents(future); }

  // The marker tells a key that was never written from a stored empty list, a difference several
  // tests depend on.
  QStringList stored(const QString& key) const { return defaults_->stringArray(key).value_or(QStringList{"<none>"}); }

  // Declared before defaults_ and so destroyed after it: the folder is still there when the object
  // that uses a file in it goes away.
  std::optional<PrivateTemporaryFolder> folder_;
  std::optional<UserDefaults> defaults_;
  FixedClock clock_;
  std::optional<Session> session_ = account("token-1");
  bool foreground_ = true;
  double jitter_ = 0;
  int resolveCalls_ = 0;
  bool resolveFails_ = false;
  bool holdResolve_ = false;
  std::deque<Pending> heldResolves_;
  bool confirmFails_ = false;
  bool holdConfirm_ = false;
  std::deque<Pending> heldConfirms_;
  std::vector<QStringList> confirmed_;
  // Pages handed out in turn (none: a failing request), then empty ones.
  std::deque<std::optional<UserNotificationPage>> pages_;
  std::vector<QString> fetched_;
  std::deque<std::optional<UserNotificationPage>> historyPages_;
  std::vector<QString> historyFetched_;
  bool holdHistory_ = false;
  std::vector<std::shared_ptr<QPromise<UserNotificationPage>>> heldHistory_;
  std::function<void()> onFetch_;
  std::vector<double> waits_;
  std::deque<Pending> sleeps_;
  // Each callback owns a copy of its Pending and no reference into sleeps_, so a test may clear
  // sleeps_ at any time.
  std::vector<std::shared_ptr<CancellationToken::Callback>> cancelWatch_;
};

// Prefix, namespace given to make(), user id and list name. The token is not part of it, so a new
// token for the same user finds the same list.
const QString kKey = QStringLiteral("vorlane.notifications.https://api.example.u1.pending-read");

TEST(NotificationPolling, BaseWaitsDoubleFrom60To600) {
  // Zero failures and one wait the same 60 seconds; from there the wait doubles: 120, 240, 480.
  // The fifth would be 960 and is cut to 600. Fifty failures check that the doubling holds up at
  // large counts.
  const std::vector<std::pair<int, double>> table = {{0, 60}, {1, 60}, {2, 120}, {3, 240},
                                                     {4, 480}, {5, 600}, {6, 600}, {50, 600}};
  for (const auto& [failures, seconds] : table) EXPECT_EQ(Controller::baseWait(failures), seconds) << failures;
}

TEST_F(NotificationControllerTest, OneLoopRefreshesAtOnceThenWaitsWithClampedJitter) {
  session_ = account("token-1", std::nullopt);  // every pass asks for the identity once
  auto c = make();
  // The jitter is added to the base wait of 60, and a negative one counts as 0: the wait is 60,
  // not 57.
  jitter_ = -3;
  c->startPolling();
  // A second start while the loop runs does nothing, or there would be two identity calls and two
  // waits below.
  c->startPolling();
  pump();
  EXPECT_EQ(resolveCalls_, 1);
  EXPECT_EQ(waits_, std::vector<double>{60});
  // Set while the first wait is under way, so it shows in the next one. 20 is cut to 15: 60 + 15 =
  // 75.
  jitter_ = 20;
  sleeps_.back().succeed();
  pump();
  EXPECT_EQ(resolveCalls_, 2);
  EXPECT_EQ(waits_, (std::vector<double>{60, 75}));
}

TEST_F(NotificationControllerTest, FailedPassesBackOffAndAResetRestartsTheWaitWithoutAnotherRefresh) {
  session_ = account("token-1", std::nullopt);
  resolveFails_ = true;
  // Within the allowed range, so it is added unchanged: 60 + 7 after the first failure and 120 + 7
  // after the second.
  jitter_ = 7;
  auto c = make();
  c->startPolling();
  pump();
  sleeps_.back().succeed();
  pump();
  EXPECT_EQ(c->failureCount(), 2);
  EXPECT_EQ(c->errorMessage(), QString::fromUtf8(Controller::syncFailedMessage));
  EXPECT_EQ(waits_, (std::vector<double>{67, 127}));

  resolveFails_ = false;
  // The reset cancels the wait of 127 and the loop starts one of 67 in its place. The cancelled
  // wait fails as well, but that failure must not end the loop, in contrast to the one further
  // down.
  wait(c->refreshResettingBackoff());
  pump();
  EXPECT_EQ(c->failureCount(), 0);
  EXPECT_EQ(resolveCalls_, 3);  // the reset's own refresh only
  EXPECT_EQ(waits_, (std::vector<double>{67, 127, 67}));
  EXPECT_TRUE(c->isPolling());

  // A wait that fails on its own ends the loop; a later start begins anew.
  sleeps_.back().fail();
  pump();
  EXPECT_FALSE(c->isPolling());
  c->startPolling();
  pump();
  EXPECT_EQ(resolveCalls_, 4);
  EXPECT_TRUE(c->isPolling());
}

TEST_F(NotificationControllerTest, RefreshFollowsSignInForegroundAndRunningPasses) {
  session_ = account("token-1", std::nullopt);
  holdResolve_ = true;
  auto c = make();
  // In the background the identity is taken over, but nothing runs.
  foreground_ = false;
  // The future finishes although nothing was fetched, so a caller that waits on a background
  // refresh is not stuck.
  wait(c->refresh());
  EXPECT_EQ(resolveCalls_, 0);
  EXPECT_FALSE(c->isLoading());

  foreground_ = true;
  // The pass stops at the held identity call, which keeps it running while the calls below arrive.
  QFuture<void> running = c->refresh();
  pump();
  EXPECT_TRUE(c->isLoading());
  // An assertion and not an expectation, because back() on an empty deque is undefined.
  ASSERT_EQ(resolveCalls_, 1);
  EXPECT_TRUE(c->refresh().isFinished());  // asks for one more pass only
  EXPECT_TRUE(c->refresh().isFinished());
  // Two refreshes came in during the pass, yet one extra pass follows: identity call 2 starts now,
  // and there is no third after it. The first future finishes when the extra pass is done.
  heldResolves_.back().succeed();
  pump();
  ASSERT_EQ(resolveCalls_, 2);
  heldResolves_.back().succeed();
  wait(running);
  EXPECT_EQ(resolveCalls_, 2);
  EXPECT_FALSE(c->isLoading());
  EXPECT_EQ(c->failureCount(), 0);  // a session still without user id ends quietly
  EXPECT_EQ(c->errorMessage(), std::nullopt);

  // Signed out: the identity goes and nothing starts.
  c->setLoggedIn(false);
  wait(c->refresh());
  EXPECT_EQ(resolveCalls_, 2);
  EXPECT_EQ(c->unreadCount(), 0);
  EXPECT_TRUE(c->items().empty());
}

TEST_F(NotificationControllerTest, CancelledOrSupersededRunsApplyNothing) {
  session_ = account("token-1", std::nullopt);
  holdResolve_ = true;
  auto c = make();
  QFuture<void> first = c->refresh();
  pump();
  // Loading ends at once, although the identity call is still unanswered.
  c->cancelLoading();
  EXPECT_FALSE(c->isLoading());
  // The late failure belongs to a cancelled run, so it must neither count nor set a message.
  heldResolves_.back().fail();
  wait(first);
  EXPECT_EQ(c->failureCount(), 0);
  EXPECT_EQ(c->errorMessage(), std::nullopt);

  // A failure counted for one account is gone with a new token, and the
  // running pass is dropped.
  resolveFails_ = true;
  // The hold has to go for this step, so that the failure comes back at once and is counted.
  holdResolve_ = false;
  wait(c->refresh());
  EXPECT_EQ(c->failureCount(), 1);
  holdResolve_ = true;
  resolveFails_ = false;
  QFuture<void> second = c->refresh();
  pump();
  // Assigning the session does nothing by itself; the sync notices the new token, clears the count
  // and the message and drops the running pass.
  session_ = account("token-2", std::nullopt);
  c->syncAccountIdentity();
  EXPECT_EQ(c->failureCount(), 0);
  EXPECT_EQ(c->errorMessage(), std::nullopt);
  EXPECT_FALSE(c->isLoading());
  // This is the promise of the second run: the failing pass in between returned before adding one.
  heldResolves_.back().fail();
  pump();
  EXPECT_EQ(c->failureCount(), 0);
}

TEST_F(NotificationControllerTest, TheStoredQueueFollowsTheUserId) {
  // Written before any controller exists, as if left over from an earlier run.
  defaults_->set(kKey, QStringList{"n1", "n2"});
  // Same token, user id learnt later: merged without a reset.
  session_ = account("token-1", std::nullopt);
  auto c = make();
  c->syncAccountIdentity();
  // Without a user id there is no key to read from, so the stored marks stay out of sight but
  // untouched.
  EXPECT_TRUE(c->pendingReadIds().isEmpty());
  session_ = account("token-1", QStringLiteral(""));
  c->syncAccountIdentity();
  EXPECT_EQ(c->activeUserId(), std::nullopt);  // an empty id is no id
  wait(c->markRead({"x"}));
  EXPECT_TRUE(c->pendingReadIds().isEmpty());
  EXPECT_EQ(stored(kKey), (QStringList{"n1", "n2"}));

  // Confirmations are held from here on, so none can empty the queue before it is checked.
  holdConfirm_ = true;
  session_ = account("token-1");
  c->syncAccountIdentity();
  EXPECT_EQ(c->activeUserId(), QStringLiteral("u1"));
  EXPECT_EQ(c->pendingReadIds(), (QSet<QString>{"n1", "n2"}));

  // Another account's queue is its own.
  session_ = account("token-2", QStringLiteral("u2"));
  c->syncAccountIdentity();
  EXPECT_TRUE(c->pendingReadIds().isEmpty());
  EXPECT_EQ(c->activeUserId(), QStringLiteral("u2"));
}

TEST_F(NotificationControllerTest, MarksGoOutInAscendingBatchesOfAHundred) {
  auto c = make();
  QStringList ids;
  // Padded to three digits, so that text order and number order agree.
  for (int i = 0; i < 250; ++i) ids.push_back(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')));
  // Handed over in descending order: the ascending batches below are then the controller's own
  // doing.
  std::reverse(ids.begin(), ids.end());
  // The empty id is dropped: of 251 entries 250 are sent, as 100, 100 and 50.
  wait(c->markRead(ids + QStringList{""}));
  ASSERT_EQ(confirmed_.size(), 3u);
  EXPECT_EQ(confirmed_[0].size(), 100);
  EXPECT_EQ(confirmed_[1].size(), 100);
  EXPECT_EQ(confirmed_[2].size(), 50);
  EXPECT_EQ(confirmed_[0].front(), "n000");
  EXPECT_EQ(confirmed_[1].front(), "n100");
  EXPECT_EQ(confirmed_[2].back(), "n249");
  EXPECT_TRUE(std::is_sorted(confirmed_[1].begin(), confirmed_[1].end()));
  EXPECT_TRUE(c->pendingReadIds().isEmpty());
  EXPECT_EQ(c->confirmedReadIds().size(), 250);
  // An emptied queue is stored as an empty list; the key is not removed.
  EXPECT_EQ(stored(kKey), QStringList{});

  // Only empty ids: the list is written again and a pass runs.
  defaults_->remove(kKey);
  // The key was just removed, so an empty list here proves a new write; otherwise stored() would
  // give the marker.
  wait(c->markRead({""}));
  EXPECT_EQ(stored(kKey), QStringList{});
  // Without a user id nothing is queued, stored or refreshed.
  session_ = account("token-3", std::nullopt);
  wait(c->markRead({"z"}));
  EXPECT_TRUE(c->pendingReadIds().isEmpty());
  EXPECT_EQ(resolveCalls_, 0);
}

TEST_F(NotificationControllerTest, UnconfirmedMarksStayQueuedAndStoredForTheirAccount) {
  auto c = make();
  confirmFails_ = true;
  wait(c->markRead({"b", "a"}));
  EXPECT_EQ(c->pendingReadIds(), (QSet<QString>{"a", "b"}));
  QStringList list = stored(kKey);
  // The pending ids are held in a QSet, which has no fixed order, so the stored list is sorted
  // before it is compared.
  list.sort();
  EXPECT_EQ(list, (QStringList{"a", "b"}));

  // A confirmation that returns after the account changed leaves that
  // account's stored list alone.
  confirmFails_ = false;
  holdConfirm_ = true;
  QFuture<void> run = c->markRead({"c"});
  pump();
  ASSERT_EQ(heldConfirms_.size(), 1u);
  // The account changes while the confirmation of account u1 is still out.
  session_ = account("token-2", QStringLiteral("u2"));
  c->syncAccountIdentity();
  heldConfirms_.back().succeed();
  wait(run);
  // The marks a, b and c all stay stored for u1, although the service accepted them. They are sent
  // again later, which costs a request but loses no mark.
  EXPECT_EQ(stored(kKey).size(), 3);

  // After a restart the list goes to the same account and service only.
  holdConfirm_ = false;
  confirmed_.clear();
  // A new token with the old user id is enough to reach the stored list again.
  session_ = account("token-9", QStringLiteral("u1"));
  auto otherService = make(QStringLiteral("https://other.example"));
  // A different namespace reads a different key, so it finds nothing to confirm although the user
  // is the same.
  wait(otherService->refresh());
  EXPECT_TRUE(confirmed_.empty());
  auto restarted = make();
  wait(restarted->refresh());
  ASSERT_EQ(confirmed_.size(), 1u);
  EXPECT_EQ(confirmed_[0], (QStringList{"a", "b", "c"}));
  EXPECT_EQ(stored(kKey), QStringList{});
}

TEST_F(NotificationControllerTest, NewerVersionsWinAndReadMarksStick) {
  auto c = make();
  c->syncAccountIdentity();
  // The second argument is the sequence of the reply. The higher one decides which version of a
  // notification is kept, whatever the dates say.
  c->recordLatest({note("a", "2026-01-01T00:00:00Z"), note("b")}, 7);
  AppUserNotification older = note("a", "2025-12-01T00:00:00Z", QStringLiteral("2026-01-02T00:00:00Z"));
  c->recordLatest({older}, 5);
  // Looks the record up by id. The content stays that of sequence 7, but the read mark of the
  // outdated version is taken over, since read does not turn back into unread here.
  const AppUserNotification a = c->displayed(note("a"));
  EXPECT_EQ(a.createdAt, "2026-01-01T00:00:00Z");  // sequence 7 kept
  EXPECT_EQ(a.readAt, QStringLiteral("2026-01-02T00:00:00Z"));
  // An equal sequence replaces; the later element of one reply wins.
  AppUserNotification renamed = note("b");
  renamed.title = QStringLiteral("新标题");
  c->recordLatest({note("b"), renamed}, 7);
  EXPECT_EQ(c->displayed(note("b")).title, "新标题");

  // Confirmed here, delivered unread: shown read.
  wait(c->markRead({"b"}));
  // The read time comes from the fixed clock, in whole seconds.
  EXPECT_EQ(c->displayed(note("b")).readAt, QStringLiteral("2026-03-01T08:30:00Z"));

  // Merging: duplicates keep the later element; incoming replaces even a
  // read one, unless it is confirmed.
  const auto merged = c->merge({note("c", "2026-01-05T00:00:00Z", QStringLiteral("r")), note("c", "2026-01-06T00:00:00Z")},
                               {note("d"), note("b")});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].id, "c");
  // The later c was unread, so the read mark "r" of its earlier duplicate is gone. Item b also
  // arrived unread but was confirmed above, and keeps its time.
  EXPECT_EQ(merged[0].readAt, std::nullopt);
  EXPECT_EQ(merged[0].createdAt, "2026-01-06T00:00:00Z");
  EXPECT_EQ(merged[1].id, "d");
  EXPECT_EQ(merged[2].id, "b");
  EXPECT_EQ(merged[2].readAt, QStringLiteral("2026-03-01T08:30:00Z"));
  const auto replaced = c->merge({note("c", "2026-01-05T00:00:00Z", QStringLiteral("r"))}, {note("c")});
  EXPECT_EQ(replaced[0].readAt, std::nullopt);

  // Counts: a lower sequence is ignored, an equal one applied.
  c->applyUnreadCount(4, 3);
  c->applyUnreadCount(9, 2);
  EXPECT_EQ(c->unreadCount(), 4);
  c->applyUnreadCount(6, 3);
  EXPECT_EQ(c->unreadCount(), 6);
}

// Serves for history pages as well. An empty next cursor marks the last page.
UserNotificationPage unreadPage(std::vector<AppUserNotification> items, int count, const char* next = "") {
  return UserNotificationPage{std::move(items), count, QString::fromUtf8(next)};
}

TEST_F(NotificationControllerTest, ACleanPassAppliesTheCountAndRestartsThePollingWait) {
  auto c = make();
  // One page for the loop's first pass and one for the explicit refresh; a further pass would get
  // the default empty page and reset the count to 0.
  pages_ = {unreadPage({note("a")}, 3), unreadPage({note("a")}, 2)};
  c->startPolling();
  pump();
  EXPECT_EQ(fetched_, std::vector<QString>{""});
  EXPECT_EQ(c->unreadCount(), 3);
  EXPECT_EQ(c->failureCount(), 0);
  ASSERT_EQ(waits_.size(), 1u);
  // A clean pass during the wait starts a fresh one without a loop refresh.
  wait(c->refresh());
  pump();
  // Two fetches and two waits: the second wait was started by the refresh's success, not by
  // another pass of the loop.
  EXPECT_EQ(fetched_.size(), 2u);
  EXPECT_EQ(c->unreadCount(), 2);
  EXPECT_EQ(waits_.size(), 2u);
}

TEST_F(NotificationControllerTest, TheUnreadWalkFollowsCursorsAndTakesTheFirstCount) {
  auto c = make();
  // The counts differ so that the source shows: the 5 of the first page is kept, not 9 or 8. Each
  // cursor is sent with the next request.
  pages_ = {unreadPage({note("a")}, 5, "c1"), unreadPage({note("b")}, 9, "c2"), unreadPage({note("c")}, 8)};
  QFuture<void> run = c->refresh();
  // Three pages have two gaps, and the controller waits pageInterval in each. Without succeed()
  // the walk would stop there.
  for (int i = 0; i < 2; ++i) {
    pump();
    ASSERT_EQ(sleeps_.size(), size_t(i + 1));
    EXPECT_EQ(waits_.back(), Controller::pageInterval);
    sleeps_.back().succeed();
  }
  wait(run);
  EXPECT_EQ(fetched_, (std::vector<QString>{"", "c1", "c2"}));
  EXPECT_EQ(c->unreadCount(), 5);
  // The argument carries the date "x"; getting the real date back proves that the item of the last
  // page was recorded.
  EXPECT_EQ(c->displayed(note("c", "x")).createdAt, "2026-01-01T00:00:00Z");  // recorded
  EXPECT_EQ(c->errorMessage(), std::nullopt);
}

TEST_F(NotificationControllerTest, FailuresSelectTheirMessageAndRaiseTheCount) {
  auto c = make();
  // A cursor returned twice: no third request.
  pages_ = {unreadPage({}, 1, "c1"), unreadPage({}, 1, "c1")};
  // The request without a cursor returns c1, and the request for c1 returns c1 again. Following it
  // would never end, so the walk fails after two fetches.
  QFuture<void> run = c->refresh();
  for (int i = 0; i < 2; ++i) {
    pump();
    sleeps_.back().succeed();
  }
  wait(run);
  EXPECT_EQ(fetched_.size(), 2u);
  EXPECT_EQ(c->failureCount(), 1);
  EXPECT_EQ(c->errorMessage(), QString::fromUtf8(Controller::syncFailedMessage));

  // Marks not confirmed, pages read: the read-state message.
  confirmFails_ = true;
  // The page queue is empty, so the walk reads a default page and succeeds; the failed
  // confirmation alone raises the count and picks the message.
  wait(c->markRead({"m"}));
  EXPECT_EQ(c->failureCount(), 2);
  EXPECT_EQ(c->errorMessage(), QString::fromUtf8(Controller::readStateUnsyncedMessage));
  // Marks failing and the walk failing: the walk's message.
  pages_ = {std::nullopt};
  wait(c->refresh());
  EXPECT_EQ(c->failureCount(), 3);
  EXPECT_EQ(c->errorMessage(), QString::fromUtf8(Controller::syncFailedMessage));
  // A clean pass clears both.
  confirmFails_ = false;
  // The mark m was still queued. This pass sends it again, and with it accepted the queue, the
  // count and the message are cleared.
  wait(c->refresh());
  EXPECT_EQ(c->failureCount(), 0);
  EXPECT_EQ(c->errorMessage(), std::nullopt);
  EXPECT_TRUE(c->pendingReadIds().isEmpty());
}

TEST_F(NotificationControllerTest, AMarkMadeDuringTheWalkGoesOutBeforeTheCountIsReadAgain) {
  auto c = make();
  // The mark's own refresh asks for one more pass, which reads the third page.
  pages_ = {unreadPage({note("a")}, 4), unreadPage({note("a", "2026-01-01T00:00:00Z", QStringLiteral("r"))}, 3),
            unreadPage({}, 3)};
  onFetch_ = [&] {
    onFetch_ = nullptr;
    (void)c->markRead({"a"});
  };
  wait(c->refresh());
  pump();
  // All three requests start a walk from the top; none follows a cursor.
  EXPECT_EQ(fetched_, (std::vector<QString>{"", "", ""}));
  EXPECT_EQ(c->displayed(note("a")).readAt, QStringLiteral("r"));
  // One confirmation for three fetches: a mark that went through is not sent again by the
  // following passes.
  EXPECT_EQ(confirmed_, std::vector<QStringList>{{"a"}});
  // The 4 came with the page fetched before the mark was confirmed. The final count is from pages
  // read after it.
  EXPECT_EQ(c->unreadCount(), 3);
  EXPECT_EQ(c->failureCount(), 0);
}

TEST_F(NotificationControllerTest, SigningOutDuringAPageRequestDropsTheReply) {
  auto c = make();
  pages_ = {unreadPage({note("a")}, 4)};
  // The reply still arrives in full, but its session is gone by then, so the count of 4 is not
  // applied and no failure is reported.
  onFetch_ = [&] { session_.reset(); };
  wait(c->refresh());
  EXPECT_EQ(fetched_.size(), 1u);
  EXPECT_EQ(c->unreadCount(), 0);
  EXPECT_EQ(c->failureCount(), 0);
  EXPECT_EQ(c->errorMessage(), std::nullopt);
}

// Each item is one second older than the one before, so ascending numbers are the display order. A
// negative start gives newer items: number -2 becomes "n-002", dated two seconds after n0000.
std::vector<AppUserNotification> numbered(int from, int count) {
  std::vector<AppUserNotification> out;
  for (int i = from; i < from + count; ++i) {
    AppUserNotification n = note("x");
    n.id = QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0'));
    n.createdAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(-i).toString(Qt::ISODate);
    out.push_back(n);
  }
  return out;
}

QStringList idsOf(const std::vector<AppUserNotification>& items) {
  QStringList ids;
  for (const auto& n : items) ids.push_back(n.id);
  return ids;
}

TEST_F(NotificationControllerTest, HistoryLoadsPageByPageInDisplayOrder) {
  auto c = make();
  std::vector<AppUserNotification> first = numbered(0, 100);
  // The page arrives oldest first, so the order checked below is made by the controller.
  std::reverse(first.begin(), first.end());
  historyPages_ = {unreadPage(first, 7, "h1"), unreadPage(numbered(100, 5), 7)};
  wait(c->reloadHistory());
  ASSERT_EQ(c->items().size(), 100u);
  EXPECT_EQ(c->items().front().id, "n0000");
  EXPECT_EQ(c->items().back().id, "n0099");
  EXPECT_TRUE(c->hasMore());
  EXPECT_EQ(c->historyCursor(), "h1");
  EXPECT_EQ(c->unreadCount(), 7);
  EXPECT_FALSE(c->isLoading());

  wait(c->loadMoreHistory());
  EXPECT_EQ(historyFetched_, (std::vector<QString>{"", "h1"}));
  ASSERT_EQ(c->items().size(), 105u);
  EXPECT_EQ(c->items().back().id, "n0104");
  EXPECT_FALSE(c->hasMore());
  // The last page had no cursor, so this finishes without a request and the log stays at two.
  wait(c->loadMoreHistory());
  EXPECT_EQ(historyFetched_.size(), 2u);
}

TEST_F(NotificationControllerTest, APassReReadsTheWindowDownToTheOldestShownPage) {
  auto c = make();
  // Three pages of three, n0000 to n0008, the last with a cursor: the shown window ends although
  // the history goes on.
  historyPages_ = {unreadPage(numbered(0, 3), 0, "h1"), unreadPage(numbered(3, 3), 0, "h2"),
                   unreadPage(numbered(6, 3), 0, "h3")};
  wait(c->reloadHistory());
  wait(c->loadMoreHistory());
  wait(c->loadMoreHistory());
  ASSERT_EQ(c->items().size(), 9u);
  historyFetched_.clear();
  // Two new ones on top shift every page by two.
  std::vector<AppUserNotification> all = numbered(-2, 11);
  historyPages_ = {unreadPage({all.begin(), all.begin() + 3}, 2, "w1"),
                   unreadPage({all.begin() + 3, all.begin() + 6}, 2, "w2"),
                   unreadPage({all.begin() + 6, all.begin() + 9}, 2, "w3"),
                   unreadPage({all.begin() + 9, all.end()}, 2, "w4")};
  // The pass reads on until it meets the oldest shown item. The two new ones push n0008 from the
  // third page to the fourth, so four requests are needed, and the window's cursor moves on to w4.
  QFuture<void> pass = c->refresh();
  for (int i = 0; i < 3; ++i) {
    pump();
    if (!sleeps_.empty()) sleeps_.back().succeed();
  }
  wait(pass);
  EXPECT_EQ(historyFetched_, (std::vector<QString>{"", "w1", "w2", "w3"}));
  ASSERT_EQ(c->items().size(), 11u);
  EXPECT_EQ(c->items().front().id, "n-002");
  EXPECT_EQ(c->historyCursor(), "w4");
  EXPECT_EQ(c->failureCount(), 0);

  // A cursor repeated within one walk fails it and changes no item.
  historyPages_ = {unreadPage(numbered(-5, 1), 2, "r1"), unreadPage(numbered(-4, 1), 2, "r1")};
  // Drops the waits of the previous pass, so that the loop below acts on new ones.
  sleeps_.clear();
  QFuture<void> failing = c->refresh();
  for (int i = 0; i < 3; ++i) {
    pump();
    // A round may find no new wait, so one that is already finished is left alone.
    if (!sleeps_.empty() && !sleeps_.back().promise->future().isFinished()) sleeps_.back().succeed();
  }
  wait(failing);
  // The first page of this walk was fetched without error and is still not shown: the window
  // changes after a complete walk or not at all.
  EXPECT_EQ(c->items().size(), 11u);
  EXPECT_EQ(c->errorMessage(), QString::fromUtf8(Controller::historyFailedMessage));
  EXPECT_EQ(c->failureCount(), 1);
}

TEST_F(NotificationControllerTest, OneHistoryLoadAtATimeAndAFreshStartDropsTheOld) {
  auto c = make();
  holdHistory_ = true;
  QFuture<void> first = c->reloadHistory();
  pump();
  ASSERT_EQ(heldHistory_.size(), 1u);
  EXPECT_TRUE(c->isLoading());
  // While a load is running this one is turned away: its future is finished at once with false,
  // and no request goes out.
  QFuture<bool> refused = c->loadHistory(false);
  EXPECT_TRUE(refused.isFinished());
  EXPECT_FALSE(refused.result());
  EXPECT_EQ(historyFetched_.size(), 1u);

  // Unlike the call above, a reload does not give way: it sends a request of its own and makes the
  // running one obsolete.
  QFuture<void> second = c->reloadHistory();
  pump();
  ASSERT_EQ(heldHistory_.size(), 2u);
  // The obsolete reply is delivered first, while the new one is still open. If it were applied,
  // n0000 and the cursor "old" would show up.
  heldHistory_[0]->addResult(unreadPage(numbered(0, 1), 1, "old"));
  heldHistory_[0]->finish();
  wait(first);
  EXPECT_TRUE(c->items().empty());
  heldHistory_[1]->addResult(unreadPage(numbered(5, 2), 1));
  heldHistory_[1]->finish();
  wait(second);
  EXPECT_EQ(idsOf(c->items()), (QStringList{"n0005", "n0006"}));
  EXPECT_FALSE(c->hasMore());
  EXPECT_FALSE(c->isLoading());
}

TEST(NotificationDisplayOrder, NewestFirstThenTextThenId) {
  // This is the pool of records and not the final order: "garbage" stands last here and comes
  // second after sorting.
  const std::vector<AppUserNotification> expected = {
      note("z", "no date"),                         // texts: "no date" > "2026…" > "2025…"
      note("b", "2026-03-01T08:30:00.250Z"),        // fraction is later than the whole second
      note("b", "2026-03-01T10:30:00+02:00"),       // same instant as the next: id decides
      note("a", "2026-03-01T08:30:00Z"),
      note("y", "garbage"),
  };
  // Shuffled, because stable_sort keeps the order of equal elements and an already sorted input
  // could hide a comparison that does nothing.
  std::vector<AppUserNotification> sorted = {expected[4], expected[3], expected[0], expected[2], expected[1]};
  std::stable_sort(sorted.begin(), sorted.end(), Controller::displayOrder);
  // "garbage" against dates compares as text: 'g' > '2', so it precedes
  // every date but follows "no date".
  std::vector<QString> order;
  for (const auto& n : sorted) order.push_back(n.id + "@" + n.createdAt);
  EXPECT_EQ(order, (std::vector<QString>{"z@no date", "y@garbage", "b@2026-03-01T08:30:00.250Z",
                                         "b@2026-03-01T10:30:00+02:00", "a@2026-03-01T08:30:00Z"}));
  // Ids compare by code points of their composed forms: "é" composed equals
  // "e" + combining acute, and U+1F600 sorts above U+FFFD.
  EXPECT_FALSE(Controller::displayOrder(note("\xC3\xA9", "t"), note("e\xCC\x81", "t")));
  // False in both directions means equivalent, which a sort needs for equal ids.
  EXPECT_FALSE(Controller::displayOrder(note("e\xCC\x81", "t"), note("\xC3\xA9", "t")));
  // Larger ids come first. In UTF-16, U+1F600 starts with the surrogate D83D, which is below FFFD,
  // so comparing QString units would give the opposite result.
  EXPECT_TRUE(Controller::displayOrder(note("\xF0\x9F\x98\x80", "t"), note("\xEF\xBF\xBD", "t")));
}

TEST_F(NotificationControllerTest, UnreadLoudNotificationsAreOfferedOnceInOneToast) {
  const QString announcedKey = QStringLiteral("vorlane.notifications.https://api.example.u1.announced");
  // The newest of the three, so it would lead the toast if silent ones were not left out.
  AppUserNotification quiet = note("q", "2026-01-03T00:00:00Z");
  quiet.silent = true;
  const AppUserNotification older = note("a", "2026-01-01T00:00:00Z");
  const AppUserNotification newer = note("b", "2026-01-02T00:00:00Z");
  auto c = make();
  int published = 0;
  QObject::connect(c.get(), &Controller::toastChanged, c.get(), [&] { ++published; });
  // One page per refresh of this controller. The third holds just known notifications and must
  // stay without effect.
  pages_ = {unreadPage({older, quiet}, 2), unreadPage({older, newer, quiet}, 3), unreadPage({older, newer}, 2)};
  wait(c->refresh());
  ASSERT_TRUE(c->toast());
  // A toast of a single message carries that message's own title and content, as the next checks
  // show; from two on the title is a summary with the number.
  EXPECT_EQ(c->toast()->messages, std::vector<AppUserNotification>{older});
  EXPECT_EQ(c->toast()->title, older.title);
  EXPECT_EQ(c->toast()->content, older.content);
  const QUuid first = c->toast()->id;

  // A new one while the first is unseen: one toast of both, newest first.
  wait(c->refresh());
  ASSERT_TRUE(c->toast());
  // The replacement gets a new id, so the two toasts can be told apart.
  EXPECT_NE(c->toast()->id, first);
  EXPECT_EQ(c->toast()->messages, (std::vector<AppUserNotification>{newer, older}));
  EXPECT_EQ(c->toast()->title, QStringLiteral("你有 2 条新通知"));
  // The stored list has the older id first, while the toast shows the newer first. The silent q is
  // not recorded as announced.
  EXPECT_EQ(stored(announcedKey), (QStringList{"a", "b"}));
  EXPECT_EQ(published, 2);

  // Nothing new: no toast again, also not after a restart.
  c->setToast(std::nullopt);
  wait(c->refresh());
  EXPECT_FALSE(c->toast());
  auto restarted = make();
  pages_ = {unreadPage({older, newer}, 2)};
  // The new controller has shown nothing itself; it stays quiet because it reads the announced
  // list from the defaults.
  wait(restarted->refresh());
  EXPECT_FALSE(restarted->toast());

  // Another account starts with its own list and drops the pending toast.
  pages_ = {unreadPage({note("c")}, 1)};
  wait(restarted->refresh());
  ASSERT_TRUE(restarted->toast());
  session_ = account("token-2", QStringLiteral("u2"));
  // The sync alone drops the toast; no refresh is needed. The list of the first user stays under
  // that user's key, and u2 has none yet.
  restarted->syncAccountIdentity();
  EXPECT_FALSE(restarted->toast());
  EXPECT_TRUE(restarted->announcedIds().isEmpty());
}

TEST_F(NotificationControllerTest, TheNewestThousandAnnouncedIdsAreKept) {
  std::vector<AppUserNotification> many;
  // Here a higher number is newer, the reverse of numbered(): n0000 is the oldest.
  for (int i = 0; i < 1005; ++i) {
    const QString id = QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0'));
    many.push_back(AppUserNotification{id, "system", "标题", "内容",
                                       QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(i).toString(Qt::ISODate),
                                       std::nullopt, false});
  }
  auto c = make();
  pages_ = {unreadPage(many, 1005)};
  wait(c->refresh());
  ASSERT_EQ(c->announcedIds().size(), Controller::announcedLimit);
  // Of 1005 ids the five oldest, n0000 to n0004, fall out, and the rest stay from oldest to
  // newest.
  EXPECT_EQ(c->announcedIds().front(), QStringLiteral("n0005"));
  EXPECT_EQ(c->announcedIds().back(), QStringLiteral("n1004"));
  ASSERT_TRUE(c->toast());
  // The limit applies to the remembered ids, not to the toast, which still holds all 1005
  // messages.
  EXPECT_EQ(c->toast()->messages.size(), 1005u);
}

}  // namespace
}  // namespace vorlane

namespace vorlane {
namespace {

// Adds no setup of its own: the tests store a session themselves, because they need one with a
// user id.
class NotificationControllerOnServiceTest : public test::FakeServiceTest {};

TEST_F(NotificationControllerOnServiceTest, TheDefaultClientConfirmsMarksForTheStoredSession) {
  service_.script("/v1/notifications/read", test::FakeService::Reply::json(200, {{"ok", true}}));
  AccountSession::Stored stored = session("token-1");
  stored.userId = QStringLiteral("u7");
  AccountSession::save(stored);
  const PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-notifications"));
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  Controller::Dependencies d = Controller::Dependencies::standard();
  // The standard defaults are replaced, so the test writes to its own file. The controller is
  // declared after them and destroyed before them, which keeps this pointer valid.
  d.defaults = &defaults;
  Controller c(std::move(d));

  test::waitProcessingEvents(c.markRead({"b", "a"}));
  const auto requests = service_.requests("/v1/notifications/read");
  ASSERT_EQ(requests.size(), 1u);
  // Marked as b, a and sent as a, b, in the ascending order of the batches.
  EXPECT_EQ(requests[0].json(), (nlohmann::json{{"ids", {"a", "b"}}}));
  EXPECT_EQ(requests[0].header("Authorization"), QByteArray("Bearer token-1"));
  // With the standard dependencies the namespace in the key is the base URL of the service.
  const QString key = "vorlane.notifications." + service_.baseURL() + ".u7.pending-read";
  EXPECT_EQ(defaults.stringArray(key), QStringList{});
  EXPECT_EQ(c.confirmedReadIds(), (QSet<QString>{"a", "b"}));
  EXPECT_FALSE(c.isLoading());
}

}  // namespace
}  // namespace vorlane

namespace vorlane {
namespace {

// A notification service with a list and read marks, paging by offset.
class NotificationServiceState {
 public:
  void add(const char* id, const char* createdAt, bool read = false) {
    // The handlers run on the service's thread while the test adds entries on its own, so access
    // to the list is locked here and in the two handlers.
    std::lock_guard lock(mutex_);
    list_.push_back({id, createdAt, read});
  }
  test::FakeService::Reply page(const test::FakeService::Recorded& request) {
    std::lock_guard lock(mutex_);
    const nlohmann::json body = request.json();
    const bool unreadOnly = body["unreadOnly"].get<bool>();
    const std::string cursor = body["cursor"].get<std::string>();
    const size_t limit = body["limit"].get<size_t>();
    std::vector<Entry> shown;
    int unread = 0;
    for (const Entry& e : list_) {
      // Counted over the whole list, before the filter and the paging, so the count is the same on
      // each page of a walk.
      if (!e.read) ++unread;
      if (!unreadOnly || !e.read) shown.push_back(e);
    }
    // The dates are texts of one format in UTC, so comparing them as text puts the newest first.
    std::sort(shown.begin(), shown.end(), [](const Entry& a, const Entry& b) { return a.createdAt > b.createdAt; });
    // The cursor is an offset in decimal. One beyond the end skips the loop below and gives an
    // empty page without a next cursor.
    const size_t from = cursor.empty() ? 0 : std::stoul(cursor);
    nlohmann::json items = nlohmann::json::array();
    for (size_t i = from; i < std::min(shown.size(), from + limit); ++i) {
      nlohmann::json item = {{"id", shown[i].id}, {"kind", "system"}, {"title", "t"}, {"content", "c"},
                             {"createdAt", shown[i].createdAt}, {"silent", false}};
      if (shown[i].read) item["readAt"] = "2026-01-09T00:00:00Z";
      items.push_back(item);
    }
    // With five entries and a limit of 2 the cursors are "2" and "4"; the page from 4 reaches 6,
    // past the end, and gets an empty one.
    const std::string next = from + limit < shown.size() ? std::to_string(from + limit) : "";
    return test::FakeService::Reply::json(200, {{"items", items}, {"unreadCount", unread}, {"nextCursor", next}});
  }
  test::FakeService::Reply read(const test::FakeService::Recorded& request) {
    std::lock_guard lock(mutex_);
    const nlohmann::json body = request.json();
    // Unknown ids are passed over and repeated ones change nothing, so sending a mark again is
    // harmless.
    for (const auto& id : body["ids"]) {
      for (Entry& e : list_) {
        if (e.id == id.get<std::string>()) e.read = true;
      }
    }
    return test::FakeService::Reply::json(200, {{"ok", true}});
  }

 private:
  struct Entry {
    std::string id;
    std::string createdAt;
    bool read;
  };
  std::mutex mutex_;
  std::vector<Entry> list_;
};

TEST_F(NotificationControllerOnServiceTest, SignInHistoryMarkPollAndSignOut) {
  // Shared with the service's handlers: a poll still being answered on the
  // service's thread when the test ends reads it after this scope.
  const auto state = std::make_shared<NotificationServiceState>();
  state->add("n1", "2026-01-01T00:00:00Z");
  state->add("n2", "2026-01-02T00:00:00Z");
  state->add("n3", "2026-01-03T00:00:00Z", true);
  service_.scriptHandler("/v1/notifications", [state](const auto& r) { return state->page(r); });
  service_.scriptHandler("/v1/notifications/read", [state](const auto& r) { return state->read(r); });

  const PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(test::uniqueName("vorlane-notifications"));
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  std::deque<std::shared_ptr<QPromise<void>>> sleeps;
  Controller::Dependencies d = Controller::Dependencies::standard();
  d.defaults = &defaults;
  // The token is ignored and the promises are never finished, so a wait, once begun, lasts to the
  // end of the test. A new entry in sleeps tells that the poll pass is over.
  d.sleep = [&](double, const std::shared_ptr<CancellationToken>&) {
    sleeps.push_back(std::make_shared<QPromise<void>>());
    sleeps.back()->start();
    return sleeps.back()->future();
  };
  d.jitter = [] { return 0.0; };
  Controller c(std::move(d));
  const QString key = "vorlane.notifications." + service_.baseURL() + ".u7.pending-read";

  AccountSession::Stored stored = session("token-1");
  stored.userId = QStringLiteral("u7");
  AccountSession::save(stored);
  c.syncAccountIdentity();
  test::waitProcessingEvents(c.refresh());
  EXPECT_EQ(c.unreadCount(), 2);
  // The pass counts n1 and n2 as unread but fills no list: items appear only once the history has
  // been loaded.
  EXPECT_TRUE(c.items().empty());

  test::waitProcessingEvents(c.reloadHistory());
  EXPECT_EQ(idsOf(c.items()), (QStringList{"n3", "n2", "n1"}));
  EXPECT_EQ(c.items()[1].readAt, std::nullopt);

  test::waitProcessingEvents(c.markRead({"n2"}));
  EXPECT_TRUE(c.pendingReadIds().isEmpty());
  EXPECT_EQ(defaults.stringArray(key), QStringList{});
  // The shown list is updated as well, without another reloadHistory().
  EXPECT_TRUE(c.items()[1].readAt.has_value());
  EXPECT_EQ(c.unreadCount(), 1);

  // A poll pass brings a new one to the top of the window.
  state->add("n4", "2026-01-04T00:00:00Z");
  c.startPolling();
  // startPolling() gives no future to wait on, so the test watches for the first wait. The lists
  // here fit on one page, so no wait between pages comes before it. The deadline turns a hang into
  // failed expectations.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sleeps.empty() && std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents();
  // The history is loaded now, so the same kind of pass also reads the shown window again and
  // brings in n4. Unread are n1 and n4.
  EXPECT_EQ(idsOf(c.items()), (QStringList{"n4", "n3", "n2", "n1"}));
  EXPECT_EQ(c.unreadCount(), 2);
  EXPECT_EQ(c.failureCount(), 0);
  EXPECT_EQ(c.errorMessage(), std::nullopt);

  AccountSession::clear();
  // Signing out empties what is shown. The stored list was already empty after the confirmation
  // and stays so.
  c.setLoggedIn(false);
  c.syncAccountIdentity();
  EXPECT_TRUE(c.items().empty());
  EXPECT_EQ(c.unreadCount(), 0);
  EXPECT_TRUE(c.pendingReadIds().isEmpty());
  EXPECT_EQ(defaults.stringArray(key), QStringList{});
}

}  // namespace
}  // namespace vorlane
