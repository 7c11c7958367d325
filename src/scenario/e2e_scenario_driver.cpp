/*
 * Runs a scenario as a small state machine driven by a repeating timer. run() prepares a session
 * and enters the processing phase; each poll either schedules the next one or hands over to the
 * step that closes the current phase, checks it, and starts the next phase with an immediate poll.
 * Bilingual scenarios pass through translation before export, the others go straight to export.
 * Failures and success alike leave through end(), which writes the result, announces it, cancels
 * running work and then terminates the application.
 */
#include "scenario/e2e_scenario_driver.h"

#include "scenario/e2e_result.h"
#include "scenario/e2e_session_file.h"
#include "session/project_session.h"
#include "snapshot/busy_state.h"
#include "workspace/task_workspace.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>

namespace vorlane {
namespace {

using Stage = ProjectSession::Stage;

const QString incompleteInputs = QStringLiteral("E2E 输入环境变量不完整");
const QString missingFixture = QStringLiteral("当前 E2E 场景缺少 ASR fixture");
const QString missingScript = QStringLiteral("当前 E2E 场景缺少逐字稿");
const QString restoreFailed = QStringLiteral("E2E 项目恢复失败：");
const QString timedOut = QStringLiteral("App 主流程超时");
const QString wrongBranch = QStringLiteral("有稿/无稿处理分支不正确");
const QString translationIncomplete = QStringLiteral("双语确认或翻译未完成");
const QString wrongExportCount = QStringLiteral("导出文件数量不正确");

// Times within 0.001 s count as equal: 1.0000 and 1.0005 match, 1.000 and 1.002 differ.
bool differ(double a, double b) { return std::abs(a - b) > 0.001; }

// The saved task, or the description of why it cannot be read.
std::shared_ptr<ProjectSession> readSavedTask(const QString& path, const SessionServices& services,
                                              QString& failure) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    failure = path + QStringLiteral(": ") + file.errorString();
    return nullptr;
  }
  try {
    return projectSessionFromSnapshot(decodeE2ESessionSnapshot(file.readAll()), services);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
    return nullptr;
  }
}

}  // namespace

std::optional<bool> rawTrackDiffers(const std::optional<std::vector<SubtitleItem>>& raw,
                                    const ProjectSession& session) {
  if (!raw) return std::nullopt;
  const std::vector<SubtitleItem>& items = session.items();
  // Equal counts are also what lets the loop below index both lists with the same i.
  if (raw->size() != items.size()) return true;
  for (size_t i = 0; i < items.size(); ++i) {
    const SubtitleItem& a = (*raw)[i];
    const SubtitleItem& b = items[i];
    if (a.text != b.text || differ(a.start, b.start) || differ(a.end, b.end)) return true;
  }
  return false;
}

