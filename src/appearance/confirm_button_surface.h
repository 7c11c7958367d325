#pragma once

// The capsule of the workbench's confirm button, drawn from
// confirmButtonLook(): body gradient, sheen, border and the shadow, which is
// blurred once per size and colour. Hover eases out over 0.14 s, the press
// over 0.1 s; disabling shows at once.

#include "appearance/cached_shadow.h"
#include "appearance/look_picture_cache.h"
#include "appearance/look_transition.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class ConfirmButtonSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY lookChanged)
  Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY lookChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY lookChanged)
  // Scale of the whole button, for the button to apply about its centre.
  Q_PROPERTY(double buttonScale READ buttonScale NOTIFY lookChanged)
  Q_PROPERTY(QColor labelColor READ labelColor NOTIFY lookChanged)
  Q_PROPERTY(double shadowMargin READ shadowMarginValue CONSTANT)

 public:
  static constexpr double shadowMargin = 16;

  explicit ConfirmButtonSurface(QQuickItem* parent = nullptr);

  bool pressed() const { return pressed_; }
  void setPressed(bool pressed);
  // What the button records on a pointer enter or leave: inside and enabled.
  bool hovering() const { return hovering_; }
  void setHovering(bool hovering);
  bool active() const { return active_; }
  void setActive(bool active);
  double buttonScale() const;
  QColor labelColor() const;
  double shadowMarginValue() const { return shadowMargin; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void lookChanged();

 private:
  struct Look {
    bool active = true, pressed = false, hovering = false;
  };
  void ease(int durationMs, const std::function<void()>& change);
  void paintLook(QPainter& painter, const Look& state);
  // paintLook, from the kept picture of that look when there is one.
  void paintKept(QPainter& painter, const Look& state);

  bool pressed_ = false;
  bool hovering_ = false;
  bool active_ = true;
  CachedShadow shadow_;
  LookPictureCache pictures_;
  LookTransition transition_{*this};
  QColor fromLabel_;
  double fromScale_ = 1;
};

}  // namespace vorlane
