// One running program per user: the lock and the socket in the runtime
// folder, and a socket of its own elsewhere when that folder's path is too
// long for one; a later start still finds the first and asks it to raise.

#include "app/entry/single_instance.h"

#include "support/scoped_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlane {
namespace {

constexpr qsizetype kSocketPathBytes = sizeof(sockaddr_un::sun_path);

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temporary_.isValid() && runtimes_.isValid());
    if (QCoreApplication::instance() == nullptr) application_.emplace(argc_, argv_);
  }

  // A runtime folder whose path is `bytes` long.
  QString runtimeFolder(qsizetype bytes) const {
    QString path = runtimes_.path() + QStringLiteral("/run");
    while (QFile::encodeName(path).size() < bytes) path += QLatin1Char('x');
    path.truncate(bytes);
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
  }

  // Starts a second program's instance on the folder: it should hand over.
  static ::testing::AssertionResult handsOver(const QString& folder, SingleInstance& first) {
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    SingleInstance second(folder);
    if (const SingleInstance::Role role = second.start(); role != SingleInstance::Role::raisedOther)
      return ::testing::AssertionFailure() << "second start: " << int(role) << " " << second.error().toStdString();
    if (!raised.wait(5000)) return ::testing::AssertionFailure() << "the first was never asked to raise";
    return ::testing::AssertionSuccess();
  }

  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  std::optional<QCoreApplication> application_;
  QTemporaryDir temporary_;
  QTemporaryDir runtimes_;
  // The temporary folder the instance falls back on, the test's own.
  test::ScopedEnvironment tmpdir_{"TMPDIR", QFile::encodeName(temporary_.path())};
};

TEST_F(SingleInstanceTest, TheSocketLiesInTheRuntimeFolderWhenItFits) {
  const QString folder = runtimeFolder(kSocketPathBytes - 18);  // just room for the socket as Qt binds it
  SingleInstance first(folder);
  ASSERT_EQ(first.start(), SingleInstance::Role::primary) << first.error().toStdString();
  EXPECT_EQ(first.socketPath(), folder + QStringLiteral("/vorlane.socket"));
  EXPECT_TRUE(QFileInfo::exists(first.lockPath()));
  EXPECT_TRUE(handsOver(folder, first));
}

TEST_F(SingleInstanceTest, ARuntimeFolderTooLongForASocketStillRunsOneInstance) {
  for (const qsizetype bytes : {kSocketPathBytes - 17, kSocketPathBytes - 1, kSocketPathBytes + 40}) {
    SCOPED_TRACE(bytes);
    const QString folder = runtimeFolder(bytes);
    SingleInstance first(folder);
    ASSERT_EQ(first.start(), SingleInstance::Role::primary) << first.error().toStdString();
    EXPECT_LT(QFile::encodeName(first.socketPath()).size(), kSocketPathBytes) << first.socketPath().toStdString();
    EXPECT_TRUE(first.socketPath().startsWith(temporary_.path() + QStringLiteral("/vorlane-")))
        << first.socketPath().toStdString();
    // The lock stays in the runtime folder; the socket's folder is the user's alone.
    EXPECT_EQ(first.lockPath(), folder + QStringLiteral("/vorlane.lock"));
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(first.socketPath()).absolutePath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(handsOver(folder, first));
  }
  // Another runtime folder gets another socket.
  EXPECT_NE(SingleInstance(runtimeFolder(kSocketPathBytes + 1)).socketPath(),
            SingleInstance(runtimeFolder(kSocketPathBytes + 2)).socketPath());
}

TEST_F(SingleInstanceTest, ASocketFolderOthersCouldReachIsRefused) {
  const QString folder = runtimeFolder(kSocketPathBytes + 10);
  const QString socketFolder = QFileInfo(SingleInstance(folder).socketPath()).absolutePath();
  // Open to the group, then a link to an open folder.
  ASSERT_TRUE(QDir().mkpath(socketFolder));
  ASSERT_EQ(::chmod(QFile::encodeName(socketFolder).constData(), 0750), 0);
  {
    SingleInstance first(folder);
    EXPECT_EQ(first.start(), SingleInstance::Role::failed);
    EXPECT_TRUE(first.error().contains(socketFolder)) << first.error().toStdString();
  }
  ASSERT_TRUE(QDir(socketFolder).removeRecursively());
  const QString open = runtimes_.path() + QStringLiteral("/open");
  ASSERT_TRUE(QDir().mkpath(open));
  ASSERT_EQ(::symlink(QFile::encodeName(open).constData(), QFile::encodeName(socketFolder).constData()), 0);
  SingleInstance first(folder);
  EXPECT_EQ(first.start(), SingleInstance::Role::failed);
  EXPECT_FALSE(QFileInfo::exists(open + QStringLiteral("/vorlane.socket")));
}

}  // namespace
}  // namespace vorlane
