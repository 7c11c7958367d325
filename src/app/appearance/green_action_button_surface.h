#pragma once

// The body of the shared action button, drawn from greenActionButtonLook():
// body (frosted or solid), gloss, rim, border and its two shadows, each blurred
// once per size and colour.

#include "app/appearance/cached_shadow.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class GreenActionButtonSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool prominent READ prominent WRITE setProminent NOTIFY lookChanged)
  Q_PROPERTY(bool translucent READ translucent WRITE setTranslucent NOTIFY lookChanged)
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY lookChanged)
  Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY lookChanged)
  // Scale and vertical offset of the whole button, for the button to apply.
  Q_PROPERTY(double buttonScale READ buttonScale NOTIFY lookChanged)
  Q_PROPERTY(double buttonOffsetY READ buttonOffsetY NOTIFY lookChanged)
  Q_PROPERTY(QColor labelColor READ labelColor NOTIFY lookChanged)
  Q_PROPERTY(double shadowMargin READ shadowMarginValue CONSTANT)

 public:
  static constexpr double shadowMargin = 24;

  explicit GreenActionButtonSurface(QQuickItem* parent = nullptr);

  bool prominent() const { return fields_.prominent; }
  void setProminent(bool prominent);
  bool translucent() const { return fields_.translucent; }
  void setTranslucent(bool translucent);
  bool pressed() const { return pressed_; }
  void setPressed(bool pressed);
  bool hovering() const { return hovering_; }
  void setHovering(bool hovering);
  double buttonScale() const;
  double buttonOffsetY() const;
  QColor labelColor() const;
  double shadowMarginValue() const { return shadowMargin; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void lookChanged();

 private:
  void changed();
  GreenActionButtonLook look() const;

  GreenActionButtonFields fields_;
  bool pressed_ = false;
  bool hovering_ = false;
  CachedShadow shadows_[2];
};

}  // namespace vorlane
