/*
 * Runs the account session and Keychain against a real Secret Service without touching the user's
 * own. The KeyringSession tests start this same program again with a prepared environment and a
 * filter naming one suite, then judge it by its exit code and its printed passes. The KeyringInBus
 * and KeyringAbsent suites do the actual work and skip themselves unless the child variable names
 * their mode. In an ordinary run they therefore show as skipped, and their results arrive through
 * the KeyringSession tests.
 */
#include <gtest/gtest.h>

#include "core/info_dictionary.h"
#include "platform/keychain/keychain.h"
#include "platform/process/private_temporary_folder.h"
#include "service/account_session.h"
#include "service_test_support.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QProcess>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

// The keyring tests run in a child copy of this program: inside a private
// session bus (dbus-run-session) with an unlocked gnome-keyring holding only
// secrets, or with no bus at all. HOME, the runtime and data folders are
// temporary and there is no display, so nothing of the machine's keyring is
// seen or touched.
constexpr const char* kChildVariable = "VORLANE_KEYRING_CHILD";

bool inChild(const char* mode) { return qEnvironmentVariable(kChildVariable) == QLatin1String(mode); }

// Runs one suite in a child and returns its merged output. The temporary home is a local, so it
// stays in place until the child has ended. A child that crashed or was killed reports -1, which
// no passing run gives.
QString runChild(const char* mode, const QString& filter, int* exitCode) {
  PrivateTemporaryFolder home = PrivateTemporaryFolder::create(test::uniqueName("vorlane-keyring"));
  QDir().mkpath(home.filePath(QStringLiteral("run")));
  // The XDG rules ask for a runtime folder that only its owner can enter, and programs using it
  // may refuse any other.
  QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // An inherited bus address would lead the child to the user's own keyring, and an inherited
  // storage variable would override the place under test.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL",
                           "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "VORL_ACCOUNT_STORAGE"}) {
    environment.remove(QString::fromLatin1(name));
  }
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  environment.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(mode));
  const QString self = QCoreApplication::applicationFilePath();
  const QString gtestFilter = QStringLiteral("--gtest_filter=") + filter;
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  if (QString::fromLatin1(mode) == QLatin1String("bus")) {
    // The shell pipes the password to the daemon to unlock the keyring and goes on only if that
    // succeeds. Arguments after the script become $0 and $1, here the program and its filter, so
    // their text needs no quoting. With exec the test program takes the shell's place and its exit
    // code is passed on.
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                 QStringLiteral("printf vorlane-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null "
                                "&& exec \"$0\" \"$1\""),
                 self, gtestFilter});
  } else {
    child.start(self, {gtestFilter});
  }
  // Closes the child's standard input, so anything reading it sees the end instead of waiting.
  child.closeWriteChannel();
  if (!child.waitForFinished(120'000)) {
    child.kill();
    child.waitForFinished();
  }
  *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  return QString::fromUtf8(child.readAll());
}

// The exit code is not enough, because a run in which all tests were skipped or none matched also
// ends with 0. Counting the OK lines shows that they ran, so the number must follow when a test is
// added to the suite.
void expectChildPasses(const char* mode, const char* suite, int tests) {
  int exitCode = 0;
  const QString output = runChild(mode, QString::fromLatin1(suite) + ".*", &exitCode);
  EXPECT_EQ(exitCode, 0) << output.toStdString();
  EXPECT_EQ(output.count(QStringLiteral("[       OK ] ") + suite), tests) << output.toStdString();
}

TEST(KeyringSession, InAPrivateSessionBusWithGnomeKeyring) {
  // Inside a child this test must not start yet another child.
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP();
  expectChildPasses("bus", "KeyringInBus", 2);
}

TEST(KeyringSession, WithoutAnyBus) {
  if (!qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP();
  expectChildPasses("none", "KeyringAbsent", 1);
}

// How many keyring items QtKeychain keeps for the session's service and key.
int storedItems() {
  // QtDBus can marshal a string map only once its type is registered; the search takes its
  // attributes in that form.
  qDBusRegisterMetaType<QMap<QString, QString>>();
  QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                         QStringLiteral("org.freedesktop.Secret.Service"));
  QMap<QString, QString> attributes{{QStringLiteral("server"), QString::fromLatin1(AccountSession::keychainService)},
                                    {QStringLiteral("user"), QString::fromLatin1(AccountSession::keychainAccount)}};
  const QDBusMessage reply = secrets.call(QStringLiteral("SearchItems"), QVariant::fromValue(attributes));
  // An error gives -1, which cannot be mistaken for the 0 or 1 items the tests expect.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return -1;
  int count = 0;
  // SearchItems answers with two lists, the unlocked and the locked items. Both count, so a locked
  // leftover is noticed too.
  for (const QVariant& list : reply.arguments()) {
    QList<QDBusObjectPath> paths;
    list.value<QDBusArgument>() >> paths;
    count += static_cast<int>(paths.size());
  }
  return count;
}

