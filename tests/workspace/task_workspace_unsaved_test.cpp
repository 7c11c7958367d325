// The workspace when its file cannot take a save: switching accounts drops
// nothing of the outgoing account's work (it stays what that account holds,
// shown as failed while another account saves), every immediate save tries
// it again, and a blank workspace over a file that could not be read writes
// nothing and shows no failure.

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

}  // namespace
}  // namespace vorlane
