/*
 * Checks AccountSession through its static interface: where the session is kept, when it counts as
 * expired, how a clear is tied to a token, and what the stored JSON may look like. The fixture
 * starts each test on volatile storage with the clock held at kNow, and a test moves to the
 * defaults store by calling useDefaults(). Persistence is tested by saving, dropping the in-memory
 * copy with relaunch() and reading again, so that the second read has to come from storage. Some
 * tests write the defaults store directly to plant or remove an item behind the session's back.
 */
#include <gtest/gtest.h>

#include "core/info_dictionary.h"
#include "core/user_defaults.h"
#include "service/account_session.h"
#include "service_test_support.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

namespace vorlane {
namespace {

using Place = AccountSession::StoragePlace;
using test::ScopedEnvironment;

// Tests that call useDefaults() replace the volatile setting of the base fixture. The setting
// stays in force through TearDown(), so the closing clear() works on the same store the test used.
class AccountSessionTest : public test::ServiceTest {
 protected:
  static QString key() { return QString::fromLatin1(AccountSession::defaultsKey); }
  // Defaults storage, as a development build has it.
  void useDefaults() { storage_.emplace("VORL_ACCOUNT_STORAGE", "defaults"); }
  // Stands in for a new process: memory is forgotten while whatever was stored stays, so the next
  // current() has to load it.
  static void relaunch() { AccountSession::resetForTesting(); }
};

// A set variable decides before the build is looked at: "keychain" with a dev build still gives
// the keychain. Matching is exact, so "Volatile" is not taken for "volatile". With no variable,
// only the dev environment of these rows selects defaults.
TEST_F(AccountSessionTest, StoragePlaceFollowsTheVariableThenTheBuild) {
  struct Row {
    std::optional<QByteArray> variable;
    std::optional<QString> environment;
    Place expected;
  };
  const std::vector<Row> rows = {
      {QByteArray("volatile"), QStringLiteral("dev"), Place::volatileMemory},
      {QByteArray("defaults"), std::nullopt, Place::defaults},
      {QByteArray("keychain"), QStringLiteral("dev"), Place::keychain},
      {QByteArray(""), QStringLiteral("dev"), Place::keychain},
      {QByteArray("Volatile"), std::nullopt, Place::keychain},
      {std::nullopt, QStringLiteral("dev"), Place::defaults},
      {std::nullopt, QStringLiteral("test"), Place::keychain},
      {std::nullopt, std::nullopt, Place::keychain},
  };
  // Both overrides live for one row only, so no row sees the variable or the dictionary of the one
  // before.
  for (const Row& row : rows) {
    ScopedEnvironment variable("VORL_ACCOUNT_STORAGE", row.variable);
    InfoDictionary::Values values;
    if (row.environment) values["VorlaneEnvironment"] = *row.environment;
    InfoDictionary::ScopedOverride info(values);
    EXPECT_EQ(AccountSession::storagePlace(), row.expected)
        << row.variable.value_or("-").toStdString() << " " << row.environment.value_or("-").toStdString();
  }
}

TEST_F(AccountSessionTest, ExpiryAndUserIdAtTheExactExpiryTime) {
  double now = kNow;
  // The clock reads the local on each call, so assigning to now moves the time for all later
  // session calls.
  AccountSession::setClockForTesting([&] { return now; });
  AccountSession::save(session("t", kNow + 10));
  // The session is valid here, so the refusal comes from the token alone: "other" is not the
  // stored "t".
  EXPECT_FALSE(AccountSession::updateUserId("u1", "other"));
  now = kNow + 9.5;
  EXPECT_TRUE(AccountSession::updateUserId("u1", "t"));
  EXPECT_EQ(AccountSession::current()->userId, "u1");
  // Expiry is inclusive: a session with expiresAt kNow + 10 is valid at kNow + 9.5 and gone at
  // exactly kNow + 10.
  now = kNow + 10;
  EXPECT_FALSE(AccountSession::updateUserId("u2", "t"));  // not erased here
  EXPECT_TRUE(AccountSession::clear(std::optional<QString>("t")));  // expired but present: erased
  // The clock already stands at kNow + 10, so this session is expired from the moment it is saved.
  AccountSession::save(session("t", kNow + 10));
  EXPECT_FALSE(AccountSession::current());
  EXPECT_FALSE(AccountSession::isLoggedIn());
}

// The optional holds the token the caller believes is current. No token or one differing only in
// case leaves the session alone, and the result says whether something was erased.
TEST_F(AccountSessionTest, ConditionalClearNeedsTheSameToken) {
  AccountSession::save(session("t"));
  EXPECT_FALSE(AccountSession::clear(std::optional<QString>()));
  EXPECT_FALSE(AccountSession::clear(std::optional<QString>("T")));
  EXPECT_TRUE(AccountSession::current());
  EXPECT_TRUE(AccountSession::clear(std::optional<QString>("t")));
  EXPECT_FALSE(AccountSession::current());
}

TEST_F(AccountSessionTest, ATokenlessConditionalClearNeverLoads) {
  useDefaults();
  // Written as a QByteArray because a stored QString is read as no session, even with the same
  // JSON in it.
  UserDefaults::standard().set(key(), QByteArray(nlohmann::json(session("t")).dump().c_str()));
  relaunch();
  EXPECT_FALSE(AccountSession::clear(std::optional<QString>()));
  // Not loaded: removing the stored data now shows in the first real read.
  UserDefaults::standard().remove(key());
  // Had the clear loaded the session, it would now sit in memory and be returned although the
  // stored item is gone.
  EXPECT_FALSE(AccountSession::current());
}

TEST_F(AccountSessionTest, VolatileStorageLastsOneProcessAndTouchesNoStore) {
  // The defaults store is shared by the whole test program, so an item left earlier would make the
  // check for an untouched store fail.
  UserDefaults::standard().remove(key());
  AccountSession::save(session("t"));
  EXPECT_EQ(AccountSession::current(), session("t"));
  EXPECT_FALSE(UserDefaults::standard().object(key()).isValid());
  relaunch();
  EXPECT_FALSE(AccountSession::current());
}

TEST_F(AccountSessionTest, DefaultsStorageSurvivesARelaunchUntilItExpires) {
  useDefaults();
  AccountSession::Stored stored = session("t");
  stored.userId = QStringLiteral("42");
  AccountSession::save(stored);
  relaunch();
  EXPECT_EQ(AccountSession::current(), stored);
  // Saving does not look at the expiry: the item reaches the store, and it is the first read after
  // the relaunch that drops it.
  AccountSession::save(session("t", kNow - 1));
  relaunch();
  EXPECT_TRUE(UserDefaults::standard().data(key()));
  EXPECT_FALSE(AccountSession::current());
  EXPECT_FALSE(UserDefaults::standard().data(key()));  // dropped from storage too
  // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so the file holding
  // the token must be open to its owner only.
  EXPECT_EQ(QFile::permissions(UserDefaults::standard().filePath()) & 0x0077, 0);
}

// A missing or null userId is allowed, but a userId of the wrong type rejects the whole item. The
// expiry used is 1800003600, which is kNow + 3600, so rows expected to give nothing fail on
// decoding and not on age.
TEST_F(AccountSessionTest, StoredItemsThatDoNotDecodeReadAsNoSession) {
  useDefaults();
  struct Row {
    const char* name;
    QVariant stored;
    std::optional<AccountSession::Stored> expected;
  };
  AccountSession::Stored withoutUser = session("t");
  const std::vector<Row> rows = {
      {"no userId", QByteArray(R"({"email":"a@b.c","accessToken":"t","expiresAt":1800003600})"),
       AccountSession::Stored{"a@b.c", "t", 1800003600, std::nullopt}},
      {"null userId", QByteArray(R"({"email":"a@b.c","accessToken":"t","expiresAt":1800003600,"userId":null})"),
       AccountSession::Stored{"a@b.c", "t", 1800003600, std::nullopt}},
      {"no expiresAt", QByteArray(R"({"email":"a@b.c","accessToken":"t"})"), std::nullopt},
      {"text expiresAt", QByteArray(R"({"email":"a@b.c","accessToken":"t","expiresAt":"1800003600"})"), std::nullopt},
      {"numeric userId", QByteArray(R"({"email":"a@b.c","accessToken":"t","expiresAt":1800003600,"userId":4})"),
       std::nullopt},
      {"not JSON", QByteArray("{email"), std::nullopt},
      {"array", QByteArray("[]"), std::nullopt},
      {"a string, not data", QString(R"({"email":"a@b.c","accessToken":"t","expiresAt":1800003600})"), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UserDefaults::standard().set(key(), row.stored);
    // Without this the session cached for the previous row would answer and the new item would
    // never be read.
    relaunch();
    EXPECT_EQ(AccountSession::current(), row.expected);
  }
}

TEST_F(AccountSessionTest, TheJSONFormHasTheFieldNames) {
  AccountSession::Stored stored = session("t");
  // Comparing whole objects also shows that an unset userId leaves its key out instead of writing
  // null.
  EXPECT_EQ(nlohmann::json(stored),
            nlohmann::json::parse(R"({"email":"user@example.com","accessToken":"t","expiresAt":1800003600})"));
  stored.userId = QStringLiteral("7");
  EXPECT_EQ(nlohmann::json(stored)["userId"], "7");
}

TEST_F(AccountSessionTest, ConcurrentReadsSavesAndClearsStayConsistent) {
  useDefaults();
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // Each thread needs its own t, so it is copied; torn is shared and outlives the threads
    // because all are joined below.
    threads.emplace_back([t, &torn] {
      for (int i = 0; i < 200; ++i) {
        const QString token = QStringLiteral("token-%1-%2").arg(t).arg(i);
        // Shifting by t makes threads run different calls at the same i: at i = 2, thread 1 reads
        // while thread 2 saves.
        switch ((t + i) % 4) {
          case 0:
            AccountSession::save({token, token, kNow + 100, std::nullopt});
            break;
          case 1:
            AccountSession::clear(std::optional<QString>(token));
            break;
          case 2:
            AccountSession::updateUserId(token, token);
            break;
          default:
            // A session is always one whole save: its e-mail and token agree.
            if (const auto s = AccountSession::current(); s && s->email != s->accessToken) torn = true;
            break;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(torn);
  // With all threads joined nothing changes the session any more, so memory and storage can be
  // compared. A save that reached the two in different orders would show here.
  const std::optional<AccountSession::Stored> last = AccountSession::current();
  relaunch();
  EXPECT_EQ(AccountSession::current(), last);  // storage holds what memory held
}

}  // namespace
}  // namespace vorlane
