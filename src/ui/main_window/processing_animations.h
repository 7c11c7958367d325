#pragma once

// The processing screen's time-driven decorations as functions of the clock
// (t, seconds since 2001-01-01 UTC): the bobbing "处理中" label, the
// illustration's recoil every two seconds and the muzzle flash, glow,
// particles and sparks in step with it. Nothing here keeps animation state.

#include "appearance/app_skin.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

namespace vorlane {

// The two-second recoil cycle's position, 0…1.
double recoilCyclePosition(double t);

struct FloatingLabelLook {
  double bob = 0;
  double pulse = 0.5;
  double symbolScale = 1;
  double symbolOpacity = 1;
  double shadowOpacity = 0;
  double shadowRadius = 0;
};
FloatingLabelLook floatingLabelLook(double t, bool reduceMotion);

// The recoil amount k at cycle position c: a smooth kick over 0.44…0.475,
// a smooth settle until 0.6, rest otherwise.
double gunRecoil(double c, bool reduceMotion);

inline constexpr double gunRestScale = 1.12;
inline constexpr double gunEndingScale = 1.075;

struct MuzzleParticle {
  QRectF rect;
  QColor color;
  double opacity = 0;
};

struct MuzzleFrame {
  double flash = 0;
  double burst = -1;              // −1: no burst
  std::optional<double> glow;     // the glow's opacity while the burst is young
  QPainterPath flashPath;         // empty without a flash
  QList<MuzzleParticle> particles;
  QList<QRectF> sparks;           // only while flash > 0.08
  double sparkOpacity = 0;
};
inline constexpr QSizeF muzzleCanvasSize{205, 118};
MuzzleFrame muzzleFrame(double f, QSizeF canvas = muzzleCanvasSize);
// Flash, glow, particles, sparks, in that order; `opacity` fades the whole.
void paintMuzzle(QPainter& painter, const MuzzleFrame& frame, AppSkin skin);

// A copy of `image` with its flat backdrop (the averaged colour of four
// pixels 4 in from the corners) transparent and the edge feathered; nothing
// for a null picture or one under 5 × 5 pixels (no corner pixels to read).
std::optional<QImage> removeFlatBackdrop(const QImage& image);
// The resource picture `name` keyed out, made once per process and cached;
// a failure is not cached, so a later call tries again.
std::optional<QImage> backgroundRemovedAssetImage(const QString& name);

inline const QString gunActionPictureName = QStringLiteral("gun-action-clean-pose.png");

// The illustration with its muzzle effect, in a 340 × 310 frame (the muzzle
// reaches beyond it to the right). `scale` is the pose scale (1.12 at rest,
// 1.075 ending, eased between); `muzzleOpacity` fades the muzzle out when
// ending.
void paintGunAction(QPainter& painter, const std::optional<QImage>& picture, double t, double scale,
                    double muzzleOpacity, bool reduceMotion, AppSkin skin);

}  // namespace vorlane
