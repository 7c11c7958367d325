/*
 * Runs Updater::installAndRelaunch against a throwaway application folder and checks what is left
 * on disk, in the defaults and in the exit flag. A test packs its new build into zip_, takes
 * environment(), puts in its own exchange, move or isWritable where it needs a certain outcome,
 * and then installs. SetUp must have run first, since it fills the paths that the helpers read.
 */
#include "update/updater.h"

#include <gtest/gtest.h>

#include "core/user_defaults.h"
#include "platform/process/child_process.h"
#include "support/wait_until.h"
#include "update_archive_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>


#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace vorlane {
namespace {

using test::writeZip;
using Entry = test::ArchiveEntry;

// The stub new build writes a marker beside itself, in the application folder, when it starts.
const QByteArray kStub = "#!/bin/sh\necho started > \"$(dirname \"$0\")/../../started\"\n";

class UpdateInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // Spaces, both kinds of quote and $HOME in the path make a relaunch that puts it unquoted into
    // a shell command miss the program.
    apps_ = root_.filePath("apps with 'quotes' \"and\" $HOME");
    bundle_ = apps_ + "/Vorlane.app";
    ASSERT_TRUE(QDir().mkpath(bundle_ + "/bin"));
    QFile old(bundle_ + "/bin/vorlane");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    download_ = root_.filePath("vorlane-update-150-x");
    ASSERT_TRUE(QDir().mkpath(download_));
    zip_ = download_ + "/update.zip";
  }
  // exitProcess only sets a flag here, so installAndRelaunch comes back to the test instead of
  // ending the test run. Hooks not set here keep their defaults until a test replaces them.
  Updater::InstallEnvironment environment() {
    Updater::InstallEnvironment e;
    e.runningBundle = bundle_;
    e.defaults = &defaults_;
    e.exitProcess = [this] { exited_ = true; };
    return e;
  }
  // Reads whatever now sits at the bundle's program path, so after a swap this is the new build's
  // content. An unreadable file gives an empty string, which matches no expected value.
  QString oldProgram() const {
    QFile f(bundle_ + "/bin/vorlane");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QStringList hidden() const {
    return QDir(apps_).entryList({".vorlane-*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  std::string failure(const Updater::InstallEnvironment& e, std::function<void()> prepare = {}) {
    try {
      Updater::installAndRelaunch(zip_, prepare, e);
    } catch (const Error& err) {
      return err.message().toStdString();
    }
    return "none";
  }

  QTemporaryDir root_;
  QString apps_, bundle_, download_, zip_;
  // Built from root_, so it has to stay declared below it: members are initialised in declaration
  // order.
  UserDefaults defaults_{root_.filePath("defaults.json")};
  bool exited_ = false;
};

TEST_F(UpdateInstallTest, SwapsKeepsTheBackupAndRelaunchesTheNewBuild) {
  // B.app is packed first but A.app must be chosen, so picking by archive order would install
  // "second" and show.
  writeZip(zip_, {{"B.app/", AE_IFDIR, 0755},
                  {"B.app/bin/", AE_IFDIR, 0755},
                  {"B.app/bin/vorlane", AE_IFREG, 0755, "second"},
                  {"A.app/", AE_IFDIR, 0755},
                  {"A.app/bin/", AE_IFDIR, 0755},
                  {"A.app/bin/vorlane", AE_IFREG, 0755, kStub},
                  {"A.app/bin/link", AE_IFLNK, 0777, "vorlane"}});
  QProcess waited;
  waited.start("/bin/sleep", {"0.5"});
  ASSERT_TRUE(waited.waitForStarted());
  Updater::InstallEnvironment e = environment();
  e.waitedProcess = waited.processId();
  // A recogniser of abandoned work, driven by a thread of its own.
  ChildProcess recognizer({.program = "/bin/sleep", .arguments = {"30"}});
  // A sleep left to finish would give 0; 15 is SIGTERM, so the later check shows that the install
  // ended the recogniser.
  std::atomic<int> recognizerStatus{-1};
  std::thread owner([&] {
    recognizer.start();
    recognizer.waitForExit(-1);
    recognizerStatus = recognizer.exitStatus();
  });
  // Without this wait the install could run before the child exists and find nothing to end.
  ASSERT_TRUE(test::waitUntil([&] { return recognizer.pid() != 0; })) << "the recogniser never started";

  Updater::installAndRelaunch(zip_, [] {}, e);

  owner.join();
  EXPECT_EQ(recognizerStatus, 15);
  EXPECT_TRUE(exited_);
  EXPECT_EQ(oldProgram().toUtf8(), kStub);  // the first bundle by name
  EXPECT_TRUE(QFileInfo(bundle_ + "/bin/vorlane").isExecutable());
  EXPECT_TRUE(QFileInfo(bundle_ + "/bin/link").isSymLink());
  const QString backup = apps_ + "/.vorlane-old-" + QString::number(Updater::currentBuild()) + ".app";
  EXPECT_EQ(hidden(), QStringList{QFileInfo(backup).fileName()});
  EXPECT_EQ(defaults_.string(Updater::kPendingUpdateBackupPathKey), backup);
  // A second UserDefaults on the same file shows that the path reached the disk, where another
  // process can read it.
  EXPECT_EQ(UserDefaults(root_.filePath("defaults.json")).string(Updater::kPendingUpdateBackupPathKey), backup);
  EXPECT_FALSE(QFileInfo::exists(download_));

  waited.waitForFinished();
  // The stub goes up from bundle_/bin through ../.., which is apps_, so the marker lands at
  // apps_/started. The new build starts in its own time, hence the polling.
  EXPECT_TRUE(test::waitUntil([&] { return QFileInfo::exists(apps_ + "/started"); }));
}

TEST_F(UpdateInstallTest, RefusalsLeaveTheApplicationUntouched) {
  const std::vector<Entry> good = {{"A.app/", AE_IFDIR, 0755},
                                   {"A.app/bin/", AE_IFDIR, 0755},
                                   {"A.app/bin/vorlane", AE_IFREG, 0755, "new"}};
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::function<void(Updater::InstallEnvironment&)> change;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"not writable", good, [](auto& e) { e.isWritable = [](const QString&) { return false; }; },
       "请先把 App 移动到「应用程序」文件夹后再更新"},
      {"not an application", good, [this](auto& e) { e.runningBundle = apps_ + "/Vorlane"; },
       "安装更新失败：当前不是 .app 运行环境"},
      {"one level deep", {{"x/", AE_IFDIR, 0755}, {"x/A.app/", AE_IFDIR, 0755}, {"x/A.app/bin/", AE_IFDIR, 0755},
                          {"x/A.app/bin/vorlane", AE_IFREG, 0755, "new"}}, {}, "安装更新失败：安装包内没有 .app"},
      {"without the program", {{"A.app/", AE_IFDIR, 0755}, {"A.app/lib/", AE_IFDIR, 0755}}, {},
       "安装更新失败：安装包内没有 .app"},
      {"failing swap", good, [](auto& e) { e.exchange = [](const QString&, const QString&) { return EXDEV; }; },
       "安装更新失败：Invalid cross-device link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(zip_);
    writeZip(zip_, c.entries);
    Updater::InstallEnvironment e = environment();
    if (c.change) c.change(e);
    EXPECT_EQ(failure(e), c.expected);
    EXPECT_EQ(oldProgram(), "old");
    EXPECT_TRUE(hidden().isEmpty()) << hidden().join(' ').toStdString();
    EXPECT_FALSE(defaults_.string(Updater::kPendingUpdateBackupPathKey).has_value());
    EXPECT_FALSE(exited_);
  }
  QFile::remove(zip_);
  writeZip(zip_, {{"../escaped", AE_IFREG, 0644, "x"}});
  // rfind with position 0 tests for a prefix; the text inside the parenthesis is left open.
  EXPECT_EQ(failure(environment()).rfind("安装更新失败：解压失败(", 0), 0u);
  EXPECT_FALSE(QFileInfo::exists(apps_ + "/escaped"));
  EXPECT_TRUE(hidden().isEmpty());
  // prepareForExit's error comes back unchanged, before anything is touched.
  EXPECT_EQ(failure(environment(), [] { throw Error("Test", "busy", "busy"); }), "busy");
}

TEST_F(UpdateInstallTest, WithoutExchangeTheTwoMovesInstall) {
  writeZip(zip_, {{"A.app/", AE_IFDIR, 0755}, {"A.app/bin/", AE_IFDIR, 0755}, {"A.app/bin/vorlane", AE_IFREG, 0755, "new"}});
  Updater::InstallEnvironment e = environment();
  // EINVAL from the exchange leads on to two plain moves, whereas the EXDEV of the refusal cases
  // ends the install with an error.
  e.exchange = [](const QString&, const QString&) { return EINVAL; };
  e.isWritable = [](const QString&) { return true; };
  Updater::installAndRelaunch(zip_, {}, e);
  EXPECT_TRUE(exited_);
  EXPECT_EQ(oldProgram(), "new");
  EXPECT_TRUE(defaults_.string(Updater::kPendingUpdateBackupPathKey).has_value());
}

TEST_F(UpdateInstallTest, AFailingSecondMoveIsRolledBack) {
  writeZip(zip_, {{"A.app/", AE_IFDIR, 0755}, {"A.app/bin/", AE_IFDIR, 0755}, {"A.app/bin/vorlane", AE_IFREG, 0755, "new"}});
  Updater::InstallEnvironment e = environment();
  e.exchange = [](const QString&, const QString&) { return EINVAL; };
  e.move = [this](const QString& from, const QString& to) {
    // Matching the target alone would also stop the rollback, which moves the backup onto bundle_
    // too. The source name limits the failure to the staged copy.
    if (to == bundle_ && from.contains(".vorlane-staging-")) return ENOSPC;
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
  };
  EXPECT_EQ(failure(e), "安装更新失败：No space left on device");
  EXPECT_EQ(oldProgram(), "old");
  EXPECT_TRUE(hidden().isEmpty()) << hidden().join(' ').toStdString();
  // The backup has been moved back, so a recorded path would point at nothing.
  EXPECT_FALSE(defaults_.string(Updater::kPendingUpdateBackupPathKey).has_value());
  EXPECT_FALSE(exited_);
}

}  // namespace
}  // namespace vorlane
