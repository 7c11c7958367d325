#pragma once

// The bodies of the green action, secondary and primary buttons, drawn from
// greenActionButtonLook(), secondaryButtonLook() and primaryButtonLook():
// shadows (blurred once per size and colour), fill, the green body's frosted
// material, gloss and rim, and the border; the label binds to `labelColor`
// and the button applies `buttonScale` and `offsetY`.

#include "appearance/cached_shadow.h"
#include "appearance/look_picture_cache.h"
#include "appearance/look_transition.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace vorlane {

class ActionButtonSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // "greenAction", "secondary" or "primary" (whose disabled look follows
  // the item's enabled state). Press and hover changes ease out: the press in
// 0.1 s (the green action body 0.12 s), hover in 0.16 s.
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY lookChanged)
  Q_PROPERTY(bool prominent READ prominent WRITE setProminent NOTIFY lookChanged)
  Q_PROPERTY(bool translucent READ translucent WRITE setTranslucent NOTIFY lookChanged)
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY lookChanged)
  Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY lookChanged)
  // The primary kind's label and resting look.
  Q_PROPERTY(bool strongLabel READ strongLabel WRITE setStrongLabel NOTIFY lookChanged)
  Q_PROPERTY(bool quietUntilPressed READ quietUntilPressed WRITE setQuietUntilPressed NOTIFY lookChanged)
  Q_PROPERTY(QColor labelColor READ labelColor NOTIFY lookChanged)
  Q_PROPERTY(double buttonScale READ buttonScale NOTIFY lookChanged)
  Q_PROPERTY(double offsetY READ offsetY NOTIFY lookChanged)
  Q_PROPERTY(double shadowMargin READ shadowMarginValue CONSTANT)

 public:
  static constexpr double shadowMargin = 24;
  // What the look depends on besides the kind and the skin.
  struct State {
    bool prominent = false, translucent = false, pressed = false, hovering = false, enabled = true;
    bool strongLabel = false, quietUntilPressed = false;
  };
  explicit ActionButtonSurface(QQuickItem* parent = nullptr);

  QString kind() const { return kind_; }
  bool prominent() const { return prominent_; }
  bool translucent() const { return translucent_; }
  bool pressed() const { return pressed_; }
  bool hovering() const { return hovering_; }
  bool strongLabel() const { return strongLabel_; }
  bool quietUntilPressed() const { return quietUntilPressed_; }
  void setStrongLabel(bool on);
  void setQuietUntilPressed(bool on);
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
  // A change of skin, kind or fields shows at once.
  void changedAtOnce();
  // Eases from the look shown now into the one after `change` (which sets
  // the new state).
  void ease(int durationMs, const std::function<void()>& change);
  void paintLook(QPainter& painter, const State& state);
  // paintLook, from the kept picture of that look when there is one.
  void paintKept(QPainter& painter, const State& state);
  void paintPrimary(QPainter& painter, const QRectF& body, const State& state);
  State state() const;

  QString kind_ = QStringLiteral("greenAction");
  bool prominent_ = false;
  bool translucent_ = false;
  bool pressed_ = false;
  bool hovering_ = false;
  bool strongLabel_ = false;
  bool quietUntilPressed_ = false;
  std::array<CachedShadow, 2> shadows_;
  LookPictureCache pictures_;
  LookTransition transition_{*this};
  QColor fromLabel_;
  double fromScale_ = 1, fromOffsetY_ = 0;
};

}  // namespace vorlane
