/*
 * Renders the glow into an image and draws that image until its inputs change. render() lays a
 * vertical gradient and two corner glows on a transparent layer, blurs the layer and then fades it
 * with a vertical mask. paint() calls it when the key made of size, pixel ratio and skin differs
 * from the cached one.
 */
#include "ui/main_window/backdrop_glow.h"

#include "appearance/image_effects.h"
#include "appearance/skin_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>

#include <algorithm>
#include <array>

namespace vorlane {

namespace {

QColor rgb(double r, double g, double b, double opacity) { return QColor::fromRgbF(float(r), float(g), float(b), float(opacity)); }

// clear, white, white at 0.72, clear, evenly spaced.
double fade(double y) {
  // Halfway down, 0.5 scales to 1.5, which is midway between 1 and 0.72 and gives 0.86.
  constexpr std::array<double, 4> stops = {0, 1, 0.72, 0};
  const double scaled = std::clamp(y, 0.0, 1.0) * 3;
  // The cap at 2 keeps stops[i + 1] inside the array at y = 1, where the result is 0.
  const int i = std::min(2, int(scaled));
  return stops[i] + (stops[i + 1] - stops[i]) * (scaled - i);
}

// The colour is full up to startRadius and runs out at endRadius; past that the fill is
// transparent, so covering the whole rectangle leaves the rest as it was.
void paintCorner(QPainter& painter, QPointF centre, double startRadius, double endRadius, const QColor& colour,
                 QSizeF size) {
  QRadialGradient gradient(centre, endRadius, centre, startRadius);
  gradient.setColorAt(0, colour);
  gradient.setColorAt(1, Qt::transparent);
  painter.fillRect(QRectF(QPointF(), size), gradient);
}

}  // namespace

BackdropGlowItem::BackdropGlowItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void BackdropGlowItem::setForest(bool forest) {
  if (forest == forest_) return;
  forest_ = forest;
  update();
  Q_EMIT forestChanged();
}

QImage BackdropGlowItem::render(QSizeF size, double ratio, bool forest) {
  QImage layer = transparentLayer(size, ratio);
  if (layer.isNull()) return layer;
  layer.setDevicePixelRatio(ratio);
  {
    // The enclosing block ends the painter before the blur and the mask work on the layer.
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient linear(0, 0, 0, size.height());
    if (forest) {
      linear.setColorAt(0, at(Color::forestDeep2(), 0.4));
      linear.setColorAt(0.24, at(Color::forestGreen(), 0.18));
      linear.setColorAt(0.5, at(Color::forestDeep4(), 0.3));
      linear.setColorAt(0.72, at(Color::forestGreen(), 0.08));
      linear.setColorAt(0.88, at(Color::forestGreen(), 0.04));
    } else {
      linear.setColorAt(0, rgb(0.68, 0.73, 0.82, 0.22));
      linear.setColorAt(0.24, rgb(0.8, 0.83, 0.89, 0.24));
      linear.setColorAt(0.5, rgb(0.58, 0.64, 0.74, 0.14));
      linear.setColorAt(0.72, rgb(0.48, 0.56, 0.68, 0.12));
      linear.setColorAt(0.88, rgb(0.37, 0.45, 0.58, 0.1));
    }
    linear.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(QPointF(), size), linear);
    paintCorner(painter, QPointF(0, 0), 10, 500,
                forest ? at(Color::forestGreen(), 0.12) : rgb(0.54, 0.62, 0.76, 0.12), size);
    paintCorner(painter, QPointF(size.width(), 0), 10, 560,
                forest ? at(Color::forestGreen(), 0.08) : rgb(0.36, 0.44, 0.58, 0.1), size);
  }
  // The radius is in points and the layer in device pixels: at ratio 2, 26 becomes 52.
  gaussianBlur(layer, blurRadius * ratio);
  // Masking comes after the blur, which would otherwise smear colour back into the faded top and
  // bottom edges.
  applyVerticalMask(layer, &fade);
  return layer;
}

void BackdropGlowItem::paint(QPainter* painter) {
  const QSizeF size(width(), height());
  if (size.isEmpty()) return;
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  // The ratio is part of the key, so a repaint after moving to a screen of another density renders
  // a new picture.
  const QString key = QStringLiteral("%1x%2@%3:%4").arg(size.width()).arg(size.height()).arg(ratio).arg(forest_);
  if (key != cacheKey_) {
    cache_ = render(size, ratio, forest_);
    cacheKey_ = key;
  }
  painter->drawImage(QRectF(QPointF(), size), cache_);
}

}  // namespace vorlane
