#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class AppSkin;

// The transport bar's seek slider: an 8-point inset each side, a 4-point
// track, the progress up to the value and a 14-point knob centred on its
// end. A press or drag anywhere seeks (a click at x ≤ 8 to 0, at the far
// right to the duration). All of its arithmetic is here; the QML draws it.
struct WorkbenchSeekSlider {
  static constexpr double kInset = 8;
  static constexpr double kHeight = 28;
  static constexpr double kMinimumWidth = 48;
  static constexpr double kTrackHeight = 4;
  static constexpr double kKnobSize = 14;

  // max(offered − 16, 1).
  static double usableWidth(double offeredWidth);
  // value ÷ duration within [0, 1]; 0 when not above 0.
  static double fraction(double value, double duration);
  // The time a pointer at `x` (slider coordinates) seeks to.
  static double seekTime(double x, double offeredWidth, double duration);
  // The whole seconds of `value` (0 when it is not a number): the value
  // assistive tools read, a number as theirs is.
  static double accessibleSeconds(double value);
  // The same, a space and "秒": its description.
  static QString accessibilityValue(double value);
  // One accessibility step (+1 or −1 s) from `value`, within [0, duration].
  static double adjusted(double value, int direction, double duration);
  static QColor trackColor(AppSkin skin);
  static QColor progressColor(AppSkin skin);
};

// The slider's arithmetic for QML (singleton `SeekSliderGeometry` of
// Vorlane.Timeline). Colour calls take `Skin.skin` so bindings follow a change.
class SeekSliderGeometry : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double inset READ inset CONSTANT)
  Q_PROPERTY(double height READ height CONSTANT)
  Q_PROPERTY(double minimumWidth READ minimumWidth CONSTANT)
  Q_PROPERTY(double trackHeight READ trackHeight CONSTANT)
  Q_PROPERTY(double knobSize READ knobSize CONSTANT)

 public:
  using QObject::QObject;

  double inset() const { return WorkbenchSeekSlider::kInset; }
  double height() const { return WorkbenchSeekSlider::kHeight; }
  double minimumWidth() const { return WorkbenchSeekSlider::kMinimumWidth; }
  double trackHeight() const { return WorkbenchSeekSlider::kTrackHeight; }
  double knobSize() const { return WorkbenchSeekSlider::kKnobSize; }

  Q_INVOKABLE double usableWidth(double offeredWidth) const { return WorkbenchSeekSlider::usableWidth(offeredWidth); }
  Q_INVOKABLE double fraction(double value, double duration) const {
    return WorkbenchSeekSlider::fraction(value, duration);
  }
  Q_INVOKABLE double seekTime(double x, double offeredWidth, double duration) const {
    return WorkbenchSeekSlider::seekTime(x, offeredWidth, duration);
  }
  Q_INVOKABLE double accessibleSeconds(double value) const { return WorkbenchSeekSlider::accessibleSeconds(value); }
  Q_INVOKABLE QString accessibilityValue(double value) const { return WorkbenchSeekSlider::accessibilityValue(value); }
  Q_INVOKABLE double adjusted(double value, int direction, double duration) const {
    return WorkbenchSeekSlider::adjusted(value, direction, duration);
  }
  Q_INVOKABLE QColor trackColor(const QString& skin) const;
  Q_INVOKABLE QColor progressColor(const QString& skin) const;
};

}  // namespace vorlane
