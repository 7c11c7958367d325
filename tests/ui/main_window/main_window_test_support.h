#pragma once

// Sessions for the main window's tests: user defaults in a private file and
// every built-in font taken as loadable; nothing else of the application's.

#include "core/user_defaults.h"
#include "session/project_session.h"

#include <QTemporaryDir>

#include <memory>

namespace vorlane {
class AppGlossary;
}

namespace vorlane::test {

class SessionMaker {
 public:
  SessionMaker();
  // `glossary` none: the application glossary.
  std::unique_ptr<ProjectSession> make(AppGlossary* glossary = nullptr);
  // Over `services`, with these defaults and every font loadable.
  std::unique_ptr<ProjectSession> make(SessionServices services);
  UserDefaults& defaults() { return *defaults_; }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<UserDefaults> defaults_;
};

}  // namespace vorlane::test

#include "core/manual_scheduler.h"
#include "snapshot/project_snapshot_store.h"
#include "stores/remote/app_glossary.h"
#include "support/scoped_environment.h"
#include "workspace/task_workspace.h"

#include <gtest/gtest.h>

#include <optional>

class QQuickItem;

#include "ui/workbench/workbench_services.h"

#include <QPoint>

namespace vorlane::test {

// The item named `name` in the tree below `root`, else null.
QQuickItem* findNamed(QQuickItem* root, const QString& name);
// The item's centre in window coordinates.
QPoint centreOf(QQuickItem* item);

// Counts beeps instead of making them.
class CountingBeeper final : public Beeper {
 public:
  void beep() override { ++beeps; }
  int beeps = 0;
};

// A main-window test over a real workspace: the view application, volatile
// login storage (signed out), a glossary, user defaults and a snapshot store
// in a folder of the test's own, and a stepped scheduler.
class WorkspaceViewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TaskWorkspace::Services services();
  TaskWorkspace& workspace();
  // The current task given a media file of its own (named `name`).
  ProjectSession& giveMedia(ProjectSession& session, const QString& name);
  // A new task with media, opened as a tab and selected.
  ProjectSession& addTaskWithMedia(const QString& name);
  // Runs queued work and deferred deletions.
  void settle();

  QTemporaryDir folder_;
  std::optional<ScopedEnvironment> storage_;
  std::unique_ptr<AppGlossary> glossary_;
  std::unique_ptr<UserDefaults> defaults_;
  std::unique_ptr<ProjectSnapshotStore> store_;
  ManualScheduler scheduler_;
  std::unique_ptr<TaskWorkspace> workspace_;
};

}  // namespace vorlane::test
