#pragma once

// The toast card's background: the titlebar glass clipped to a radius-14
// continuous-corner rectangle, a 1-point hairline and a soft black shadow
// (0.12, radius 16, 6 down). The item reaches `shadowMargin` beyond the card
// on every side. Decorative: it takes no input.

#include "appearance/cached_shadow.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class RewardNotificationToastSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double shadowMargin READ shadowMarginValue CONSTANT)

 public:
  static constexpr double shadowMargin = 36;
  static constexpr double cornerRadius = 14;

  explicit RewardNotificationToastSurface(QQuickItem* parent = nullptr);

  double shadowMarginValue() const { return shadowMargin; }
  void paint(QPainter* painter) override;

 private:
  CachedShadow shadow_;
};

}  // namespace vorlane
