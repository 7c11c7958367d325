// The built program under an X server: it opens its window, a second start
// hands over to it, a terminate signal ends it cleanly, and a crashed run's
// lock is taken over.

#include "platform/process/private_temporary_folder.h"
#include "support/test_paths.h"
#include "support/view/view_test.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace vorlane {
namespace {

constexpr int startTimeoutMs = 30'000;

QString programPath() { return QDir::cleanPath(test::binaryDir() + QStringLiteral("/../bin/vorlane")); }

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A display (our own Xvfb when none is set) and software rendering.
    test::ensureViewApplication();
    ASSERT_TRUE(QFileInfo(programPath()).isExecutable()) << programPath().toStdString();
    home_ = std::make_unique<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(test::uniqueName("program")));
    for (const char* sub : {"config", "data", "cache", "runtime"}) QDir(home_->path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(runtimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  QString runtimeFolder() const { return home_->filePath(QStringLiteral("runtime")); }

  std::unique_ptr<QProcess> start() {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home_->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_->filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vorlane.app.info=true"));
    for (const char* name : {"VORL_API", "VORL_E2E", "DBUS_SESSION_BUS_ADDRESS"}) environment.remove(QString::fromLatin1(name));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(home_->path());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(programPath(), {});
    return process;
  }

  // Waits until the program reports its window's first frame.
  static ::testing::AssertionResult waitForWindow(QProcess& process, QByteArray& errors) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < startTimeoutMs) {
      process.waitForReadyRead(200);
      errors += process.readAllStandardError();
      if (errors.contains("workspace window shown")) return ::testing::AssertionSuccess();
      if (process.state() == QProcess::NotRunning) break;
    }
    return ::testing::AssertionFailure() << "no window; stderr:\n" << errors.toStdString();
  }

  std::unique_ptr<PrivateTemporaryFolder> home_;
};

TEST_F(ProgramTest, OpensItsWindowHandsASecondStartOverAndEndsCleanlyOnSigterm) {
  std::unique_ptr<QProcess> first = start();
  QByteArray errors;
  ASSERT_TRUE(waitForWindow(*first, errors));
  EXPECT_TRUE(QFileInfo::exists(runtimeFolder() + QStringLiteral("/vorlane.lock")));

  std::unique_ptr<QProcess> second = start();
  ASSERT_TRUE(second->waitForFinished(startTimeoutMs));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(first->state(), QProcess::Running);

  ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
  ASSERT_TRUE(first->waitForFinished(startTimeoutMs));
  errors += first->readAllStandardError();
  EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(first->exitCode(), 0) << errors.toStdString();
  EXPECT_FALSE(QFileInfo::exists(runtimeFolder() + QStringLiteral("/vorlane.lock")));
}

TEST_F(ProgramTest, TakesOverTheLockOfACrashedRun) {
  std::unique_ptr<QProcess> crashed = start();
  QByteArray errors;
  ASSERT_TRUE(waitForWindow(*crashed, errors));
  crashed->kill();
  ASSERT_TRUE(crashed->waitForFinished(startTimeoutMs));
  ASSERT_TRUE(QFileInfo::exists(runtimeFolder() + QStringLiteral("/vorlane.lock")));

  std::unique_ptr<QProcess> next = start();
  QByteArray nextErrors;
  ASSERT_TRUE(waitForWindow(*next, nextErrors));
  next->terminate();
  ASSERT_TRUE(next->waitForFinished(startTimeoutMs));
  EXPECT_EQ(next->exitCode(), 0);
}

}  // namespace
}  // namespace vorlane
