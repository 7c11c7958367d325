/*
 * Passes progress, pause and skin changes on as the screen's own signals, and turns button presses
 * into calls on the run. The session is held by a QPointer, so once it is destroyed paused() reads
 * false and both buttons do nothing.
 */
#include "ui/main_window/processing_screen.h"

#include "appearance/skin_controller.h"
#include "session/project_session.h"

namespace vorlane {

ProcessingScreen::ProcessingScreen(ProjectSession& session, Scheduler& scheduler, RunControls controls,
                                   QObject* parent)
    : QObject(parent), session_(&session), controls_(std::move(controls)), follower_(session, scheduler),
      tracker_(session) {
  connect(&follower_, &ProgressFollower::displayedProgressChanged, this, &ProcessingScreen::displayedProgressChanged);
  connect(&session, &ProjectSession::isPausedChanged, this, &ProcessingScreen::pausedChanged);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &ProcessingScreen::skinChanged);
}

bool ProcessingScreen::paused() const { return session_ != nullptr && session_->isPaused(); }

double ProcessingScreen::cardSurfaceOpacity() const { return AppSkin::current() == AppSkin::forest ? 0.78 : 0.62; }

void ProcessingScreen::togglePause() {
  if (session_ == nullptr) return;
  // The callback for the wanted direction goes first; an empty one falls back on the session
  // itself, so the creator may supply both, one or neither.
  const auto& action = session_->isPaused() ? controls_.resume : controls_.pause;
  if (action) {
    action();
  } else if (session_->isPaused()) {
    session_->resume();
  } else {
    session_->pause();
  }
}

void ProcessingScreen::cancel() {
  if (session_ != nullptr) session_->cancel(false);
}

}  // namespace vorlane
