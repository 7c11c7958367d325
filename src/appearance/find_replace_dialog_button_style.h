#pragma once

// The look of the find-and-replace dialog's full-width buttons: a bold
// 13-point label, 40 high, on a radius-10 gradient with an outline, per kind
// and skin; a pure function of (skin, kind, enabled, pressed).

#include "appearance/app_skin.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace vorlane {

struct FindReplaceDialogButtonStyle {
  enum class Kind { primary, secondary, cancel };

  struct Look {
    QColor label;
    std::array<QColor, 2> gradient;  // top-leading to bottom-trailing, radius 10
    QColor outline;                  // inside, width 1
    double scale = 1;
    double opacity = 1;              // of the whole button

    friend bool operator==(const Look&, const Look&) = default;
  };

  static Look look(AppSkin skin, Kind kind, bool enabled, bool pressed);

  static constexpr double height = 40;
  static constexpr double cornerRadius = 10;
  static constexpr int pressAnimationMs = 120;
};

// The button's background as a Qt Quick item; FindReplaceDialogButtonStyle.qml
// binds its label, scale and opacity to the look it exposes.
class FindReplaceDialogButtonSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY lookChanged)
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY lookChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY lookChanged)
  Q_PROPERTY(QColor labelColor READ labelColor NOTIFY lookChanged)
  Q_PROPERTY(double buttonScale READ buttonScale NOTIFY lookChanged)
  Q_PROPERTY(double buttonOpacity READ buttonOpacity NOTIFY lookChanged)

 public:
  enum Kind { Primary, Secondary, Cancel };
  Q_ENUM(Kind)

  explicit FindReplaceDialogButtonSurface(QQuickItem* parent = nullptr);

  Kind kind() const { return kind_; }
  void setKind(Kind kind);
  bool pressed() const { return pressed_; }
  void setPressed(bool pressed);
  bool active() const { return active_; }
  void setActive(bool active);
  QColor labelColor() const { return look().label; }
  double buttonScale() const { return look().scale; }
  double buttonOpacity() const { return look().opacity; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void lookChanged();

 private:
  FindReplaceDialogButtonStyle::Look look() const;

  Kind kind_ = Primary;
  bool pressed_ = false;
  bool active_ = true;
};

}  // namespace vorlane
