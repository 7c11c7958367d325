/*
 * Eases a drawn value towards the session's progress with a tick that reschedules itself, then
 * waits briefly before moving the session to done. Ticks and the completion wait share one task
 * handle, so stop() has a single thing to cancel. The session is held weakly, and losing it ends
 * the loop at the next tick.
 */
#include "ui/main_window/progress_follower.h"

#include "session/project_session.h"

#include <algorithm>

namespace vorlane {

namespace {

double clampedProgress(double value) {
  if (!(value > 0)) return 0;  // NaN too
  return std::min(value, 1.0);
}

constexpr double end = 0.999;

}  // namespace

ProgressFollower::ProgressFollower(ProjectSession& session, Scheduler& scheduler, QObject* parent)
    : QObject(parent), session_(&session), scheduler_(scheduler), displayed_(clampedProgress(session.progress())) {}

ProgressFollower::~ProgressFollower() { stop(); }

// A gap of 0.5 gives 0.04, capped at 0.006; a gap of 0.01 gives 0.0008, raised to 0.0015. The
// outer min keeps the raised step from passing a target only 0.001 away.
double ProgressFollower::step(double displayed, double target) {
  const double diff = target - displayed;
  if (diff > 0.0005) return std::min(displayed + std::clamp(diff * 0.08, 0.0015, 0.006), target);
  if (diff < -0.0005) return target;
  return displayed;
}

void ProgressFollower::start() {
  if (running_) return;
  running_ = true;
  tick();
}

void ProgressFollower::stop() {
  if (!running_) return;
  next_.cancel();
  if (completing_) {
    complete();
    return;
  }
  running_ = false;
  Q_EMIT finished();
}

void ProgressFollower::setDisplayed(double value) {
  if (displayed_ == value) return;
  displayed_ = value;
  Q_EMIT displayedProgressChanged();
}

void ProgressFollower::tick() {
  if (!running_ || session_ == nullptr) {
    stop();
    return;
  }
  if (!session_->isPaused()) {
    const double target = clampedProgress(session_->progress());
    setDisplayed(step(displayed_, target));
    if (target >= end && displayed_ >= end) {
      setDisplayed(1);
      completing_ = true;
      next_ = scheduler_.after(completionWait, [this] { complete(); }, this);
      return;
    }
  }
  next_ = scheduler_.after(tickInterval, [this] { tick(); }, this);
}

void ProgressFollower::complete() {
  // Both flags drop before setStage, so a stop() from a stage-change handler returns at once
  // instead of completing again.
  completing_ = false;
  running_ = false;
  if (session_ != nullptr && session_->stage() == ProjectSession::Stage::processing && session_->progress() >= end) {
    session_->setStage(ProjectSession::Stage::done);
    session_->updateBusyState();
  }
  Q_EMIT finished();
}

}  // namespace vorlane
