#pragma once

// The body of a small control: one continuous-corner rectangle (or capsule)
// with a solid or diagonal fill, an optional gloss from the top edge to the
// centre, an inner border and up to two shadows, each blurred once per size
// and colour. The item reaches `shadowMargin` beyond the body on every side,
// so the shadows have room: fill the control with margins of −shadowMargin.

#include "appearance/cached_shadow.h"

#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace vorlane {

class ControlSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // Corner radius; below 0, half the shorter side (a capsule or circle).
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY lookChanged)
  Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY lookChanged)
  // When set, the fill runs from `fill` at the top-leading corner to this
  // colour at the bottom-trailing one.
  Q_PROPERTY(QColor fillEnd READ fillEnd WRITE setFillEnd NOTIFY lookChanged)
  // When set, a gradient from this colour at the top edge to clear at the centre.
  Q_PROPERTY(QColor gloss READ gloss WRITE setGloss NOTIFY lookChanged)
  Q_PROPERTY(QColor border READ border WRITE setBorder NOTIFY lookChanged)
  Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY lookChanged)
  // Opacity of the frosted material under the fill; 0 for none.
  Q_PROPERTY(double material READ material WRITE setMaterial NOTIFY lookChanged)
  // Shadows as maps {color, radius, offsetX, offsetY}, drawn first to last.
  Q_PROPERTY(QVariantMap shadow READ shadow WRITE setShadow NOTIFY lookChanged)
  Q_PROPERTY(QVariantMap secondShadow READ secondShadow WRITE setSecondShadow NOTIFY lookChanged)
  Q_PROPERTY(double shadowMargin READ shadowMarginValue CONSTANT)

 public:
  static constexpr double shadowMargin = 16;

  explicit ControlSurface(QQuickItem* parent = nullptr);

  double radius() const { return radius_; }
  void setRadius(double radius);
  QColor fill() const { return fill_; }
  void setFill(const QColor& color);
  QColor fillEnd() const { return fillEnd_; }
  void setFillEnd(const QColor& color);
  QColor gloss() const { return gloss_; }
  void setGloss(const QColor& color);
  QColor border() const { return border_; }
  void setBorder(const QColor& color);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  double material() const { return material_; }
  void setMaterial(double opacity);
  QVariantMap shadow() const { return shadowMaps_[0]; }
  void setShadow(const QVariantMap& shadow) { setShadowAt(0, shadow); }
  QVariantMap secondShadow() const { return shadowMaps_[1]; }
  void setSecondShadow(const QVariantMap& shadow) { setShadowAt(1, shadow); }
  double shadowMarginValue() const { return shadowMargin; }

  // A shadow map as the value drawn; no colour means no shadow.
  static ButtonShadow shadowOf(const QVariantMap& map);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void lookChanged();

 private:
  void changed();
  void setShadowAt(std::size_t index, const QVariantMap& shadow);

  double radius_ = 0;
  QColor fill_ = Qt::transparent;
  QColor fillEnd_;
  QColor gloss_;
  QColor border_;
  double borderWidth_ = 1;
  double material_ = 0;
  std::array<QVariantMap, 2> shadowMaps_;
  std::array<CachedShadow, 2> shadows_;
};

}  // namespace vorlane
