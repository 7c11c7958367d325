#pragma once

#include "appearance/cached_shadow.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The blurred shadow of one rounded shape (continuous corners), for a view
// to place under its shape: fill the shape's rectangle widened by `margin`
// on every side. Kept until the size, colour or blur changes.
class ShapeShadowItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(ShapeShadow)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY changed)
  Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY changed)
  Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY changed)
  Q_PROPERTY(double shapeRadius READ shapeRadius WRITE setShapeRadius NOTIFY changed)
  Q_PROPERTY(double margin READ margin CONSTANT)

 public:
  explicit ShapeShadowItem(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  double blur() const { return blur_; }
  void setBlur(double blur);
  double offsetX() const { return offsetX_; }
  void setOffsetX(double x);
  double offsetY() const { return offsetY_; }
  void setOffsetY(double y);
  double shapeRadius() const { return shapeRadius_; }
  void setShapeRadius(double radius);
  static double margin() { return 32; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  void set(double& field, double value);

  QColor color_ = Qt::transparent;
  double blur_ = 0;
  double offsetX_ = 0;
  double offsetY_ = 0;
  double shapeRadius_ = 0;
  CachedShadow shadow_;
};

}  // namespace vorlane
