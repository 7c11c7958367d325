#pragma once

// The backdrop of a template card: the application's picture
// "bubble-figure-clean.png", covering the card, enlarged 1.18 about its
// centre, muted (saturation 0.62, contrast 0.72, brightness −0.12) and
// blurred by 14 points; without the picture a diagonal gradient of the
// skin's two card colours. Clipped to the card's rounded shape.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

struct StyleTemplateBackdrop {
  static constexpr double kCornerRadius = 10;
  static constexpr double kPictureScale = 1.18;
  static constexpr double kBlur = 14;

  QColor top;     // the gradient's top-leading colour
  QColor bottom;  // and its bottom-trailing one

  // The treated picture at this size (cached per size and ratio), or a null
  // image when the picture does not load.
  static QImage picture(QSizeF size, double devicePixelRatio);
  void paint(QPainter& painter, QSizeF size, double devicePixelRatio) const;
};

class StyleTemplateBackdropItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(StyleTemplateBackdrop)
  Q_PROPERTY(QColor topColor READ topColor WRITE setTopColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY colorsChanged)

 public:
  explicit StyleTemplateBackdropItem(QQuickItem* parent = nullptr);

  QColor topColor() const { return backdrop_.top; }
  void setTopColor(const QColor& color);
  QColor bottomColor() const { return backdrop_.bottom; }
  void setBottomColor(const QColor& color);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void colorsChanged();

 private:
  StyleTemplateBackdrop backdrop_;
};

}  // namespace vorlane
