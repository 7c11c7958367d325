#pragma once

// The account centre's backdrop: a diagonal wash, two large blurred glows
// off-centre in opposite directions and a thin gradient rim inside the
// bounds. A function of the size and the skin; kept as one picture until
// either changes.

#include "appearance/app_skin.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

struct AccountCenterSurfaceLook {
  QList<QColor> wash;  // top-leading to bottom-trailing, evenly spaced
  QColor firstGlow;
  QColor secondGlow;
  QList<QColor> rim;
};
AccountCenterSurfaceLook accountCenterSurfaceLook(AppSkin skin);
// Draws the surface over `size` (nothing for an empty size).
void paintAccountCenterSurface(QPainter& painter, QSizeF size, AppSkin skin);

class AccountCenterGradientSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The card's corner radius (continuous corners): the surface is clipped
  // to it, as the card clips its content.
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)

 public:
  explicit AccountCenterGradientSurface(QQuickItem* parent = nullptr);
  double radius() const { return radius_; }
  void setRadius(double radius);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void radiusChanged();

 private:
  QImage picture_;
  QSizeF pictureSize_;
  AppSkin pictureSkin_ = AppSkin::business;
  double pictureRatio_ = 0;
  double radius_ = 0;
};

}  // namespace vorlane
