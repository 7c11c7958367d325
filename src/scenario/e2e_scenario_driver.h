#pragma once

// Drives one end-to-end scenario through the real application in the local
// test environment: takes the workspace's current task (or a saved task it
// continues), sets it up from the scenario's inputs, processes, confirms and
// translates a bilingual result, exports without dialogs, checks the outcome
// against one deadline, writes the result files and ends the application.
//
// Owned by the application, not by a view: it polls every 0.1 s on its
// scheduler until its deadline, whatever happens to the window, and holds
// the task it drives. Main thread only.

#include "core/e2e_environment.h"
#include "core/e2e_scenario.h"
#include "core/scheduler.h"
#include "core/subtitle_item.h"
#include "session/session_services.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class ProjectSession;
class TaskWorkspace;

// Whether the raw recognition track differs from the task's final lines:
// none without a track; true for another count, another text, or a start or
// end more than 0.001 s apart.
std::optional<bool> rawTrackDiffers(const std::optional<std::vector<SubtitleItem>>& raw, const ProjectSession& session);

class E2EScenarioDriver : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds pollInterval{100};

  struct Services {
    const EnvironmentSnapshot* environment = nullptr;  // e2eEnvironment()
    Scheduler* scheduler = nullptr;                    // Scheduler::main()
    // Progress lines, each with its line feed; empty: standard error.
    std::function<void(const QString& line)> writeDiagnostic;
    // Ends the application once the result is written (running work is
    // cancelled first, nobody is asked). Empty: QCoreApplication::quit.
    std::function<void()> terminate;
    // The collaborators of a task rebuilt from a saved record.
    SessionServices restoredSession;
  };

  explicit E2EScenarioDriver(Services services, QObject* parent = nullptr);
  ~E2EScenarioDriver() override;

  // The main window's content is shown with this workspace. Outside the local
  // test environment, or while a run goes on, nothing happens.
  void run(TaskWorkspace& workspace);

  bool isRunning() const { return phase_ != Phase::none; }
  // The task driven (the restored one when continuing a saved task).
  ProjectSession* session() const { return session_.get(); }

 Q_SIGNALS:
  // The result has been written; the application is being ended.
  void finished(bool success, const QString& message);

 private:
  enum class Phase { none, processing, translation, exporting };

  const EnvironmentSnapshot& environment() const;
  Scheduler& scheduler() const;
  std::chrono::milliseconds now() const;
  bool pastDeadline() const { return now() >= deadline_; }
  void writeDiagnostic(const QString& line) const;

  // Set-up: false when it ended the run.
  bool setUp(TaskWorkspace& workspace);
  void poll();
  void schedulePoll();
  void afterProcessing();
  void afterTranslation();
  void afterExport();
  void requestExport();
  void end(bool success, const QString& message);
  void cancelRunningWork();

  Services services_;
  E2EScenario scenario_ = E2EScenario::chineseScript;
  Phase phase_ = Phase::none;
  std::shared_ptr<ProjectSession> session_;
  QPointer<TaskWorkspace> workspace_;
  std::chrono::milliseconds deadline_{0};
  QString lastLabel_;
  ScheduledTask nextPoll_;
};

}  // namespace vorlane
