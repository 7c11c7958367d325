#pragma once

// The glass of the drop-down picker's label, a radius-9 continuous rectangle:
// material, fill, a light vertical gradient, two inner borders, under the
// business skin a top highlight and a bottom edge, and two shadows, all
// brighter while hovered (easing out over 0.12 s). Every skin but forest
// draws the business glass.

#include "appearance/app_skin.h"
#include "appearance/button_styles.h"
#include "appearance/cached_shadow.h"
#include "appearance/look_transition.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace vorlane {

struct SelectionMenuGlassLook {
  double materialOpacity = 0;
  QColor fill;
  QColor gradientTop, gradientBottom;
  QColor border;       // radius 9, inside, width 1
  QColor innerBorder;  // radius 8, inset 1, width 0.6
  QColor topHighlight;  // clear for none: width 1.2, blur 0.45, up 1, inset 1
  QColor bottomEdge;    // clear for none: width 1.4, blur 1.2, down 2, inset 1
  std::array<ButtonShadow, 2> shadows;

  friend bool operator==(const SelectionMenuGlassLook&, const SelectionMenuGlassLook&) = default;
};

SelectionMenuGlassLook selectionMenuGlassLook(AppSkin skin, bool hovering);

inline constexpr int kSelectionMenuHoverAnimationMs = 120;

class SelectionMenuGlass : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
  Q_PROPERTY(double shadowMargin READ shadowMarginValue CONSTANT)

 public:
  static constexpr double shadowMargin = 24;

  explicit SelectionMenuGlass(QQuickItem* parent = nullptr);
  bool hovering() const { return hovering_; }
  void setHovering(bool hovering);
  double shadowMarginValue() const { return shadowMargin; }
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void hoveringChanged();

 private:
  void paintLook(QPainter& painter, bool hovering);

  bool hovering_ = false;
  std::array<CachedShadow, 2> shadows_;
  LookTransition transition_{*this};
};

}  // namespace vorlane
