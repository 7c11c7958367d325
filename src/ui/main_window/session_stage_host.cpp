/*
 * Maps the session's stage to one of three screens and replaces the owned screen whenever that
 * mapping gives a different kind. The constructor fills in the services, connects to the session
 * and builds the first screen; later stage signals go through followStage() to build(). Alert
 * state is not stored here: the getters read the session each time, and its change signals are
 * passed on as alertsChanged.
 */
#include "ui/main_window/session_stage_host.h"

#include "session/project_session.h"
#include "stores/remote/app_glossary.h"

namespace vorlane {

// Takes the stage as an int; a value matching no case falls through to the import screen.
SessionStageHost::ScreenKind SessionStageHost::kindFor(int stage) {
  switch (static_cast<ProjectSession::Stage>(stage)) {
    case ProjectSession::Stage::processing:
      return ScreenKind::processing;
    case ProjectSession::Stage::done:
      return ScreenKind::result;
    case ProjectSession::Stage::modeSelection:
    case ProjectSession::Stage::idle:
      break;
  }
  return ScreenKind::import;
}

SessionStageHost::SessionStageHost(ProjectSession& session, Services services, QObject* parent)
    : QObject(parent), session_(&session), services_(std::move(services)) {
  // The shared glossary has to be settled first, because the result screen's empty slot is filled
  // from it two lines down. A result scheduler or glossary the caller did supply is kept.
  if (services_.glossary == nullptr) services_.glossary = &AppGlossary::shared();
  if (services_.result.scheduler == nullptr) services_.result.scheduler = services_.scheduler;
  if (services_.result.glossary == nullptr) services_.result.glossary = services_.glossary;
  connect(&session, &ProjectSession::stageChanged, this, &SessionStageHost::followStage);
  connect(&session, &ProjectSession::errorMessageChanged, this, &SessionStageHost::alertsChanged);
  connect(&session, &ProjectSession::alignmentNoticeChanged, this, &SessionStageHost::alertsChanged);
  // No stageChanged announces the stage the session is already in, so the first screen is built
  // directly.
  kind_ = kindFor(static_cast<int>(session.stage()));
  build();
}

SessionStageHost::~SessionStageHost() {
  // The screen is deleted later, from the event loop, so a result screen is told here that it is
  // going instead of at its actual destruction.
  if (auto* result = resultScreen()) result->disappear();
}

QString SessionStageHost::screenKind() const {
  switch (kind_) {
    case ScreenKind::processing:
      return QStringLiteral("processing");
    case ScreenKind::result:
      return QStringLiteral("result");
    case ScreenKind::import:
      break;
  }
  return QStringLiteral("import");
}

// These casts double as type tests: each gives null while a screen of another type, or none, is
// held.
DropZone* SessionStageHost::dropZone() const { return qobject_cast<DropZone*>(screen_.get()); }
ProcessingScreen* SessionStageHost::processingScreen() const { return qobject_cast<ProcessingScreen*>(screen_.get()); }
PreviewExportView* SessionStageHost::resultScreen() const { return qobject_cast<PreviewExportView*>(screen_.get()); }

void SessionStageHost::followStage() {
  if (session_ == nullptr) return;
  const ScreenKind next = kindFor(static_cast<int>(session_->stage()));
  if (next == kind_) return;  // modeSelection and idle share the import screen
  kind_ = next;
  build();
}

// Needs a live session: the constructor has a reference and followStage() checks first. The old
// screen is only queued for deletion, so it survives a stage change raised from within its own
// call, and it may briefly coexist with its replacement. screenChanged comes last, so a reader it
// wakes finds kind and screen already matching.
void SessionStageHost::build() {
  if (auto* result = resultScreen()) result->disappear();
  screen_.reset();
  ProjectSession& session = *session_;
  Scheduler& scheduler = services_.scheduler != nullptr ? *services_.scheduler : Scheduler::main();
  switch (kind_) {
    case ScreenKind::import:
      screen_.reset(new DropZone(session, services_.models, *services_.glossary, services_.dropZone));
      break;
    case ScreenKind::processing:
      screen_.reset(new ProcessingScreen(session, scheduler, services_.runControls));
      break;
    case ScreenKind::result:
      screen_.reset(new PreviewExportView(session, services_.result));
      break;
  }
  Q_EMIT screenChanged();
}

bool SessionStageHost::errorPresented() const { return session_ != nullptr && session_->errorMessage().has_value(); }

QString SessionStageHost::errorTitle() const {
  // A task saved mid-run (the user gave up a run to quit) comes back with a
  // notice of what was kept: not an error the user has to be alarmed by.
  return ProjectSession::isInterruptedRunNotice(errorText()) ? QStringLiteral("任务已恢复")
                                                              : QStringLiteral("出错了");
}

QString SessionStageHost::errorText() const {
  return session_ != nullptr ? session_->errorMessage().value_or(QString()) : QString();
}

// An error hides the notice without clearing it. Closing the error raises alertsChanged through
// errorMessageChanged, and the waiting notice then reads as presented.
bool SessionStageHost::noticePresented() const {
  return session_ != nullptr && session_->alignmentNotice().has_value() && !errorPresented();
}

QString SessionStageHost::noticeText() const {
  return session_ != nullptr ? session_->alignmentNotice().value_or(QString()) : QString();
}

void SessionStageHost::closeError() {
  if (session_ != nullptr) session_->setErrorMessage(std::nullopt);
}

void SessionStageHost::closeNotice() {
  if (session_ != nullptr) session_->setAlignmentNotice(std::nullopt);
}

}  // namespace vorlane
