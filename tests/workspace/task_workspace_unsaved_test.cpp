// The workspace when its file cannot take a save: switching accounts drops
// nothing of the outgoing account's work (it stays what that account holds,
// shown as failed while another account saves), every immediate save tries
// it again, and a blank workspace over a file that could not be read writes
// nothing and shows no failure; once that file reads, its tasks join the
// workspace and are saved with this run's.

#include "task_workspace_support.h"

#include "core/notification_center.h"
#include "core/save_failures.h"
#include "snapshot/workspace_notifications.h"
#include "support/failing_writes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorlane {
namespace {

using test::WorkspaceTest;

class TaskWorkspaceUnsaved : public WorkspaceTest {
 protected:
  // A's folder moved away and a file in its place: A's saves fail.
  void block(const QString& accountKey) {
    folder(accountKey);
    ASSERT_TRUE(QDir().rename(folder(accountKey), folder(accountKey) + QStringLiteral(".away")));
    QFile blocker(folder(accountKey));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  void unblock(const QString& accountKey) {
    ASSERT_TRUE(QFile::remove(folder(accountKey)));
    ASSERT_TRUE(QDir().rename(folder(accountKey) + QStringLiteral(".away"), folder(accountKey)));
  }
  QString folder(const QString& accountKey) const {
    return QFileInfo(store_->workspaceURL(accountKey)).absolutePath();
  }
  QStringList titles(const TaskWorkspace& workspace) const {
    QStringList out;
    for (const auto& session : workspace.sessions()) out << session->displayTitle();
    return out;
  }
};

TEST_F(TaskWorkspaceUnsaved, SwitchingAccountsDropsNothingOfAFailedSave) {
  const QString a = QStringLiteral("a@example.com");
  const QString b = QStringLiteral("b@example.com");
  signIn(a);
  auto w = makeWorkspace();
  w->currentSession()->setProjectName(QStringLiteral("A 的访谈"));
  w->currentSession()->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  w->saveNow(false);
  ASSERT_TRUE(fileExists(a));
  block(a);
  w->currentSession()->setProjectName(QStringLiteral("A 改过的访谈"));

  signIn(b);
  announceAccountChange();
  EXPECT_EQ(w->accountKey(), b);
  const QString pathA = store_->workspaceURL(a);
  EXPECT_TRUE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, pathA));
  EXPECT_TRUE(SaveFailures::shared().failures().contains(QStringLiteral("A 改过的访谈")))
      << SaveFailures::shared().failures().toStdString();

  // B's work saves; A's failure is still told and still asked about.
  w->currentSession()->setItems({SubtitleItem(QStringLiteral("二"), 0, 1)});
  w->saveNow(false);
  EXPECT_TRUE(fileExists(b));
  EXPECT_FALSE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, store_->workspaceURL(b)));
  EXPECT_TRUE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, pathA));

  // A signs in again: the work that could not be saved, not the older file.
  signIn(a);
  announceAccountChange();
  EXPECT_EQ(titles(*w), QStringList{QStringLiteral("A 改过的访谈")});
  signIn(b);
  announceAccountChange();

  // Quitting asks the workspace to save: A's work is tried again and written.
  unblock(a);
  NotificationCenter::shared().post(WorkspaceNotifications::workspaceSaveRequested);
  EXPECT_FALSE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, pathA));
  ProjectSnapshotStore reread(store_->baseURL());
  ASSERT_TRUE(reread.load(a));
  EXPECT_EQ(reread.load(a)->sessions.front().projectName, QStringLiteral("A 改过的访谈"));
}

TEST_F(TaskWorkspaceUnsaved, ABlankWorkspaceOverAFileThatCouldNotBeReadWritesNothing) {
  // A folder where the file should be: it cannot be read, and is kept.
  ASSERT_TRUE(QDir().mkpath(store_->workspaceURL(QStringLiteral("local"))));
  auto w = makeWorkspace();
  EXPECT_FALSE(w->hasContent());
  EXPECT_TRUE(SaveFailures::shared().notice().contains(QStringLiteral("workspace.json")))
      << SaveFailures::shared().notice().toStdString();
  NotificationCenter::shared().post(WorkspaceNotifications::workspaceSaveRequested);
  EXPECT_FALSE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace)) << "nothing to save, nothing failed";
  EXPECT_TRUE(QFileInfo(store_->workspaceURL(QStringLiteral("local"))).isDir());

  // Real work over it is refused and shown: the file is never replaced.
  w->currentSession()->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  NotificationCenter::shared().post(WorkspaceNotifications::workspaceSaveRequested);
  EXPECT_TRUE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, store_->workspaceURL(QStringLiteral("local"))));
  EXPECT_TRUE(QFileInfo(store_->workspaceURL(QStringLiteral("local"))).isDir());
  SaveFailures::shared().clear(SaveFailures::Kind::workspace);
}

