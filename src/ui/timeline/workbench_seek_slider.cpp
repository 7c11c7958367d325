/*
 * Turns pointer positions into times, times into progress fractions, and supplies the skin's track
 * and progress colours. Nothing is stored between calls; the QML-facing object forwards to these
 * functions, resolving a skin name first.
 */
#include "ui/timeline/workbench_seek_slider.h"

#include "appearance/app_skin.h"
#include "appearance/skin_palette.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// A name that matches no skin falls back to the current one.
AppSkin skinNamed(const QString& raw) { return AppSkin::fromString(raw).value_or(AppSkin::current()); }

}  // namespace

// The floor of 1 keeps seekTime() from dividing by zero on a very narrow slider.
double WorkbenchSeekSlider::usableWidth(double offeredWidth) { return std::max(offeredWidth - 2 * kInset, 1.0); }

double WorkbenchSeekSlider::fraction(double value, double duration) {
  // Negated comparisons also catch NaN, which fails every ordering test.
  if (!(duration > 0) || !(value > 0)) return 0;
  return std::min(value / duration, 1.0);
}

double WorkbenchSeekSlider::seekTime(double x, double offeredWidth, double duration) {
  // With 216 offered, 200 are usable: x = 108 gives 0.5, or 30 s of 60.
  double f = (x - kInset) / usableWidth(offeredWidth);
  if (!(f > 0)) f = 0;
  f = std::min(f, 1.0);
  return f * duration;
}

double WorkbenchSeekSlider::accessibleSeconds(double value) {
  // The clamp keeps the later cast to long long in range.
  return std::isfinite(value) ? std::trunc(std::clamp(value, -1e15, 1e15)) : 0.0;
}

QString WorkbenchSeekSlider::accessibilityValue(double value) {
  return QString::number(static_cast<long long>(accessibleSeconds(value))) + QStringLiteral(" 秒");
}

double WorkbenchSeekSlider::adjusted(double value, int direction, double duration) {
  const double moved = value + (direction < 0 ? -1.0 : 1.0);
  return std::clamp(moved, 0.0, std::max(duration, 0.0));
}

QColor WorkbenchSeekSlider::trackColor(AppSkin skin) {
  if (skin == AppSkin::forest) {
    QColor mint = Color::forestMint();
    mint.setAlphaF(0.2f);
    return mint;
  }
  // The platform's neutral grey.
  return QColor::fromRgbF(142 / 255.0f, 142 / 255.0f, 147 / 255.0f, 0.24f);
}

QColor WorkbenchSeekSlider::progressColor(AppSkin skin) {
  if (skin == AppSkin::forest) return Color::forestPink();
  return QColor::fromRgbF(0.26f, 0.46f, 0.75f);
}

QColor SeekSliderGeometry::trackColor(const QString& skin) const {
  return WorkbenchSeekSlider::trackColor(skinNamed(skin));
}

QColor SeekSliderGeometry::progressColor(const QString& skin) const {
  return WorkbenchSeekSlider::progressColor(skinNamed(skin));
}

}  // namespace vorlane
