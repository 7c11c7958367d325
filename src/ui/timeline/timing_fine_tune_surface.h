#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The fine-tune panel's plate: opaque (it lies over the timeline's lanes),
// the skin's translucent panel fill over the skin's panel colour, a tint and
// a one-point inner border whose colour runs from white at the top-left
// corner to the skin's second accent at the bottom-right.
class TimingFineTuneSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  static constexpr double kRadius = 13;

  explicit TimingFineTuneSurface(QQuickItem* parent = nullptr);
  static void paintSurface(QPainter& painter, QSizeF size);
  void paint(QPainter* painter) override;
};

}  // namespace vorlane
