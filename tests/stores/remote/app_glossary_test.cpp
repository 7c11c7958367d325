/*
 * Drives AppGlossary against a fake HTTP service with a timer moved by hand, so delays pass
 * without waiting while requests still run through the event loop. An edit goes into the store and
 * is published, which posts a change notice and, for a signed-in account, restarts the timer; when
 * the timer fires, a synchronisation runs and ends with syncFinished. The fixture counts notices
 * and finished runs, and the tests compare these with the requests the service recorded. A change
 * of account takes effect in the store only once the session is saved and accountChanged is
 * posted.
 */
#include <gtest/gtest.h>

#include "core/notification_center.h"
#include "glossary_test_support.h"
#include "service/account_client.h"
#include "stores/remote/app_glossary.h"

#include <QCoreApplication>

namespace vorlane {
namespace {

using nlohmann::json;
using Source = GlossaryStore::Source;
using namespace std::chrono_literals;

// A timer the test moves by hand.
class SteppedTimer final : public GlossarySyncTimer {
 public:
  // There is one slot: a new start replaces the waiting task and its due time, which is what
  // merges edits made close together.
  void start(std::chrono::milliseconds delay, std::function<void()> task) override {
    due_ = now_ + delay;
    task_ = std::move(task);
  }
  void stop() override {
    due_.reset();
    task_ = nullptr;
  }
  // Runs at most one task per call. A task started from within the running one waits for the next
  // advance, even if it falls due inside this step.
  void advance(std::chrono::milliseconds by) {
    const auto target = now_ + by;
    if (due_ && *due_ <= target) {
      // The clock stands at the due time while the task runs, so a delay started inside it counts
      // from there and not from the end of the step.
      now_ = *due_;
      due_.reset();
      // Moved out and cleared before the call, because the task may call start again and clearing
      // afterwards would wipe the new one.
      auto task = std::move(task_);
      task_ = nullptr;
      task();
    }
    now_ = target;
  }
  std::optional<std::chrono::milliseconds> dueIn() const {
    return due_ ? std::optional(*due_ - now_) : std::nullopt;
  }

 private:
  std::chrono::milliseconds now_{0};
  std::optional<std::chrono::milliseconds> due_;
  std::function<void()> task_;
};

class AppGlossaryTest : public test::GlossaryTest {
 protected:
  void SetUp() override {
    GlossaryTest::SetUp();
    // Set before make(), so the glossary is created with the fake service's address in place.
    api_.emplace("VORL_API", service_.baseURL().toUtf8());
    connection_ = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                   [this](const QString& name, const QVariant&) {
                                     if (name == AppGlossary::glossaryChanged) ++changed_;
                                   });
  }
  void TearDown() override {
    QObject::disconnect(connection_);
    // Destroyed while the address override and the base fixture's folder are still in place.
    glossary_.reset();
    api_.reset();
    GlossaryTest::TearDown();
  }

  void make() {
    auto timer = std::make_unique<SteppedTimer>();
    // Ownership moves to the glossary on the next line; this pointer is valid only while glossary_
    // lives.
    timer_ = timer.get();
    glossary_ = std::make_unique<AppGlossary>(base(), std::move(timer));
    QObject::connect(glossary_.get(), &AppGlossary::syncFinished, [this] { ++finished_; });
  }

