// What the workspace store keeps when a file cannot be used or a write
// fails: a file whose bytes changed behind the store's record of it, a file
// it could not read (kept until a workspace is made from it), and a
// snapshot whose write failed (what the account holds until it is saved).

#include "snapshot/project_snapshot_store.h"
#include "workspace_fixture.h"

#include "core/save_failures.h"
#include "support/failing_writes.h"
#include "support/ordinary_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vorlane {
namespace {

using test::fileBytes;
using test::folderEntries;

const QString kKey = QStringLiteral("local");

QStringList setAside(const QString& path) {
  return QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("workspace.json.unreadable-*")}, QDir::Files);
}

// Bytes changed in place while the size and the modification time stay: a
// tool that restores times, a disk that returned other bytes.
void changeKeepingSizeAndTime(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat before {};
  ASSERT_EQ(::stat(name.constData(), &before), 0);
  const int fd = ::open(name.constData(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "\x01\x02\x03", 3, 1), 3);
  ::close(fd);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(name.constData(), &after), 0);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(ProjectSnapshotStoreKept, AFileChangedWithItsSizeAndTimeKeptIsSetAsideAtTheNextStart) {
  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("projects"));
  QString path;
  {
    ProjectSnapshotStore first(base);
    path = first.workspaceURL(kKey);
    ASSERT_FALSE(first.saveSynchronously(test::goldenWorkspace(), kKey));
  }
  char stamp[128];
  const bool marked = ::getxattr(QFile::encodeName(path).constData(), "user.vorlane.workspace", stamp, sizeof stamp) > 0;
  changeKeepingSizeAndTime(path);
  const std::optional<QByteArray> changed = fileBytes(path);

  // The next start: the load fails, and the save after it (a quit is enough)
  // must not take the attribute's word for the file.
  ProjectSnapshotStore next(base);
  EXPECT_FALSE(next.load(kKey));
  ProjectWorkspaceSnapshot blank;
  blank.version = ProjectWorkspaceSnapshot::currentVersion;
  EXPECT_FALSE(next.saveSynchronously(blank, kKey));
  const QStringList aside = setAside(path);
  ASSERT_EQ(aside.size(), 1) << (marked ? "with" : "without") << " the attribute";
  EXPECT_EQ(fileBytes(QFileInfo(path).absolutePath() + u'/' + aside[0]), changed);
  EXPECT_TRUE(next.load(kKey));
}

// A file the program could not read: the workspace in memory was made
// without it. The empty-overwrite guard's look changes nothing; once it can
// be read, the next save writes this run's tasks and the file's together.
// A task in both under one id with other content cannot be joined: this
// run's is written, and the file, as it was, is set aside and told.
TEST(ProjectSnapshotStoreKept, AFileThatCouldNotBeReadIsJoinedByTheNextSaveOnceReadable) {
  for (const bool clash : {false, true}) {
    SCOPED_TRACE(clash ? "a task told apart" : "the same task in both");
    SaveFailures::shared().clear(SaveFailures::Kind::workspace);
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("projects"));
    const QString path = ProjectSnapshotStore(base).workspaceURL(kKey);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Read here: the source tree may be closed to the ordinary user.
    const QByteArray golden = test::goldenWorkspaceBytes();
    ASSERT_FALSE(golden.isEmpty());
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(golden);
    }
    ASSERT_TRUE(test::giveToOrdinaryUser(dir.path()));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chmod(name.constData(), 0), 0);
    const ProjectWorkspaceSnapshot file = test::goldenWorkspace();
    // This run: the file's first task (as a copy of the file would have it,
    // or changed), and none of its second.
    ProjectWorkspaceSnapshot run = file;
    run.sessions.pop_back();
    if (clash) run.sessions.front().projectName = QStringLiteral("本次改过");
    const std::optional<int> code = test::runAsOrdinaryUser(dir.path(), [&] {
      ProjectSnapshotStore store(base);
      if (store.load(kKey) || !store.keptUnreadable(kKey)) return 1;
      if (::chmod(name.constData(), 0600) != 0) return 2;
      if (!store.load(kKey, ProjectSnapshotStore::Use::look) || !store.keptUnreadable(kKey)) return 3;
      if (store.saveSynchronously(run, kKey)) return 4;
      const std::optional<ProjectWorkspaceSnapshot> saved = ProjectSnapshotStore(base).load(kKey);
      if (!saved || saved->sessions.size() != file.sessions.size()) return 5;
      if (saved->sessions.front().projectName != run.sessions.front().projectName) return 6;
      if (saved->sessions.back().id != file.sessions.back().id) return 7;
      const QStringList aside = setAside(path);
      if (aside.size() != (clash ? 1 : 0)) return 8;
      if (clash && test::fileBytes(QFileInfo(path).absolutePath() + u'/' + aside[0]) != golden) return 9;
      const QString notice = SaveFailures::shared().notice();
      if (clash != notice.contains(QStringLiteral("未能合并"))) return 10;
      if (clash && !notice.contains(aside[0])) return 11;
      if (notice.contains(QStringLiteral("无法读取（没有读取权限）"))) return 12;
      return 0;
    });
    if (!code) GTEST_SKIP() << "cannot act as an ordinary user here";
    EXPECT_EQ(*code, 0);
  }
}

// A snapshot whose write failed is the account's latest work: a later load
// gives it (an account switched away from and back), another account's
// successful save leaves its failure shown, and a retry writes it.
TEST(ProjectSnapshotStoreKept, AFailedSnapshotIsWhatTheAccountHoldsUntilItIsWritten) {
  QTemporaryDir dir;
  ProjectSnapshotStore store(dir.filePath(QStringLiteral("projects")));
  const QString a = QStringLiteral("a@example.com");
  const QString b = QStringLiteral("b@example.com");
  const QString folderA = QFileInfo(store.workspaceURL(a)).absolutePath();
  ASSERT_FALSE(store.saveSynchronously(test::goldenWorkspace(), a));
  const QByteArray saved = *fileBytes(store.workspaceURL(a));

  // A's folder moved away and a file in its place: A's saves fail.
  ASSERT_TRUE(QDir().rename(folderA, folderA + QStringLiteral(".away")));
  {
    QFile blocker(folderA);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  ProjectWorkspaceSnapshot newer = test::goldenWorkspace();
  newer.sessions.front().projectName = QStringLiteral("改过的访谈");
  EXPECT_TRUE(store.saveSynchronously(newer, a));
  ASSERT_FALSE(store.saveSynchronously(test::goldenWorkspace(), b));
  EXPECT_TRUE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, store.workspaceURL(a)));
  EXPECT_TRUE(SaveFailures::shared().failures().contains(QStringLiteral("改过的访谈")))
      << SaveFailures::shared().failures().toStdString();
  const std::optional<ProjectWorkspaceSnapshot> held = store.load(a);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->sessions.front().projectName, QStringLiteral("改过的访谈"));

  EXPECT_FALSE(store.saveUnsaved()) << "the folder is still blocked";
  ASSERT_TRUE(QFile::remove(folderA));
  ASSERT_TRUE(QDir().rename(folderA + QStringLiteral(".away"), folderA));
  EXPECT_TRUE(store.saveUnsaved());
  EXPECT_FALSE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, store.workspaceURL(a)));
  EXPECT_NE(*fileBytes(store.workspaceURL(a)), saved);
  ProjectSnapshotStore reread(dir.filePath(QStringLiteral("projects")));
  EXPECT_EQ(reread.load(a)->sessions.front().projectName, QStringLiteral("改过的访谈"));
}

}  // namespace
}  // namespace vorlane
