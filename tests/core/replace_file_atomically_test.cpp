// The one checked writer under every saved file: a write that fails (a file
// size limit, a full disk) leaves the old file byte for byte and no
// temporary, and says so; temporaries left by a killed writer are cleared by
// the next write into the folder, but never one that a live writer holds.

#include "core/cancellation_token.h"
#include "core/replace_file_atomically.h"
#include "core/save_failures.h"
#include "core/user_defaults.h"

#include "support/failing_writes.h"
#include "support/writer_step_hook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlane {
namespace {

using test::fileBytes;
using test::folderEntries;

const QByteArray kOld = "{\"old\":true}";
// Well past the size limit of the failing children.
const QByteArray kNew = QByteArray(900, 'n');
constexpr qint64 kLimit = 512;

void put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A saver under test: writes kNew (or a change that large) to the file and
// answers whether it reported the failure.
struct Saver {
  const char* name;
  std::function<bool(const QString& path)> saveReportsFailure;
};

const std::vector<Saver>& savers() {
  static const std::vector<Saver> all = {
      {"writeFileAtomically",
       [](const QString& path) {
         try {
           writeFileAtomically(path, kNew, kStoreTemporaryPrefix);
         } catch (const FileWriteError& e) {
           return !e.message().isEmpty() && e.systemError() != 0;
         }
         return false;
       }},
      {"the settings",
       [](const QString& path) {
         UserDefaults defaults(path);
         defaults.set(QStringLiteral("big"), QString(900, u'x'));
         // Kept in memory for the next change, and shown.
         return defaults.string(QStringLiteral("big")) == QString(900, u'x') &&
                SaveFailures::shared().hasFailure(SaveFailures::Kind::settings);
       }},
  };
  return all;
}

TEST(ReplaceFileAtomically, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.json"));
    put(path, kOld);
    const QStringList before = folderEntries(dir.path());
    const int code = test::runWithFileSizeLimit(kLimit, [&] { return saver.saveReportsFailure(path) ? 0 : 1; });
    EXPECT_EQ(code, 0) << "the failure was not reported";
    EXPECT_EQ(fileBytes(path), kOld);
    EXPECT_EQ(folderEntries(dir.path()), before);
  }
}

// Given up at any step, even while the written file is synced (a slow disk
// takes long), the writer puts nothing in place and leaves no temporary.
TEST(ReplaceFileAtomically, AWriteGivenUpAtAnyStepPutsNothingInPlace) {
  for (const char* step : {"created", "write", "fsync", "close", "rename"}) {
    SCOPED_TRACE(step);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("video.mp4"));
    put(path, kOld);
    const QStringList before = folderEntries(dir.path());
    const auto cancel = CancellationToken::create();
    const test::WriterStepHook hook([&](const WriterStep& at) {
      if (at.name == step) cancel->cancel();
      return 0;
    });
    EXPECT_THROW(replaceFileAtomically(path, [](TemporaryFile& file) { file.write({std::string_view(kNew.constData(), size_t(kNew.size()))}); }, cancel),
                 CancellationError);
    EXPECT_EQ(fileBytes(path), kOld);
    EXPECT_EQ(folderEntries(dir.path()), before);
  }
}

TEST(ReplaceFileAtomically, AFullDiskKeepsTheOldFile) {
  test::SmallTmpfs disk(64);
  if (disk.folder().isEmpty()) GTEST_SKIP() << "mounting a tmpfs needs root";
  for (const Saver& saver : savers()) {
    SCOPED_TRACE(saver.name);
    const QString folder = disk.folder() + QStringLiteral("/") + QString::fromLatin1(saver.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/saved.json");
    QFile::remove(disk.folder() + QStringLiteral("/filler"));
    put(path, kOld);
    ASSERT_EQ(fileBytes(path), kOld);
    ASSERT_TRUE(disk.fill());
    const QStringList before = folderEntries(folder);
    EXPECT_TRUE(saver.saveReportsFailure(path)) << "the failure was not reported";
    EXPECT_EQ(fileBytes(path), kOld);
    EXPECT_EQ(folderEntries(folder), before);
  }
  SaveFailures::shared().clear(SaveFailures::Kind::settings);
}

TEST(ReplaceFileAtomically, FailedSettingsAreWrittenWithTheNextChange) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlane.json"));
  const int code = test::runWithFileSizeLimit(kLimit, [&] {
    UserDefaults defaults(path);
    defaults.set(QStringLiteral("big"), QString(900, u'x'));
    if (!SaveFailures::shared().hasFailure(SaveFailures::Kind::settings)) return 1;
    struct rlimit r {};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &r);
    defaults.set(QStringLiteral("small"), true);
    return SaveFailures::shared().hasFailure(SaveFailures::Kind::settings) ? 2 : 0;
  });
  EXPECT_EQ(code, 0);
  UserDefaults reread(path);
  EXPECT_EQ(reread.string(QStringLiteral("big")), QString(900, u'x'));
  EXPECT_EQ(reread.boolValue(QStringLiteral("small")), true);
}