class KeyringInBus : public test::ServiceTest {
 protected:
  void SetUp() override {
    // Skips before the base SetUp() runs, which leaves setUp_ false and makes TearDown() do
    // nothing.
    if (!inChild("bus")) GTEST_SKIP() << "runs inside KeyringSession";
    ServiceTest::SetUp();
    storage_.reset();  // the keyring
  }
  // With no environment named in the dictionary and no storage variable, storagePlace() falls to
  // the keychain; a dev build would otherwise give defaults.
  InfoDictionary::ScopedOverride release_{InfoDictionary::Values{}};
};

TEST_F(KeyringInBus, KeychainStoresReadsReplacesAndRemoves) {
  Keychain& keychain = Keychain::shared();
  // A missing item reads as notFound, distinct from the failed status that a missing bus gives.
  EXPECT_EQ(keychain.read("svc", "k").status, Keychain::Status::notFound);
  EXPECT_EQ(keychain.write("svc", "k", "one").status, Keychain::Status::ok);
  EXPECT_EQ(keychain.write("svc", "k", "two").status, Keychain::Status::ok);
  const Keychain::Result read = keychain.read("svc", "k");
  EXPECT_EQ(read.status, Keychain::Status::ok) << read.errorText.toStdString();
  EXPECT_EQ(read.data, "two");
  EXPECT_EQ(keychain.remove("svc", "k").status, Keychain::Status::ok);
  EXPECT_EQ(keychain.read("svc", "k").status, Keychain::Status::notFound);
}

TEST_F(KeyringInBus, TheSessionIsOneItemThatSurvivesARelaunchUntilItExpires) {
  // Stops here if another place is chosen, since the steps below would then say nothing about the
  // keyring.
  ASSERT_EQ(AccountSession::storagePlace(), AccountSession::StoragePlace::keychain);
  AccountSession::save(session("first"));
  AccountSession::save(session("second"));
  // The second save must replace the first item and not add another beside it.
  EXPECT_EQ(storedItems(), 1);
  AccountSession::resetForTesting();
  EXPECT_EQ(AccountSession::current(), session("second"));
  AccountSession::save(session("old", kNow - 5));
  AccountSession::resetForTesting();
  // Reads past AccountSession to show that the expired item was really stored. The current() call
  // after it is what removes it.
  EXPECT_EQ(Keychain::shared().read(AccountSession::keychainService, AccountSession::keychainAccount).status,
            Keychain::Status::ok);
  EXPECT_FALSE(AccountSession::current());
  EXPECT_EQ(storedItems(), 0);

  // Volatile storage leaves the keyring alone.
  test::ScopedEnvironment volatileStorage("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::save(session("memory"));
  EXPECT_EQ(storedItems(), 0);
  // Cleared while the volatile setting still holds; the setting ends with this body, before
  // TearDown() runs.
  AccountSession::clear();
}

class KeyringAbsent : public test::ServiceTest {
 protected:
  void SetUp() override {
    if (!inChild("none")) GTEST_SKIP() << "runs inside KeyringSession";
    ServiceTest::SetUp();
    storage_.reset();
  }
  InfoDictionary::ScopedOverride release_{InfoDictionary::Values{}};
};

TEST_F(KeyringAbsent, TheSessionLastsForThisProcessOnly) {
  // The limit at the end covers all calls together. It lies below the 25 seconds a D-Bus call
  // waits by default, so one call waiting that long for an answer would fail the test.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(AccountSession::current());
  AccountSession::save(session("t"));
  // A keyring that cannot be reached does not lose the session for the running process; memory
  // still holds it.
  EXPECT_EQ(AccountSession::current(), session("t"));
  EXPECT_EQ(Keychain::shared().read("svc", "k").status, Keychain::Status::failed);
  AccountSession::resetForTesting();
  EXPECT_FALSE(AccountSession::current());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace
}  // namespace vorlane
