#pragma once

// The glossary editor sheet's own background: a base and a tint over the
// whole sheet and two soft glows in opposite corners, in the business or
// forest colours of its skin, clipped to the sheet's rounded shape. The
// picture is made once per size, skin and pixel ratio. Decorative: no input.

#include "appearance/app_skin.h"
#include "appearance/soft_glass_look.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class GlossaryDialogSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // "business", "forest" or "mint"; empty follows the skin in force.
  Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY skinChanged)

 public:
  explicit GlossaryDialogSurface(QQuickItem* parent = nullptr);

  QString skin() const { return skin_; }
  void setSkin(const QString& skin);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void skinChanged();

 private:
  QString skin_;
  QImage picture_;
  AppSkin pictureSkin_ = AppSkin::business;
};

}  // namespace vorlane
