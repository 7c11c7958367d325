#pragma once

// The processing screen's state: the drawn progress (its follower), the
// stage tracker, and the pause/resume and cancel buttons. Main thread only;
// it lives while the stage host shows the processing stage.

#include "core/scheduler.h"
#include "ui/main_window/processing_stage_tracker.h"
#include "ui/main_window/progress_follower.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vorlane {

class ProjectSession;

class ProcessingScreen : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the stage host for its session")
  Q_PROPERTY(double displayedProgress READ displayedProgress NOTIFY displayedProgressChanged)
  Q_PROPERTY(bool ending READ ending NOTIFY displayedProgressChanged)
  Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
  Q_PROPERTY(QString pauseTitle READ pauseTitle NOTIFY pausedChanged)
  Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY pausedChanged)
  Q_PROPERTY(vorlane::ProcessingStageTracker* tracker READ tracker CONSTANT)
  Q_PROPERTY(double cardSurfaceOpacity READ cardSurfaceOpacity NOTIFY skinChanged)

 public:
  // How the buttons reach the run: the session's pause and resume.
  struct RunControls {
    std::function<void()> pause;
    std::function<void()> resume;
  };

  ProcessingScreen(ProjectSession& session, Scheduler& scheduler, RunControls controls, QObject* parent = nullptr);

  double displayedProgress() const { return follower_.displayedProgress(); }
  bool ending() const { return displayedProgress() >= 0.999; }
  bool paused() const;
  QString pauseTitle() const { return paused() ? QStringLiteral("继续") : QStringLiteral("暂停"); }
  QString pauseSymbol() const { return paused() ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"); }
  ProcessingStageTracker* tracker() { return &tracker_; }
  double cardSurfaceOpacity() const;
  ProgressFollower& follower() { return follower_; }

  // The view appeared: the follower's first tick runs now.
  Q_INVOKABLE void appear() { follower_.start(); }
  // "暂停" pauses, "继续" resumes; neither asks.
  Q_INVOKABLE void togglePause();
  // "取消": stops the run without asking; the stage leaves processing.
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void displayedProgressChanged();
  void pausedChanged();
  void skinChanged();

 private:
  QPointer<ProjectSession> session_;
  RunControls controls_;
  ProgressFollower follower_;
  ProcessingStageTracker tracker_;
};

}  // namespace vorlane
