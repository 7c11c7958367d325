#pragma once

// The bodies of the green action, secondary and primary buttons, drawn from
// greenActionButtonLook(), secondaryButtonLook() and primaryButtonLook():
// shadows (blurred once per size and colour), fill, the green body's frosted
// material, gloss and rim, and the border; the label binds to `labelColor`
// and the button applies `buttonScale` and `offsetY`.

#include "app/appearance/cached_shadow.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace vorlane {

class ActionButtonSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // "greenAction", "secondary" or "primary" (whose disabled look follows
  // the item's enabled state).
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY lookChanged)
  Q_PROPERTY(bool prominent READ prominent WRITE setProminent NOTIFY lookChanged)
  Q_PROPERTY(bool translucent READ translucent WRITE setTranslucent NOTIFY lookChanged)
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY lookChanged)
  Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY lookChanged)
  Q_PROPERTY(QColor labelColor READ labelColor NOTIFY lookChanged)
  Q_PROPERTY(double buttonScale READ buttonScale NOTIFY lookChanged)
  Q_PROPERTY(double offsetY READ offsetY NOTIFY lookChanged)
  Q_PROPERTY(double shadowMargin READ shadowMarginValue CONSTANT)

 public:
  static constexpr double shadowMargin = 24;
  explicit ActionButtonSurface(QQuickItem* parent = nullptr);

  QString kind() const { return kind_; }
  bool prominent() const { return prominent_; }
  bool translucent() const { return translucent_; }
  bool pressed() const { return pressed_; }
  bool hovering() const { return hovering_; }
  void setKind(const QString& kind);
  void setProminent(bool on);
  void setTranslucent(bool on);
  void setPressed(bool on);
  void setHovering(bool on);
  QColor labelColor() const;
  double buttonScale() const;
  double offsetY() const;
  double shadowMarginValue() const { return shadowMargin; }
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void lookChanged();

 private:
  void changed();

  QString kind_ = QStringLiteral("greenAction");
  bool prominent_ = false;
  bool translucent_ = false;
  bool pressed_ = false;
  bool hovering_ = false;
  std::array<CachedShadow, 2> shadows_;
};

}  // namespace vorlane
