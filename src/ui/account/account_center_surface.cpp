/*
 * Picks a set of colours from the skin, paints them as wash, then glows, then rim, and lets a Qt
 * Quick item show the result. The painting function works on whatever painter it is given; the
 * item points it at an off-screen picture and afterwards just clips and draws that picture. A skin
 * change only schedules a repaint, and paint() finds out for itself that the picture is stale.
 */
#include "ui/account/account_center_surface.h"

#include "appearance/continuous_corners.h"
#include "appearance/image_effects.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

namespace {

QColor rgb(double r, double g, double b, double opacity) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

QLinearGradient diagonal(QSizeF size, const QList<QColor>& colours) {
  QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
  // Spreads the colours evenly from corner to corner: three land at 0, 0.5 and 1. A single colour
  // goes to 0, which avoids dividing by zero.
  for (qsizetype i = 0; i < colours.size(); ++i)
    gradient.setColorAt(colours.size() > 1 ? double(i) / double(colours.size() - 1) : 0, colours[i]);
  return gradient;
}

}  // namespace

AccountCenterSurfaceLook accountCenterSurfaceLook(AppSkin skin) {
  AccountCenterSurfaceLook look;
  if (skin == AppSkin::forest) {
    look.wash = {at(Color::forestDeep2(), 0.94), at(Color::forestDeep4(), 0.9)};
    look.firstGlow = at(Color::forestPink(), 0.12);
    look.secondGlow = at(Color::forestGreen(), 0.16);
  } else {
    look.wash = {rgb(0.97, 0.97, 0.98, 0.97), rgb(230 / 255.0, 230 / 255.0, 230 / 255.0, 0.95),
                 rgb(0.86, 0.88, 0.91, 0.92)};
    look.firstGlow = rgb(0.5, 0.62, 0.82, 0.1);
    look.secondGlow = rgb(0.36, 0.46, 0.64, 0.1);
  }
  look.rim = {at(Qt::white, 0.62), at(skinAccentAlt(skin), 0.3), at(skinAccent(skin), 0.24)};
  return look;
}

void paintAccountCenterSurface(QPainter& painter, QSizeF size, AppSkin skin) {
  if (size.isEmpty()) return;
  const AccountCenterSurfaceLook look = accountCenterSurfaceLook(skin);
  const double w = size.width();
  const double h = size.height();
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(QPointF(), size), diagonal(size, look.wash));
  auto glow = [&](QSizeF frame, QPointF offset, const QColor& colour, double radius) {
    // Centres the frame, then shifts it. For 400 by 200 the first glow is 288 by 100 with its top
    // left at (168, -10), so it runs past the top and right edges.
    const QRectF ellipse(QPointF((w - frame.width()) / 2, (h - frame.height()) / 2) + offset, frame);
    drawBlurred(painter, ellipse, ratio, radius, [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawEllipse(ellipse);
    });
  };
  glow(QSizeF(0.72 * w, 0.5 * h), QPointF(0.28 * w, -0.3 * h), look.firstGlow, 86);
  glow(QSizeF(0.7 * w, 0.62 * h), QPointF(-0.3 * w, 0.3 * h), look.secondGlow, 96);
  QPen rim(QBrush(diagonal(size, look.rim)), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  rim.setMiterLimit(10);
  painter.setPen(rim);
  painter.setBrush(Qt::NoBrush);
  // The one-unit pen straddles its path, so the half-unit inset keeps the whole stroke within the
  // bounds.
  painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  painter.restore();
}

AccountCenterGradientSurface::AccountCenterGradientSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void AccountCenterGradientSurface::setRadius(double radius) {
  // The radius is not part of the picture's key: it only shapes the clip in paint(), so a new
  // radius reuses the picture.
  if (radius_ == radius) return;
  radius_ = radius;
  update();
  Q_EMIT radiusChanged();
}

void AccountCenterGradientSurface::paint(QPainter* painter) {
  const QSizeF area = size();
  if (area.isEmpty()) return;
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  const AppSkin skin = AppSkin::current();
  // Size, skin and pixel ratio together form the key; a change in one of them redraws the picture,
  // as does the first paint, when it is still null.
  if (picture_.isNull() || pictureSize_ != area || pictureSkin_ != skin || pictureRatio_ != ratio) {
    picture_ = transparentLayer(area, ratio);
    // Must come before the painter opens, so that painting uses item units and
    // paintAccountCenterSurface reads this ratio from the device.
    picture_.setDevicePixelRatio(ratio);
    QPainter target(&picture_);
    paintAccountCenterSurface(target, area, skin);
    pictureSize_ = area;
    pictureSkin_ = skin;
    pictureRatio_ = ratio;
  }
  painter->setRenderHint(QPainter::Antialiasing);
  if (radius_ > 0) painter->setClipPath(continuousRoundedRect(QRectF(QPointF(), area), radius_));
  painter->drawImage(QRectF(QPointF(), area), picture_);
}

}  // namespace vorlane
