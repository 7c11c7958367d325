// The built program under an X server and over the fake service: it opens
// its window, a second start hands over to it (also when the runtime folder
// is too deep for a socket), a terminate signal saves and ends it cleanly,
// and a crashed run's lock is taken over.

#include "platform/process/private_temporary_folder.h"
#include "core/user_defaults.h"
#include "service/account_controller.h"
#include "service/account_session.h"
#include "support/fake_service.h"
#include "support/private_test_home.h"
#include "support/test_paths.h"
#include "support/view/view_test.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <memory>

namespace vorlane {
namespace {

// Bounds each wait on its own, in milliseconds, not the test as a whole: a test with several waits
// may take a multiple of it.
constexpr int startTimeoutMs = 30'000;

// Found relative to the test binaries; cleanPath folds the "..", so /b/tests/../bin/vorlane
// becomes /b/bin/vorlane.
QString programPath() { return QDir::cleanPath(test::binaryDir() + QStringLiteral("/../bin/vorlane")); }

class ProgramTest : public ::testing::Test {
 protected:
  // Gives each test its own home and fake service. The display comes first because the environment
  // copied below has to carry it to the child process.
  void SetUp() override {
    // A display (our own Xvfb when none is set) and software rendering.
    test::ensureViewApplication();
    serviceHolder_.emplace();
    ASSERT_TRUE(QFileInfo(programPath()).isExecutable()) << programPath().toStdString();
    home_ = std::make_unique<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(test::uniqueName("program")));
    environment_ = QProcessEnvironment::systemEnvironment();  // with the display just set
    test::prepareProgramHome(*home_, environment_);
  }

  QString runtimeFolder() const { return home_->filePath(QStringLiteral("runtime")); }

  // Starts the program without waiting for it; a failed start shows up later, in waitForWindow or
  // waitForFinished. The caller owns the process, and QProcess kills a child that still runs when
  // it is destroyed, so a test that stops early leaves none behind.
  std::unique_ptr<QProcess> start(const QMap<QString, QString>& extra = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = environment_;
    // The tests follow the program through its info messages on stderr, such as "workspace window
    // shown"; without this rule those waits could run into their time limit.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vorlane.app.info=true"));
    // Values inherited from the shell that runs the tests must not steer the program. VORL_API is
    // set again just below, to the fake service.
    for (const char* name : {"VORL_API", "VORL_E2E", "VORL_UPDATE_E2E", "VORL_ACCOUNT_STORAGE", "DBUS_SESSION_BUS_ADDRESS"}) {
      environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("VORL_API"), service().baseURL());
    // Applied last, so a test can override anything above, even bring back a variable just
    // removed, as the signed-in test does with VORL_ACCOUNT_STORAGE.
    for (auto it = extra.begin(); it != extra.end(); ++it) environment.insert(it.key(), it.value());
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(home_->path());
    // Keeps stderr apart from stdout, since the tests search readAllStandardError for messages.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(programPath(), {});
    return process;
  }

  // Waits until the program reports its window's first frame.
  static ::testing::AssertionResult waitForWindow(QProcess& process, QByteArray& errors) {
    // Adds to the caller's buffer and searches all of it, because a message may arrive split over
    // two reads. The caller goes on using the same buffer for later messages, so nothing read here
    // is lost to it.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < startTimeoutMs) {
      // The result is ignored: the short wait just paces the loop, so that the clock and the
      // process state are looked at about every 200 ms.
      process.waitForReadyRead(200);
      errors += process.readAllStandardError();
      if (errors.contains("workspace window shown")) return ::testing::AssertionSuccess();
      // Looked at after the read, so the last output of a program that ended early still counts
      // and appears in the failure text.
      if (process.state() == QProcess::NotRunning) break;
    }
    return ::testing::AssertionFailure() << "no window; stderr:\n" << errors.toStdString();
  }

