#pragma once

#include "core/manual_scheduler.h"
#include "core/user_defaults.h"
#include "snapshot/project_snapshot_store.h"
#include "stores/remote/app_glossary.h"
#include "support/scoped_environment.h"
#include "workspace/task_workspace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vorlane::test {

// A workspace test: volatile login storage, an application glossary and user
// defaults of the test's own, a stepped scheduler and a snapshot store in a
// temporary folder. HOME and the XDG folders belong to the test process.
class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static constexpr double kNow = 1'800'000'000;

  TaskWorkspace::Services services();
  std::unique_ptr<TaskWorkspace> makeWorkspace(TaskWorkspace::Services given);
  std::unique_ptr<TaskWorkspace> makeWorkspace() { return makeWorkspace(services()); }

  static void signIn(const QString& email);
  static void signOut();
  // Posts accountChanged as the account code does.
  static void announceAccountChange();
  // Runs the main loop's queued work and the deferred deletions.
  static void settle();
  // Waits (at most ten seconds) until the account's file satisfies the test.
  template <class Condition>
  std::optional<ProjectWorkspaceSnapshot> waitForFile(const QString& accountKey, Condition condition) {
    for (int i = 0; i < 500; ++i) {
      std::optional<ProjectWorkspaceSnapshot> read = store_->load(accountKey);
      if (read && condition(*read)) return read;
      pause(20);
    }
    return std::nullopt;
  }
  bool fileExists(const QString& accountKey) const;
  static void pause(int ms);

  QTemporaryDir folder_;
  std::optional<ScopedEnvironment> storage_;
  std::unique_ptr<AppGlossary> glossary_;
  std::unique_ptr<UserDefaults> defaults_;
  std::unique_ptr<ProjectSnapshotStore> store_;
  ManualScheduler scheduler_;
};

}  // namespace vorlane::test
