#pragma once

// The backdrop and the baked glow as Qt Quick items. Both are decorative:
// they take no mouse or keyboard input and only show cached pictures.

#include "app/appearance/baked_glow.h"

#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class MatteGradientBackgroundItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(MatteGradientBackground)
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
  Q_PROPERTY(bool business READ business WRITE setBusiness NOTIFY changed)
  // The environment value ReduceProgressBackgroundBlurKey.
  Q_PROPERTY(bool reduceProgressBlur READ reduceProgressBlur WRITE setReduceProgressBlur NOTIFY changed)

 public:
  explicit MatteGradientBackgroundItem(QQuickItem* parent = nullptr);
  bool dark() const { return dark_; }
  bool business() const { return business_; }
  bool reduceProgressBlur() const { return reduceProgressBlur_; }
  void setDark(bool value);
  void setBusiness(bool value);
  void setReduceProgressBlur(bool value);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  bool dark_ = false;
  bool business_ = false;
  bool reduceProgressBlur_ = false;
};

class BakedGlowLayerItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(BakedGlowLayer)
  // Each blob a map with x, y, radius, red, green and blue.
  Q_PROPERTY(QVariantList blobs READ blobList WRITE setBlobList NOTIFY changed)
  Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY changed)

 public:
  explicit BakedGlowLayerItem(QQuickItem* parent = nullptr);
  QVariantList blobList() const;
  void setBlobList(const QVariantList& blobs);
  double blur() const { return blur_; }
  void setBlur(double blur);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  std::vector<BakedGlow::Blob> blobs_;
  double blur_ = 0;
};

}  // namespace vorlane
