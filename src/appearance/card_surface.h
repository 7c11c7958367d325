#pragma once

// The background of a Card: material, glass fill, hairline and shadow on one
// continuous-corner rectangle, drawn from cardLook(). The shadow is blurred
// once per size and skin and reused until either changes.

#include "appearance/cached_shadow.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class CardSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double surfaceOpacity READ surfaceOpacity WRITE setSurfaceOpacity NOTIFY surfaceOpacityChanged)
  Q_PROPERTY(bool frosted READ frosted WRITE setFrosted NOTIFY frostedChanged)
  Q_PROPERTY(double shadowMargin READ shadowMarginValue CONSTANT)

 public:
  // Room around the card for its shadow (radius 14, 8 down).
  static constexpr double shadowMargin = 40;

  explicit CardSurface(QQuickItem* parent = nullptr);

  double shadowMarginValue() const { return shadowMargin; }
  double surfaceOpacity() const { return surfaceOpacity_; }
  void setSurfaceOpacity(double opacity);
  bool frosted() const { return frosted_; }
  void setFrosted(bool frosted);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void surfaceOpacityChanged();
  void frostedChanged();

 private:
  double surfaceOpacity_ = 1;
  bool frosted_ = true;
  CachedShadow shadow_;
};

}  // namespace vorlane
