#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

// Ctrl + scroll wheel over its area zooms the timeline by one step per wheel
// event (Ctrl+Alt too: only Ctrl is tested), leaving fit-to-window; every
// other wheel event passes on to the timeline's own scrolling. It watches
// its window's events, so it can sit behind the timeline.
class TimelineScrollZoomMonitor : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
  Q_PROPERTY(bool fitsWindow READ fitsWindow WRITE setFitsWindow NOTIFY fitsWindowChanged)

 public:
  static constexpr double kStep = 0.12;
  static constexpr double kMinimum = 0.5;
  static constexpr double kMaximum = 4.0;

  explicit TimelineScrollZoomMonitor(QQuickItem* parent = nullptr);
  ~TimelineScrollZoomMonitor() override;

  // The zoom after one wheel event with this vertical delta, or none when
  // the event is not a zoom (no vertical delta).
  static std::optional<double> zoomAfter(double zoom, double verticalDelta);

  double zoom() const { return zoom_; }
  void setZoom(double zoom);
  bool fitsWindow() const { return fitsWindow_; }
  void setFitsWindow(bool fits);

 Q_SIGNALS:
  void zoomChanged();
  void fitsWindowChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void watch(QQuickWindow* window);

  double zoom_ = 1.0;
  bool fitsWindow_ = true;
  QPointer<QQuickWindow> watched_;
};

}  // namespace vorlane
