/*
 * Presents the session's progress to QML and turns pointer events into either a click or a window
 * drag. A gesture runs pressed(), moved(), released(); pressAt_ marks one in progress, and the
 * latter two do nothing without it. The window is reached only through the optional callbacks in
 * actions_, and a vanished session reads as no progress.
 */
#include "ui/main_window/floating_workspace_view.h"

#include "session/project_session.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

FloatingWorkspaceView::FloatingWorkspaceView(ProjectSession* session, Actions actions, QObject* parent)
    : QObject(parent), session_(session), actions_(std::move(actions)) {
  if (session == nullptr) return;
  for (auto signal : {&ProjectSession::progressChanged, &ProjectSession::stageChanged, &ProjectSession::isPausedChanged})
    connect(session, signal, this, &FloatingWorkspaceView::progressChanged);
}

double FloatingWorkspaceView::progressFraction() const {
  if (session_ == nullptr) return 0;
  switch (session_->stage()) {
    case ProjectSession::Stage::done:
      return 1;
    case ProjectSession::Stage::processing: {
      const double p = session_->progress();
      // Comparisons with NaN are false, so it falls to 0; values above 1 are capped at 1.
      return p > 0 ? std::min(p, 1.0) : 0;  // NaN too
    }
    default:
      return 0;
  }
}

bool FloatingWorkspaceView::done() const { return session_ != nullptr && session_->stage() == ProjectSession::Stage::done; }

bool FloatingWorkspaceView::paused() const { return session_ != nullptr && session_->isPaused(); }

// 0.125 becomes 12.5 and shows as 13.
int FloatingWorkspaceView::percent(double fraction) { return static_cast<int>(std::round(fraction * 100)); }

QString FloatingWorkspaceView::accessibleName() const {
  return QStringLiteral("恢复完整窗口，当前进度 ") + percentText();
}

void FloatingWorkspaceView::pressed(QPointF screen) {
  pressAt_ = screen;
  moved_ = false;
  // Taken once per press. Later positions are this origin plus the whole pointer travel, so steps
  // do not add up errors: origin (100, 100) and a travel of (20, 0) give (120, 100).
  startOrigin_ = actions_.origin ? actions_.origin() : QPointF();
  // Runs on every press, before it is known whether a drag follows; a click ends in restore()
  // without dragEnded.
  if (actions_.dragStarted) actions_.dragStarted();
}

void FloatingWorkspaceView::moved(QPointF screen) {
  if (!pressAt_) return;
  const QPointF delta = screen - *pressAt_;
  // Checked per axis, so (2, 2) is still a click. Once set, the flag stays until the next press:
  // returning to the start does not turn a drag back into a click.
  if (!moved_ && (std::abs(delta.x()) > clickSlop || std::abs(delta.y()) > clickSlop)) moved_ = true;
  if (moved_ && actions_.moveTo) actions_.moveTo(startOrigin_ + delta);
}

void FloatingWorkspaceView::released() {
  if (!pressAt_) return;
  // Cleared before the callbacks run, so a further move or release during them finds no gesture.
  pressAt_.reset();
  if (moved_) {
    if (actions_.dragEnded) actions_.dragEnded();
  } else {
    restore();
  }
}

void FloatingWorkspaceView::hover(bool inside) {
  if (actions_.hoverChanged) actions_.hoverChanged(inside);
}

void FloatingWorkspaceView::restore() {
  if (actions_.restore) actions_.restore();
}

}  // namespace vorlane
