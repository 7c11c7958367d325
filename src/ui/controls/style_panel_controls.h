#pragma once

// The style panel's small controls: the stepped tick slider, the
// templates/custom switch and the looks of the arrow, personal-style and chip
// button styles, each a pure function the QML only draws.

#include "appearance/app_skin.h"
#include "appearance/button_styles.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

struct SegmentedLevelSlider {
  static constexpr double height = 38;
  static constexpr double inset = 11;

  // (value − lower) / (upper − lower) in [0, 1]; 0 for an empty range.
  static double fraction(double value, double lower, double upper);
  // The last lit tick: fraction × (count − 1), halves away from zero.
  static int lastLitTick(double value, double lower, double upper, int segmentCount);
  // The value a drag to `x` of a control `width` wide sets: snapped to the
  // step grid, within the bounds.
  static double dragValue(double x, double width, double lower, double upper, double step);
  // The knob's centre.
  static double knobX(double value, double lower, double upper, double width);
  static double increment(double value, double upper, double step) { return std::min(value + step, upper); }
  static double decrement(double value, double lower, double step) { return std::max(value - step, lower); }
  // The whole-number part, truncated toward zero.
  static QString accessibilityValue(double value);
};

enum class StylePanelMode { templates, custom };

struct StyleModeSwitch {
  // The mode after a horizontal swipe: below −12 custom, above +12 templates.
  static StylePanelMode afterSwipe(StylePanelMode current, double translation);
};

struct PreviewFrameArrowButtonLook {
  double opacity = 1;
  double scale = 1;
};
PreviewFrameArrowButtonLook previewFrameArrowButtonLook(bool pressed);

struct PersonalStyleButtonLook {
  QColor label;
  QColor fill;
  ButtonShadow shadow;
  double scale = 1;
  double offsetY = 0;
  double opacity = 1;

  friend bool operator==(const PersonalStyleButtonLook&, const PersonalStyleButtonLook&) = default;
};
// A disabled button is drawn at rest, at 0.46, and takes no press or hover.
PersonalStyleButtonLook personalStyleButtonLook(AppSkin skin, bool enabled, bool pressed, bool hovering);

struct ReviewChipButtonLook {
  QColor label;
  QColor fill;
  QColor border;  // inside, width 1
  ButtonShadow shadow;
  double scale = 1;
  double offsetY = 0;
};
ReviewChipButtonLook reviewChipButtonLook(AppSkin skin, bool selected, bool pressed, bool hovering);

// The same for QML (Vorlane.Controls' singleton `StyleControls`): looks as
// maps of their fields, for the skin in force.
class StyleControlsBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(StyleControls)
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE static double sliderFraction(double value, double lower, double upper) {
    return SegmentedLevelSlider::fraction(value, lower, upper);
  }
  Q_INVOKABLE static int sliderLastLitTick(double value, double lower, double upper, int count) {
    return SegmentedLevelSlider::lastLitTick(value, lower, upper, count);
  }
  Q_INVOKABLE static double sliderDragValue(double x, double width, double lower, double upper, double step) {
    return SegmentedLevelSlider::dragValue(x, width, lower, upper, step);
  }
  Q_INVOKABLE static double sliderKnobX(double value, double lower, double upper, double width) {
    return SegmentedLevelSlider::knobX(value, lower, upper, width);
  }
  Q_INVOKABLE static double sliderIncrement(double value, double upper, double step) {
    return SegmentedLevelSlider::increment(value, upper, step);
  }
  Q_INVOKABLE static double sliderDecrement(double value, double lower, double step) {
    return SegmentedLevelSlider::decrement(value, lower, step);
  }
  Q_INVOKABLE static QString sliderAccessibilityValue(double value) {
    return SegmentedLevelSlider::accessibilityValue(value);
  }
  // Modes as QML sees them: "templates" or "custom".
  Q_INVOKABLE static QString modeAfterSwipe(const QString& current, double translation);
  Q_INVOKABLE static QVariantMap personalStyleButton(const QString& skin, bool enabled, bool pressed, bool hovering);
  Q_INVOKABLE static QVariantMap reviewChipButton(const QString& skin, bool selected, bool pressed, bool hovering);
};

}  // namespace vorlane
