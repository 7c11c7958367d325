#pragma once

#include "core/scheduler.h"

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

// The titlebar strip that the top bar is laid into: its height and the
// distance from the window's top edge to the centre of its buttons.
struct WorkspaceTitlebarBand {
  double height = 0;
  double buttonCenterFromTop = 0;
  friend bool operator==(const WorkspaceTitlebarBand&, const WorkspaceTitlebarBand&) = default;
};

// Follows the workspace window and publishes its titlebar band, measured
// again whenever the window's state, size, screen or activation changes.
// Main thread only.
class WorkspaceTitlebarChrome : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasBand READ hasBand NOTIFY bandChanged)
  Q_PROPERTY(double bandHeight READ bandHeight NOTIFY bandChanged)
  Q_PROPERTY(double buttonCenterFromTop READ buttonCenterFromTop NOTIFY bandChanged)

 public:
  using Measure = std::function<std::optional<WorkspaceTitlebarBand>(QWindow&)>;

  // `measure` stands in for measureBand, `scheduler` for the main loop (tests).
  explicit WorkspaceTitlebarChrome(Measure measure = {}, Scheduler* scheduler = nullptr, QObject* parent = nullptr);

  // The window manager draws the titlebar above the window's content, so no
  // content lies under a band: there is none to measure.
  static std::optional<WorkspaceTitlebarBand> measureBand(QWindow& window);

  const std::optional<WorkspaceTitlebarBand>& band() const { return band_; }
  bool hasBand() const { return band_.has_value(); }
  double bandHeight() const { return band_ ? band_->height : 0; }
  double buttonCenterFromTop() const { return band_ ? band_->buttonCenterFromTop : 0; }

  // Measures the followed window again; publishes only a different band.
  void refreshBand();
  // Follows `window`: the same window is only measured again; another drops
  // the old window's observers first. Measures now and once more on the
  // next turn, after the window's own layout.
  void attach(QWindow* window);

  QWindow* window() const { return window_; }
  int observerCount() const { return static_cast<int>(observers_.size()); }

 Q_SIGNALS:
  void bandChanged();

 private:
  Measure measure_;
  Scheduler* scheduler_;
  std::optional<WorkspaceTitlebarBand> band_;
  QPointer<QWindow> window_;
  std::vector<QMetaObject::Connection> observers_;
};

}  // namespace vorlane