TEST(ReplaceFileAtomically, AnUnlockedTemporaryLeftByAKilledWriterGoesWithTheNextWrite) {
  QTemporaryDir dir;
  const QString destination = dir.filePath(QStringLiteral("talk.srt"));
  // A writer killed in the middle of its write.
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    replaceFileAtomically(destination, [](TemporaryFile& file) {
      file.write({"half"});
      ::raise(SIGKILL);
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status));
  const QStringList left = QDir(dir.path()).entryList({".vorl-export-*"}, QDir::Files | QDir::Hidden);
  ASSERT_EQ(left.size(), 1);

  // A live writer of another copy: created and locked, still being written.
  const QString liveName = QStringLiteral(".vorl-export-") +
                           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".srt");
  const QString live = dir.filePath(liveName);
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(QFile::encodeName(live).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ::flock(fd, LOCK_EX);
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(ready[1], &c, 1);
    n = ::read(release[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  writeFileAtomically(destination, QByteArray("1\n"), kExportTemporaryPrefix);
  EXPECT_EQ(fileBytes(destination), QByteArray("1\n"));
  EXPECT_EQ(QDir(dir.path()).entryList({".vorl-export-*"}, QDir::Files | QDir::Hidden), QStringList{liveName});

  ASSERT_EQ(::write(release[1], &c, 1), 1);
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
  // Once its writer is gone it is stale like any other.
  writeFileAtomically(destination, QByteArray("2\n"), kExportTemporaryPrefix);
  EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("talk.srt")});
}

}  // namespace
}  // namespace vorlane

namespace vorlane {
namespace {

// Descriptors of this process open on files that are no longer in any folder.
int openDeletedFiles() {
  int count = 0;
  for (const QFileInfo& entry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
    if (entry.symLinkTarget().endsWith(QStringLiteral(" (deleted)"))) ++count;
  }
  return count;
}

// A large file that is replaced is released off the writer's path: the new
// bytes are in place at once, and the old file's descriptor does not stay open.
TEST(ReplaceFileAtomically, ALargeReplacedFileIsReleasedAndTheNewBytesAreInPlace) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("workspace.json"));
  const int deletedBefore = openDeletedFiles();
  for (int round = 0; round < 3; ++round) {
    const QByteArray bytes(9 * 1024 * 1024 + round, static_cast<char>('a' + round));
    writeFileAtomically(path, bytes, kStoreTemporaryPrefix);
    EXPECT_EQ(fileBytes(path), bytes) << "round " << round;
  }
  EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("workspace.json")});
  // The closing threads finish on their own; nothing waits for them but this test.
  for (int wait = 0; wait < 500 && openDeletedFiles() > deletedBefore; ++wait) ::usleep(10'000);
  EXPECT_EQ(openDeletedFiles(), deletedBefore);
}

}  // namespace
}  // namespace vorlane

namespace vorlane {
namespace {

// The sweep clears only names this writer makes (prefix, upper-case UUID,
// the destination's extension or none): a user's own file that happens to
// share the prefix stays.
TEST(ReplaceFileAtomically, TheSweepTakesOnlyTheWritersOwnNames) {
  const QString uuid = QStringLiteral("0F8E2A4C-1B3D-4E5F-8A9B-0C1D2E3F4A5B");
  struct Case {
    QString name;
    bool swept;
  };
  const Case cases[] = {
      {".vorl-export-" + uuid + ".srt", true},
      {".vorl-export-" + uuid + ".mp4", true},
      {".vorl-export-" + uuid, true},
      {".vorl-export-my-notes.txt", false},
      {".vorl-export-" + uuid.toLower() + ".srt", false},
      {".vorl-export-" + uuid + ".tar.gz", false},
      {".vorl-export-" + uuid + "-copy.srt", false},
      {".vorl-export-" + uuid + ".", false},
      {".vorl-export-0F8E2A4C.srt", false},
      {".vorl-save-" + uuid + ".json", false},  // another prefix's
  };
  QTemporaryDir dir;
  for (const Case& c : cases) put(dir.filePath(c.name), "left\n");
  writeFileAtomically(dir.filePath("talk.srt"), QByteArray("1\n"), kExportTemporaryPrefix);
  for (const Case& c : cases)
    EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)), !c.swept) << c.name.toStdString();
}

// Every reason the user can read is Chinese: the system's English text
// never reaches the window, not even for an errno without a reason of its own.
TEST(ReplaceFileAtomically, EveryReasonIsInTheUsersWords) {
  const int named[] = {ENOSPC, EDQUOT, EFBIG,  EACCES, EPERM, EROFS, EISDIR, ENOTDIR, ENOENT, EMFILE,
                       ENFILE, EIO,    ENAMETOOLONG, ELOOP, EEXIST, EBUSY, EXDEV,  ETXTBSY};
  const QString fallback = fileErrorReason(ECHILD);
  for (const int error : named) {
    SCOPED_TRACE(error);
    EXPECT_NE(fileErrorReason(error), fallback);
  }
  EXPECT_EQ(fileErrorReason(EFBIG), QStringLiteral("文件超过系统允许的大小"));
  EXPECT_EQ(fileErrorReason(ENOSPC), QStringLiteral("磁盘已满"));
  for (int error = 0; error < 134; ++error) {
    const QString reason = fileErrorReason(error);
    EXPECT_FALSE(reason.isEmpty()) << error;
    EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << error << ": " << reason.toStdString();
  }
}

}  // namespace
}  // namespace vorlane
