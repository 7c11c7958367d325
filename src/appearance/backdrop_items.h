#pragma once

// The backdrop and the baked glow as Qt Quick items. Both are decorative:
// they take no mouse or keyboard input and only show cached pictures.

#include "appearance/baked_glow.h"

#include <QImage>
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
  ~MatteGradientBackgroundItem() override;
  bool dark() const { return dark_; }
  bool business() const { return business_; }
  bool reduceProgressBlur() const { return reduceProgressBlur_; }
  void setDark(bool value);
  void setBusiness(bool value);
  void setReduceProgressBlur(bool value);
  void paint(QPainter* painter) override;

  // The picture as drawn now, and its copy blurred by `radius` points (kept
  // for the last few pictures): what the frosted material shows. The copy's
  // pixels are the picture's, its device pixel ratio 1.
  QImage picture() const;
  QImage blurredPicture(double radius);
  // Every backdrop alive, in the order they were made.
  static const std::vector<MatteGradientBackgroundItem*>& all();

 Q_SIGNALS:
  void changed();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void pictureChanged();

  bool dark_ = false;
  bool business_ = false;
  bool reduceProgressBlur_ = false;
  struct Blurred {
    qint64 source = 0;
    double radius = -1;
    QImage image;
  };
  std::vector<Blurred> blurred_;  // most recent first, as many as the picture cache holds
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