TEST_F(TaskWorkspaceUnsaved, AFileThatCouldNotBeReadJoinsTheWorkspaceOnceItReads) {
  const QString key = QStringLiteral("local");
  const QString path = store_->workspaceURL(key);
  // The user's file: an interview in a tab, a trashed task, and a task that
  // left the trash for good.
  const auto task = [&](const QString& name, std::optional<QDateTime> deletedAt) {
    ProjectSession session(QUuid::createUuid(), scheduler_.clock().now(), &ProjectSession::makeDefaultTranslator,
                           services().session);
    session.setProjectName(name);
    session.setItems({SubtitleItem(name, 0, 1)});
    session.setDeletedAt(deletedAt);
    return session.makeSnapshot();
  };
  ProjectWorkspaceSnapshot old;
  old.sessions = {task(QStringLiteral("旧访谈"), std::nullopt),
                  task(QStringLiteral("已删除"), scheduler_.clock().now().addDays(-1)),
                  task(QStringLiteral("早已删除"), scheduler_.clock().now().addDays(-40))};
  old.openSessionIDs = std::vector<QUuid>{old.sessions[0].id};
  old.selectedID = old.sessions[0].id;
  ASSERT_FALSE(store_->saveSynchronously(old, key));
  // Moved away and a folder in its place: it cannot be read, and is kept.
  ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".real")));
  ASSERT_TRUE(QDir().mkpath(path));

  // Lines about the file in the notice (another test of this process may
  // have left one of its own).
  const auto toldOfTheFile = [] {
    return SaveFailures::shared().recordsNotUsed().count(QStringLiteral("workspace.json 无法读取"));
  };
  const qsizetype toldBefore = toldOfTheFile();
  auto w = makeWorkspace();
  EXPECT_TRUE(SaveFailures::shared().notice().contains(QStringLiteral("请移走占住这个位置的文件夹或特殊文件")))
      << SaveFailures::shared().notice().toStdString();
  EXPECT_EQ(toldOfTheFile(), toldBefore + 1);
  w->currentSession()->setProjectName(QStringLiteral("新任务"));
  w->currentSession()->setItems({SubtitleItem(QStringLiteral("一"), 0, 1)});
  w->saveNow(false);
  ASSERT_TRUE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, path));
  EXPECT_TRUE(SaveFailures::shared().failures().contains(QStringLiteral("未覆盖（请移走")))
      << SaveFailures::shared().failures().toStdString();
  EXPECT_EQ(titles(*w), QStringList{QStringLiteral("新任务")});

  // The user puts the file back; the next change saves as usual, debounced.
  ASSERT_TRUE(QDir().rmdir(path));
  ASSERT_TRUE(QFile::rename(path + QStringLiteral(".real"), path));
  const QUuid selected = w->selectedID();
  w->currentSession()->setItems({SubtitleItem(QStringLiteral("一二"), 0, 1)});
  scheduler_.advance(TaskWorkspace::saveDebounce);
  EXPECT_EQ(titles(*w), (QStringList{QStringLiteral("新任务"), QStringLiteral("旧访谈"), QStringLiteral("已删除")}));
  ASSERT_EQ(w->openSessionIDs().size(), 2u);
  EXPECT_EQ(w->openSessionIDs()[1], old.sessions[0].id);
  EXPECT_EQ(w->selectedID(), selected) << "the selection stays on this run's task";
  const auto saved = waitForFile(key, [](const ProjectWorkspaceSnapshot& file) { return file.sessions.size() == 3; });
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->sessions[0].items.front().text, QStringLiteral("一二"));
  EXPECT_FALSE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace));
  EXPECT_EQ(toldOfTheFile(), toldBefore) << "still told it cannot be read: " << SaveFailures::shared().notice().toStdString();

  // They are the workspace's own now: saved again, each task is there once.
  w->saveNow(false);
  EXPECT_EQ(store_->load(key)->sessions.size(), 3u);
  EXPECT_FALSE(store_->hasKeptFile(key));
}

}  // namespace
}  // namespace vorlane
