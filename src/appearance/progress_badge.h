#pragma once

// The round percentage badge over a glass disc filling with liquid, and the
// wave surface it fills with. Every moving value is a function of
// (percent, τ, reduce motion), so one moment is one picture.

#include "appearance/animation_clock.h"

#include <QQuickPaintedItem>
#include "appearance/app_skin.h"
#include "appearance/cached_shadow.h"
#include "appearance/image_effects.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// Filled from the rectangle's bottom up to a wavy surface at `level` of its
// height (clamped to 0…1; at 0 only crests above the bottom edge fill).
struct LiquidWaveShape {
  double level = 0;
  double phase = 0;      // radians
  double amplitude = 0;  // points
  QPainterPath path(const QRectF& rect) const;
};

// The badge's moment: what is drawn for `percent` at τ.
struct ProgressBadgeFrame {
  int shownPercent = 0;       // clamped to 0…100
  bool dotsShown = false;     // by the unclamped percent
  double level = 0;           // the main liquid
  double phase = 0;
  double secondLevel = 0;
  double secondPhase = 0;
  double dotAOffset = 0;      // vertical offsets of the outer and middle dots
  double dotBOffset = 0;
  double dotsBob = 0;         // horizontal move of the dot row
  double dotsPulse = 0;       // the dot row's opacity
  double breathing = 1;       // scale about the centre
};
ProgressBadgeFrame progressBadgeFrame(int percent, double tau, bool reduceMotion);

inline constexpr double progressBadgeSide = 72;
// Draws the 72-point badge with its top-left corner at the origin (shadow
// and dots reach beyond it). `dotsOpacity` fades the dot row in and out.
// The blurred pictures a redraw can reuse: the badge's shadow (per skin and
// ratio) and the number's (per number).
struct ProgressBadgeCaches {
  CachedShadow badge;
  CachedBlur number;
};
void paintProgressBadge(QPainter& painter, const ProgressBadgeFrame& frame, double dotsOpacity, AppSkin skin,
                        ProgressBadgeCaches* caches = nullptr);

// The badge as a Qt Quick item: the 72-point badge centred in the item,
// redrawn at most 30 times a second from the animation clock.
class ProgressBadgeItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(ProgressBadgeFace)
  Q_PROPERTY(int percent READ percent WRITE setPercent NOTIFY percentChanged)
  Q_PROPERTY(bool dotsShown READ dotsShown NOTIFY percentChanged)
  // Fades with a change of percent across 88 (0.35 s, ease-in-out).
  Q_PROPERTY(double dotsOpacity READ dotsOpacity NOTIFY dotsOpacityChanged)
  // No standard query exists on Linux, so it is off unless set.
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

 public:
  explicit ProgressBadgeItem(QQuickItem* parent = nullptr);
  int percent() const { return percent_; }
  bool dotsShown() const { return percent_ >= 88; }
  double dotsOpacity() const { return dotsOpacity_; }
  bool reduceMotion() const { return reduceMotion_; }
  void setPercent(int percent);
  void setReduceMotion(bool on);
  void paint(QPainter* painter) override;
  bool animating() const { return ticker_->running(); }

 Q_SIGNALS:
  void percentChanged();
  void dotsOpacityChanged();
  void reduceMotionChanged();

 private:
  FrameTicker* ticker_;
  int percent_ = 0;
  double dotsOpacity_ = 0;
  QVariantAnimation dotsFade_;
  bool reduceMotion_ = false;
  ProgressBadgeCaches caches_;
};

// The ease-in-out curve of the badge's dots, over 0.35 s (the runner's
// glide takes easeOutCurve()).
QEasingCurve progressEaseInOut();
inline constexpr int progressChangeMilliseconds = 350;

// `progress` × 100 truncated toward zero (0.29 gives 28); non-finite is 0.
int vorlaneProgressPercent(double progress);

// The progress picture's arithmetic for QML: `Progress.percent(p)`.
class ProgressMath : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Progress)
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE int percent(double progress) const { return vorlaneProgressPercent(progress); }
};

}  // namespace vorlane
