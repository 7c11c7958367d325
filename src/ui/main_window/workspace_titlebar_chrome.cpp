/*
 * Keeps the last measured band of one followed window and signals only when a measurement differs
 * from it. The window's signals, attach and the deferred turn all lead to refreshBand, the one
 * place that writes the band.
 */
#include "ui/main_window/workspace_titlebar_chrome.h"

namespace vorlane {

// An empty `measure` falls back to measureBand, which reports no band.
WorkspaceTitlebarChrome::WorkspaceTitlebarChrome(Measure measure, Scheduler* scheduler, QObject* parent)
    : QObject(parent),
      measure_(measure ? std::move(measure) : Measure(&WorkspaceTitlebarChrome::measureBand)),
      scheduler_(scheduler != nullptr ? scheduler : &Scheduler::main()) {}

std::optional<WorkspaceTitlebarBand> WorkspaceTitlebarChrome::measureBand(QWindow&) { return std::nullopt; }

void WorkspaceTitlebarChrome::refreshBand() {
  // A destroyed window reads as null through the QPointer, so a refresh after that clears the
  // band.
  const std::optional<WorkspaceTitlebarBand> measured = window_ != nullptr ? measure_(*window_) : std::nullopt;
  if (measured == band_) return;
  band_ = measured;
  Q_EMIT bandChanged();
}

void WorkspaceTitlebarChrome::attach(QWindow* window) {
  // Null does not detach: the window followed so far stays followed.
  if (window == nullptr) return;
  if (window == window_) {
    refreshBand();
    return;
  }
  // Left connected, the old window's changes would trigger measurements of the new one.
  for (const QMetaObject::Connection& observer : observers_) disconnect(observer);
  observers_.clear();
  window_ = window;
  // Full screen in and out, resize, screen change, activation.
  observers_.push_back(connect(window, &QWindow::windowStateChanged, this, &WorkspaceTitlebarChrome::refreshBand));
  observers_.push_back(connect(window, &QWindow::widthChanged, this, &WorkspaceTitlebarChrome::refreshBand));
  observers_.push_back(connect(window, &QWindow::heightChanged, this, &WorkspaceTitlebarChrome::refreshBand));
  observers_.push_back(connect(window, &QWindow::screenChanged, this, &WorkspaceTitlebarChrome::refreshBand));
  observers_.push_back(connect(window, &QWindow::activeChanged, this, &WorkspaceTitlebarChrome::refreshBand));
  refreshBand();
  scheduler_->nextTurn([this] { refreshBand(); }, this);
}

}  // namespace vorlane
