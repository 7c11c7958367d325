#pragma once

#include "appearance/cached_shadow.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The export notice's capsule: `fill` under its soft shadow (the shadow
// colour with its opacity, radius 8, 4 points down). The item reaches
// `shadowMargin` beyond the capsule on every side so the shadow is not cut.
class ExportSuccessToastSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed)
  Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY changed)
  Q_PROPERTY(double shadowMargin READ shadowMarginValue CONSTANT)

 public:
  static constexpr double shadowMargin = 16;
  static constexpr double shadowRadius = 8;
  static constexpr double shadowOffsetY = 4;

  explicit ExportSuccessToastSurface(QQuickItem* parent = nullptr);

  QColor fill() const { return fill_; }
  void setFill(const QColor& fill);
  QColor shadowColor() const { return shadowColor_; }
  void setShadowColor(const QColor& color);
  double shadowMarginValue() const { return shadowMargin; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  QColor fill_;
  QColor shadowColor_;
  CachedShadow shadow_;
};

}  // namespace vorlane