  // The workspace snapshots the program saved.
  QStringList savedWorkspaces() const {
    // Searches the subfolders too, so a test needs no knowledge of where under data an account's
    // snapshot lies.
    QStringList found;
    QDirIterator it(home_->filePath(QStringLiteral("data")), {QStringLiteral("workspace.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
  }

  // Declared before the service, so it is destroyed after it. The processes are locals of the test
  // bodies and are gone before either.
  std::unique_ptr<PrivateTemporaryFolder> home_;
  // The system's environment with HOME and the XDG folders in home_.
  QProcessEnvironment environment_;
  std::optional<test::FakeService> serviceHolder_;
  test::FakeService& service() { return *serviceHolder_; }
};

TEST_F(ProgramTest, OpensItsWindowHandsASecondStartOverAndEndsCleanlyOnSigterm) {
  std::unique_ptr<QProcess> first = start();
  QByteArray errors;
  ASSERT_TRUE(waitForWindow(*first, errors));
  EXPECT_TRUE(QFileInfo::exists(runtimeFolder() + QStringLiteral("/vorlane.lock")));

  // Nobody is signed in: the update check and the announcements, no models.
  EXPECT_TRUE(service().waitForRequests(2));
  // Two requests were awaited, one for each of these paths; the models list must still be empty at
  // that point.
  EXPECT_FALSE(service().requests(QStringLiteral("/v1/app/update-check")).empty());
  EXPECT_FALSE(service().requests(QStringLiteral("/v1/app/announcements")).empty());
  EXPECT_TRUE(service().requests(QStringLiteral("/v1/app/models")).empty());

  // Same home and runtime folder as the first, so it meets the first one's lock: it must end by
  // itself with code 0 while the first keeps running.
  std::unique_ptr<QProcess> second = start();
  ASSERT_TRUE(second->waitForFinished(startTimeoutMs));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);
  QElapsedTimer clock;
  clock.start();
  // The buffer still holds what waitForWindow read, so a message that came early is found without
  // another wait.
  while (!errors.contains("a later start asked for the window") && clock.elapsed() < startTimeoutMs) {
    first->waitForReadyRead(200);
    errors += first->readAllStandardError();
  }
  EXPECT_TRUE(errors.contains("a later start asked for the window")) << errors.toStdString();

  ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
  ASSERT_TRUE(first->waitForFinished(startTimeoutMs));
  // Takes in what was written while the program was ending, so that the failure texts below show
  // it.
  errors += first->readAllStandardError();
  EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(first->exitCode(), 0) << errors.toStdString();
  // A clean end removes the lock file; after a kill it stays, as TakesOverTheLockOfACrashedRun
  // checks.
  EXPECT_FALSE(QFileInfo::exists(runtimeFolder() + QStringLiteral("/vorlane.lock")));
}

TEST_F(ProgramTest, ASignedInUserIsSavedOnSigterm) {
  // A session kept in the defaults, with auto-login: the program opens on
  // the workspace and its hooks reach the service with that session.
  {
    // Written straight into the file the program will read, in a block of its own so that this
    // object is gone before the program starts.
    UserDefaults defaults(home_->filePath(QStringLiteral("config/Vorlane/Vorlane.json")));
    // The third value is the expiry in seconds since the epoch, one hour ahead, so the session is
    // still valid when the program reads it.
    const AccountSession::Stored session{QStringLiteral("someone@example.com"), QStringLiteral("token-kept"),
                                         double(QDateTime::currentSecsSinceEpoch()) + 3600, QStringLiteral("user-3")};
    defaults.set(QString::fromLatin1(AccountSession::defaultsKey),
                 QByteArray::fromStdString(nlohmann::json(session).dump()));
    defaults.set(QString::fromLatin1(AccountController::autoLoginKey), true);
  }
  // start() removes VORL_ACCOUNT_STORAGE, so it is passed here again: "defaults" makes the program
  // take its session from the file written above.
  std::unique_ptr<QProcess> program = start({{QStringLiteral("VORL_ACCOUNT_STORAGE"), QStringLiteral("defaults")}});
  QByteArray errors;
  ASSERT_TRUE(waitForWindow(*program, errors));
  QElapsedTimer clock;
  clock.start();
  // True once some notifications request carries the kept token; requests without it are passed
  // over rather than counted as failures.
  const auto signedRequests = [&] {
    for (const test::FakeService::Recorded& request : service().requests(QStringLiteral("/v1/notifications"))) {
      if (request.header("Authorization") == QByteArray("Bearer token-kept")) return true;
    }
    return false;
  };
  // Waits for both kinds of request, as their order is not fixed. On a timeout the loop just ends
  // and the expectations below report which one is missing.
  while ((service().requests(QStringLiteral("/v1/app/models")).empty() || !signedRequests()) &&
         clock.elapsed() < startTimeoutMs) {
    QThread::msleep(50);
  }
  EXPECT_FALSE(service().requests(QStringLiteral("/v1/app/models")).empty());
  EXPECT_TRUE(signedRequests());
  // No snapshot exists before the signal, so the single one found afterwards must come from the
  // quit.
  EXPECT_TRUE(savedWorkspaces().isEmpty());

  ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
  ASSERT_TRUE(program->waitForFinished(startTimeoutMs));
  errors += program->readAllStandardError();
  EXPECT_EQ(program->exitCode(), 0) << errors.toStdString();
  EXPECT_TRUE(errors.contains("saving and quitting on request"));
  EXPECT_EQ(savedWorkspaces().size(), 1) << errors.toStdString();
  // The account had no snapshot before this start: that is no read failure.
  EXPECT_FALSE(errors.contains("项目快照读取失败")) << errors.toStdString();
  EXPECT_FALSE(QFileInfo::exists(runtimeFolder() + QStringLiteral("/vorlane.lock")));
}

TEST_F(ProgramTest, ARuntimeFolderTooDeepForASocketStillOpensTheWindowAndHandsASecondStartOver) {
  // 107 bytes: no local socket can lie in it.
  QString deep = home_->filePath(QStringLiteral("deep-runtime-"));
  while (QFile::encodeName(deep).size() < 107) deep += QLatin1Char('x');
  // The padding counts encoded bytes, not characters, because the limit on a socket path is in
  // bytes. On Linux that path has 108 bytes with its closing null, so a folder of 107 leaves no
  // room even for a slash and a name.
  ASSERT_TRUE(QDir().mkpath(deep));
  // Access for the owner alone, as the XDG rules ask of a runtime folder.
  ASSERT_TRUE(QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  // Both starts get this same map: the second can find the first one's socket outside the runtime
  // folder only if they agree on TMPDIR as well.
  const QMap<QString, QString> runtime{{QStringLiteral("XDG_RUNTIME_DIR"), deep},
                                       {QStringLiteral("TMPDIR"), home_->filePath(QStringLiteral("tmp"))}};
  ASSERT_TRUE(QDir().mkpath(home_->filePath(QStringLiteral("tmp"))));

  std::unique_ptr<QProcess> first = start(runtime);
  QByteArray errors;
  ASSERT_TRUE(waitForWindow(*first, errors));
  // The lock is a plain file, free of the socket limit: 107 bytes and the 13 of "/vorlane.lock"
  // make a path of 120.
  EXPECT_TRUE(QFileInfo::exists(deep + QStringLiteral("/vorlane.lock")));

  std::unique_ptr<QProcess> second = start(runtime);
  ASSERT_TRUE(second->waitForFinished(startTimeoutMs));
  EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
  QElapsedTimer clock;
  clock.start();
  while (!errors.contains("a later start asked for the window") && clock.elapsed() < startTimeoutMs) {
    first->waitForReadyRead(200);
    errors += first->readAllStandardError();
  }
  EXPECT_TRUE(errors.contains("a later start asked for the window")) << errors.toStdString();

  ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
  ASSERT_TRUE(first->waitForFinished(startTimeoutMs));
  EXPECT_EQ(first->exitCode(), 0) << errors.toStdString();
}

TEST_F(ProgramTest, TakesOverTheLockOfACrashedRun) {
  std::unique_ptr<QProcess> crashed = start();
  QByteArray errors;
  ASSERT_TRUE(waitForWindow(*crashed, errors));
  // SIGKILL cannot be caught, so the program has no chance to tidy up and its lock file stays,
  // which the assertion below makes sure of before the next start.
  crashed->kill();
  ASSERT_TRUE(crashed->waitForFinished(startTimeoutMs));
  ASSERT_TRUE(QFileInfo::exists(runtimeFolder() + QStringLiteral("/vorlane.lock")));

  std::unique_ptr<QProcess> next = start();
  // A fresh buffer: the first one already holds "workspace window shown" and would let
  // waitForWindow succeed at once.
  QByteArray nextErrors;
  // A start that took the old lock for a running program would hand over and end without a window,
  // so the window proves the takeover.
  ASSERT_TRUE(waitForWindow(*next, nextErrors));
  next->terminate();
  ASSERT_TRUE(next->waitForFinished(startTimeoutMs));
  EXPECT_EQ(next->exitCode(), 0);
}

}  // namespace
}  // namespace vorlane