  // Fires the waiting synchronisation and waits for it to end.
  void runSync(std::chrono::milliseconds after = 0ms) {
    // Read before the timer moves, so a run that ends during advance is counted too.
    const int before = finished_;
    timer_->advance(after);
    waitFor([&] { return finished_ > before; });
  }
  static void waitFor(const std::function<bool()>& done) {
    // Real time, unlike the stepped timer: it only limits how long a hanging request can hold up
    // the test.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(done());
  }
  void signIn(const QString& email, const QString& token) {
    // Saved before the notice goes out, since the notice is what makes the glossary look at the
    // session.
    AccountSession::save(session(email, token));
    NotificationCenter::shared().post(AccountClient::accountChanged);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  std::vector<test::FakeService::Recorded> syncRequests() const {
    return service_.requests(QStringLiteral("/v1/glossary/sync"));
  }
  // Adding changes only the store; publishChanges then posts the notice and schedules the
  // synchronisation.
  void edit(const char* text) {
    glossary_->store().add(QString::fromUtf8(text), Source::manual);
    glossary_->publishChanges();
  }

  test::FakeService service_;
  // Takes service_ by reference, so it must stay declared after it.
  test::FakeGlossaryService remote_{service_};
  std::optional<test::ScopedEnvironment> api_;
  QMetaObject::Connection connection_;
  std::unique_ptr<AppGlossary> glossary_;
  SteppedTimer* timer_ = nullptr;
  int changed_ = 0;
  int finished_ = 0;
};

TEST_F(AppGlossaryTest, EditsCloseTogetherGiveOneSynchronisationTwoSecondsAfterTheLast) {
  AccountSession::save(session("a@example.com", "tok-a"));
  remote_.add("tok-a", {"远程", "manual", false});
  make();
  EXPECT_EQ(glossary_->store().account(), QStringLiteral("a@example.com"));
  runSync();  // the launch synchronisation
  ASSERT_EQ(syncRequests().size(), 1u);
  EXPECT_EQ(glossary_->entries().size(), 1u);

  // Each edit restarts the two seconds. Made at 0, 1500 and 3400 ms, the edits move the due time
  // to 2000, 3500 and 5400; the clock then stops at 5399, one millisecond short, so only the
  // launch request has been sent.
  edit("甲");
  timer_->advance(1500ms);
  edit("乙");
  timer_->advance(1900ms);
  edit("丙");
  timer_->advance(1999ms);
  EXPECT_EQ(syncRequests().size(), 1u);
  EXPECT_EQ(changed_, 4);  // the launch synchronisation and three edits
  runSync(1ms);
  ASSERT_EQ(syncRequests().size(), 2u);
  EXPECT_EQ(syncRequests()[1].json()["changes"].size(), 3u);
  EXPECT_EQ(syncRequests()[1].header("Authorization"), QByteArray("Bearer tok-a"));
  EXPECT_FALSE(glossary_->store().hasPendingChanges());
  EXPECT_TRUE(glossary_->syncError().isNull());
}

TEST_F(AppGlossaryTest, SignedOutEditsStayLocalAndSigningInSwitchesAndSynchronises) {
  make();
  EXPECT_EQ(glossary_->store().account(), QStringLiteral("local"));
  EXPECT_FALSE(timer_->dueIn());
  edit("本地词");
  EXPECT_EQ(changed_, 1);
  EXPECT_EQ(glossary_->entries().size(), 1u);
  EXPECT_FALSE(timer_->dueIn());
  timer_->advance(10s);
  EXPECT_TRUE(syncRequests().empty());

  remote_.add("tok-a", {"账户词", "learned", false});
  const int before = changed_;
  signIn("a@example.com", "tok-a");
  EXPECT_EQ(glossary_->store().account(), QStringLiteral("a@example.com"));
  EXPECT_TRUE(glossary_->entries().empty());  // the account's own glossary, not the local one
  EXPECT_EQ(changed_, before + 1);
  // Signing in schedules without the two-second delay that edits get.
  EXPECT_EQ(timer_->dueIn(), std::optional(0ms));
  runSync();
  ASSERT_EQ(syncRequests().size(), 1u);
  // The exact body shows that the term added while signed out is not uploaded to the account.
  EXPECT_EQ(syncRequests()[0].json(), json({{"changes", json::array()}}));
  ASSERT_EQ(glossary_->entries().size(), 1u);
  EXPECT_EQ(glossary_->entries()[0].term, QStringLiteral("账户词"));

  // Signing out returns to the local glossary and sends nothing.
  AccountSession::clear();
  NotificationCenter::shared().post(AccountClient::accountChanged);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(glossary_->store().account(), QStringLiteral("local"));
  EXPECT_EQ(glossary_->entries().size(), 1u);
  EXPECT_EQ(glossary_->entries()[0].term, QStringLiteral("本地词"));
  timer_->advance(10s);
  EXPECT_EQ(syncRequests().size(), 1u);
}

TEST_F(AppGlossaryTest, AFailureShowsItsMessageUntilTheNextSuccess) {
  AccountSession::save(session("a@example.com", "tok-a"));
  // A 200 status is not enough: this reply lacks what the client expects, so the run counts as a
  // failure and the edit stays pending.
  service_.script(QStringLiteral("/v1/glossary/sync"), test::FakeService::Reply::json(200, {{"terms", json::array()}}));
  make();
  edit("甲");
  // The edit replaced the launch synchronisation still waiting in the timer, so the full two
  // seconds must pass.
  runSync(2s);
  EXPECT_EQ(glossary_->syncError(), QStringLiteral("服务响应格式异常"));
  EXPECT_TRUE(glossary_->store().hasPendingChanges());

  service_.script(QStringLiteral("/v1/glossary/sync"), test::FakeService::Reply::json(503, {{"error", "服务维护中"}}));
  glossary_->syncNow();
  runSync();
  EXPECT_EQ(glossary_->syncError(), QStringLiteral("服务维护中"));

  // A fresh fake takes over the replies. It knows no terms, so the single one it holds afterwards
  // must be the edit kept through both failures.
  test::FakeGlossaryService again(service_);
  const int before = changed_;
  glossary_->syncNow();
  runSync();
  EXPECT_TRUE(glossary_->syncError().isNull());
  EXPECT_FALSE(glossary_->store().hasPendingChanges());
  EXPECT_EQ(changed_, before + 1);  // every attempt republishes
  EXPECT_EQ(again.states("tok-a").size(), 1u);

  // An account change clears the message too.
  service_.script(QStringLiteral("/v1/glossary/sync"), test::FakeService::Reply::json(503, {{"error", "服务维护中"}}));
  glossary_->syncNow();
  runSync();
  ASSERT_FALSE(glossary_->syncError().isNull());
  signIn("b@example.com", "tok-b");
  // Cleared by the switch itself; no synchronisation for the new account has been fired yet.
  EXPECT_TRUE(glossary_->syncError().isNull());
}

TEST_F(AppGlossaryTest, ClearLearnedRemovesLearnedTermsAndAlwaysPublishes) {
  AccountSession::save(session("a@example.com", "tok-a"));
  make();
  runSync();
  const int before = changed_;
  glossary_->clearLearned();
  EXPECT_EQ(changed_, before + 1);
  // Nothing was learned, so nothing is pending, yet publishing starts the usual delay.
  EXPECT_EQ(timer_->dueIn(), std::optional(2000ms));
  EXPECT_FALSE(glossary_->store().hasPendingChanges());

  // The line break separates two terms, both stored as learned; the second is removed with the
  // first despite its text, because the source decides.
  glossary_->store().add(QStringLiteral("学到\n手动"), Source::learned);
  glossary_->store().add(QStringLiteral("手动2"), Source::manual);
  glossary_->publishChanges();
  glossary_->clearLearned();
  ASSERT_EQ(glossary_->entries().size(), 1u);
  EXPECT_EQ(glossary_->entries()[0].term, QStringLiteral("手动2"));
  EXPECT_EQ(glossary_->entryList().at(0).toMap().value("source"), QStringLiteral("manual"));
}

TEST_F(AppGlossaryTest, ASignInDuringARunNeverSendsOneAccountsChangesWithAnothersToken) {
  AccountSession::save(session("a@example.com", "tok-a"));
  make();
  runSync();
  QStringList many;
  // 600 terms are more than one request carries, so the run needs a second batch, and the account
  // can change between the two.
  for (int i = 0; i < 600; ++i) many.append(QStringLiteral("甲%1").arg(i));
  glossary_->store().add(many.join(u'\n'), Source::manual);
  remote_.holdNext();
  glossary_->syncNow();
  const int before = finished_;
  timer_->advance(0ms);
  // The launch request and A's first batch. Its reply is held back, so the run is still open when
  // the session changes.
  ASSERT_TRUE(service_.waitForRequests(2));

  // B signs in while A's first batch is under way; the store has not switched yet.
  AccountSession::save(session("b@example.com", "tok-b"));
  waitFor([&] {
    service_.releaseHeld();  // the reply may be recorded a moment before it is held
    return finished_ > before;
  });
  EXPECT_EQ(glossary_->syncError(), QStringLiteral("操作已取消"));
  EXPECT_EQ(syncRequests().size(), 2u);  // the second batch of A never went out
  EXPECT_EQ(glossary_->store().account(), QStringLiteral("a@example.com"));
  // The terms already sent in the first batch stay pending as well, so they go out again when A
  // next synchronises.
  EXPECT_EQ(glossary_->store().snapshot().pending.size(), 600u);

  NotificationCenter::shared().post(AccountClient::accountChanged);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // B's first synchronisation; the loop below looks at every request bearing B's token and expects
  // no changes in it.
  runSync();
  for (const auto& request : syncRequests()) {
    if (request.header("Authorization") == QByteArray("Bearer tok-b")) {
      EXPECT_EQ(request.json()["changes"], json::array());
    }
  }
  EXPECT_EQ(glossary_->store().account(), QStringLiteral("b@example.com"));
  EXPECT_TRUE(glossary_->entries().empty());

  // Opens A's glossary anew from the same folder, to show that the queue and the cursor survived
  // the switch on disk and not just in memory.
  GlossaryStore a(QStringLiteral("a@example.com"), base());
  EXPECT_EQ(a.snapshot().pending.size(), 600u);
  EXPECT_EQ(a.snapshot().cursor, std::optional<QString>(QStringLiteral("0")));
}

}  // namespace
}  // namespace vorlane