E2EScenarioDriver::E2EScenarioDriver(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

// The scheduled callback captures this, so a pending poll must not outlive the driver.
E2EScenarioDriver::~E2EScenarioDriver() { nextPoll_.cancel(); }

const EnvironmentSnapshot& E2EScenarioDriver::environment() const {
  return services_.environment != nullptr ? *services_.environment : e2eEnvironment();
}

Scheduler& E2EScenarioDriver::scheduler() const {
  return services_.scheduler != nullptr ? *services_.scheduler : Scheduler::main();
}

std::chrono::milliseconds E2EScenarioDriver::now() const { return scheduler().clock().monotonic(); }

void E2EScenarioDriver::writeDiagnostic(const QString& line) const {
  (services_.writeDiagnostic ? services_.writeDiagnostic : writeE2EDiagnostic)(line);
}

void E2EScenarioDriver::run(TaskWorkspace& workspace) {
  if (!isLocalE2ETestEnvironment(environment()) || isRunning()) return;
  workspace_ = &workspace;
  lastLabel_.clear();
  // A false return means end() has already reported the failure, so no deadline or phase may be
  // set any more.
  if (!setUp(workspace)) return;
  // Set once, after set-up, and shared by all phases: time spent processing is no longer available
  // for translation or export. It is measured on the monotonic clock, so changes of the wall clock
  // do not move it.
  deadline_ = now() + std::chrono::milliseconds(qint64(deadlineSeconds(scenario_) * 1000));
  phase_ = Phase::processing;
  poll();
}

bool E2EScenarioDriver::setUp(TaskWorkspace& workspace) {
  session_ = workspace.currentSession();
  scenario_ = e2eScenario(environment());
  const auto file = [this](const char* variable) { return e2eFileURL(QString::fromLatin1(variable), environment()); };
  const std::optional<QString> media = file("VORL_E2E_MEDIA");
  std::optional<QString> failure;
  // The first missing input decides the message. Media and output folder are needed by every
  // scenario, the fixture only without real recognition, the script only where the scenario
  // requires one.
  if (!media || !file("VORL_E2E_OUTPUT_DIR")) failure = incompleteInputs;
  else if (!usesRealRecognition(scenario_) && !file("VORL_E2E_ASR_FIXTURE")) failure = missingFixture;
  else if (requiresScript(scenario_) && !file("VORL_E2E_SCRIPT")) failure = missingScript;
  if (failure) {
    end(false, *failure);
    return false;
  }

  // The input checks above apply to a restored run too, although the restored task is not given
  // the media or script files here.
  if (const std::optional<QString> saved = file("VORL_E2E_RESTORE")) {
    QString problem;
    std::shared_ptr<ProjectSession> restored = readSavedTask(*saved, services_.restoredSession, problem);
    if (!restored) {
      end(false, restoreFailed + problem);
      return false;
    }
    // Not put into the workspace: its current task stays as it is.
    session_ = std::move(restored);
    // A task saved as done is not started again; the first poll finds it outside the processing
    // stage and moves on to the checks.
    if (session_->stage() != Stage::done) session_->start();
    return true;
  }

  ProjectSession& session = *session_;
  // Mode and speech option are chosen before the files are assigned and the task starts, so that
  // processing begins with them in place.
  session.chooseSubtitleMode(isBilingual(scenario_) ? ProjectSession::SubtitleMode::bilingual
                                                    : ProjectSession::SubtitleMode::chinese);
  if (scenario_ == E2EScenario::realASR) session.setFollowSpeech(false);
  // A script that is present is assigned even when the scenario does not require one.
  QStringList files{*media};
  if (const std::optional<QString> script = file("VORL_E2E_SCRIPT")) files << *script;
  workspace.assign(files, &session);
  session.start();
  return true;
}

void E2EScenarioDriver::schedulePoll() {
  // Schedules one poll only; the chain continues because poll() calls this again while its phase
  // is still waiting.
  nextPoll_ = scheduler().after(pollInterval, [this] { poll(); }, this);
}

void E2EScenarioDriver::poll() {
  ProjectSession& session = *session_;
  switch (phase_) {
    case Phase::none:
      return;
    case Phase::processing:
      // Both exits lead to the same step, which looks at the stage and not at the clock. A task
      // found done just after the deadline therefore still passes this phase.
      if (pastDeadline() || session.stage() != Stage::processing) return afterProcessing();
      // Polls come ten times a second, so a label is printed only when it changes.
      if (session.progressLabel() != lastLabel_) {
        lastLabel_ = session.progressLabel();
        writeDiagnostic(QStringLiteral("VORL E2E: ") + lastLabel_ + u'\n');
      }
      break;
    case Phase::translation:
      if (pastDeadline() || session.english() || session.errorMessage()) return afterTranslation();
      break;
    case Phase::exporting:
      if (pastDeadline() || !session.exportedURLs().isEmpty() || session.errorMessage()) return afterExport();
      break;
  }
  schedulePoll();
}

// Any stage but done is a failure. The session's own error message wins; without one the timeout
// text is used.
void E2EScenarioDriver::afterProcessing() {
  ProjectSession& session = *session_;
  if (session.stage() != Stage::done) return end(false, session.errorMessage().value_or(timedOut));
  const std::optional<PipelineQualityReport>& report = session.report();
  // A missing report counts as the wrong branch, since nothing then shows whether the script was
  // used.
  if (!report || report->noScript != expectedNoScript(scenario_)) return end(false, wrongBranch);
  if (!isBilingual(scenario_)) return requestExport();

  // Stands in for a person's review: all lines are handed back unchanged with all their indices,
  // so three lines give 0, 1, 2. The lines are a copy, independent of the session's own list.
  // Translation is requested only after this step because it depends on the Chinese text being
  // confirmed.
  std::vector<int> indices(session.items().size());
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = int(i);
  const std::vector<SubtitleItem> lines = session.items();
  session.applyReviewedItems(lines, indices, true, std::nullopt);
  session.translateIfChineseConfirmed();
  phase_ = Phase::translation;
  poll();
}

// Also reached when the deadline passes, so nothing about the translation is taken for granted.
// Ten subtitle lines need exactly ten translated ones, and an error fails the run even if the
// translation exists.
void E2EScenarioDriver::afterTranslation() {
  ProjectSession& session = *session_;
  const bool complete = session.chineseConfirmed() && session.english() &&
                        size_t(session.english()->size()) == session.items().size() && !session.errorMessage();
  if (!complete) return end(false, session.errorMessage().value_or(translationIncomplete));
  requestExport();
}

void E2EScenarioDriver::requestExport() {
  session_->requestExport();
  phase_ = Phase::exporting;
  poll();
}

void E2EScenarioDriver::afterExport() {
  ProjectSession& session = *session_;
  // Only the full chain compares the raw recognition with the final lines; a missing raw track
  // counts as no difference.
  const int expected = expectedExportCount(
      scenario_, scenario_ == E2EScenario::fullChain &&
                     rawTrackDiffers(session.rawRecognitionItems(), session).value_or(false));
  // An error outranks the file count, so a run that exported files and also reports an error still
  // fails.
  if (session.errorMessage()) return end(false, *session.errorMessage());
  if (session.exportedURLs().size() == expected)
    return end(true, QStringLiteral("Mac App ") + toString(scenario_) + QStringLiteral(" 场景完成"));
  end(false, wrongExportCount);
}

void E2EScenarioDriver::end(bool success, const QString& message) {
  // Leaving the phase and cancelling the timer first keeps a late poll from acting on a run that
  // is already over.
  phase_ = Phase::none;
  nextPoll_.cancel();
  E2EResultOptions options;
  options.environment = &environment();
  writeE2EResult(success, message, session_.get(), options);
  Q_EMIT finished(success, message);
  // The result is on disk: nobody is there to answer a question about the
  // work still running, so it is cancelled.
  cancelRunningWork();
  if (services_.terminate) {
    services_.terminate();
  } else if (QCoreApplication* app = QCoreApplication::instance()) {
    // Queued, so the current call stack unwinds before the event loop handles the quit. This also
    // covers a failure during set-up, when end() runs inside run().
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
  }
}

// The driven session is added separately because a restored one is not in the workspace, and
// because the workspace may already be gone, which makes the QPointer null. A session listed twice
// is checked against the active tasks again before each cancel.
void E2EScenarioDriver::cancelRunningWork() {
  std::vector<std::shared_ptr<ProjectSession>> tasks;
  if (workspace_ != nullptr) tasks = workspace_->sessions();
  if (session_) tasks.push_back(session_);
  for (const std::shared_ptr<ProjectSession>& task : tasks)
    if (BusyState::shared().activeTasks.contains(task->id())) task->cancel(true);
}

}  // namespace vorlane
