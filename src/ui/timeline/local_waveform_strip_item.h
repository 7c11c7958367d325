#pragma once

#include "ui/timeline/local_waveform_timeline_view.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class AppSkin;

// The fine-tune view's waveform strip: the window's peaks as bars, the
// times the line may not reach shaded, the line's range with a handle on
// each edge and the playhead, on a rounded plate. A press and its drag go
// to the view (a handle drag or a seek, chosen at the press), the release
// ends the gesture.
class LocalWaveformStripItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vorlane::LocalWaveformTimelineView* view READ view WRITE setView NOTIFY viewChanged)
  // What the strip's colours mean, named as the skin in force draws them.
  Q_PROPERTY(QString legend READ legend NOTIFY legendChanged)

 public:
  static constexpr double kPlateRadius = 8;

  explicit LocalWaveformStripItem(QQuickItem* parent = nullptr);

  LocalWaveformTimelineView* view() const { return view_; }
  void setView(LocalWaveformTimelineView* view);

  // "<colour>区域为当前字幕，<colour>线为播放位置" with the colours the skin
  // draws the line's range and the playhead in.
  static QString legend(AppSkin skin);
  QString legend() const;

  // Draws the strip of `view` in a rectangle of `size` in the skin in force.
  static void paintStrip(QPainter& painter, const LocalWaveformTimelineView& view, QSizeF size);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void viewChanged();
  void legendChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;

 private:
  void finishGesture();

  QPointer<LocalWaveformTimelineView> view_;
  bool pressed_ = false;
};

}  // namespace vorlane
