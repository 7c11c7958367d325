/*
 * Paints the window backdrop as a fixed stack of translucent layers over an opaque gradient, and
 * keeps recent results. MatteBackdropCache::image() looks for a matching picture and calls
 * render() only on a miss. render() works in points on a layer scaled by the ratio, calls the ink
 * wash partway up the stack, and blends the grain last through a clip that limits the work to the
 * dots. Scatter comes from index arithmetic, so equal inputs place the same dots and fibres.
 */
#include "appearance/matte_gradient_background.h"

#include "appearance/backdrop_layers.h"
#include "appearance/image_effects.h"
#include "appearance/skin_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vorlane {
namespace {

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// Spreads the colours evenly from top to bottom: three land at 0, 0.5 and 1. A single colour sits
// at 0, which also avoids dividing by zero.
void fillVertical(QPainter& painter, QSizeF size, std::initializer_list<QColor> colors) {
  QLinearGradient gradient(0, 0, 0, size.height());
  const int count = int(colors.size());
  int i = 0;
  for (const QColor& color : colors) gradient.setColorAt(count > 1 ? double(i++) / (count - 1) : 0, color);
  painter.fillRect(QRectF(QPointF(0, 0), size), gradient);
}

// The pixels of the grain layer that are not clear, as one-pixel-high runs
// sorted as a region wants them. Only the 8 × 8 tiles that the dots (in
// points, with a margin for antialiasing) touch are searched.
QRegion grainPixels(const QImage& grain, const std::vector<QRectF>& dots, double ratio) {
  constexpr int tile = 8;
  const int width = grain.width();
  const int height = grain.height();
  const int columns = (width + tile - 1) / tile;
  const int rows = (height + tile - 1) / tile;
  std::vector<bool> touched(std::size_t(columns) * std::size_t(rows), false);
  for (const QRectF& dot : dots) {
    // A dot from 10.3 to 10.88 points at ratio 2 covers pixels 20 to 22; the margin of 2 widens
    // that to 18 to 24, so tiles 2 to 3 are marked. The clamps keep dots near an edge inside the
    // grid.
    const int left = std::max(0, int(std::floor(dot.left() * ratio)) - 2) / tile;
    const int top = std::max(0, int(std::floor(dot.top() * ratio)) - 2) / tile;
    const int right = std::min(columns - 1, (int(std::ceil(dot.right() * ratio)) + 2) / tile);
    const int bottom = std::min(rows - 1, (int(std::ceil(dot.bottom() * ratio)) + 2) / tile);
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) touched[std::size_t(y) * std::size_t(columns) + std::size_t(x)] = true;
  }
  std::vector<QRect> runs;
  std::vector<std::pair<int, int>> spans;  // the touched tiles of one band, in pixels
  for (int band = 0; band < rows; ++band) {
    spans.clear();
    // Neighbouring touched tiles are joined into one span. Split at tile edges, a run of pixels
    // could become two rectangles that touch side by side, which QRegion::setRects does not allow.
    for (int x = 0; x < columns;) {
      if (!touched[std::size_t(band) * std::size_t(columns) + std::size_t(x)]) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < columns && touched[std::size_t(band) * std::size_t(columns) + std::size_t(x)]) ++x;
      // The last tile may reach past the image: at width 20 the third tile would end at 24 and is
      // cut to 20.
      spans.emplace_back(start * tile, std::min(width, x * tile));
    }
    for (int y = band * tile; y < std::min(height, (band + 1) * tile); ++y) {
      // The cast needs a format of 32 bits per pixel. A value of 0 means that colour and alpha are
      // both clear.
      const auto* row = reinterpret_cast<const QRgb*>(grain.constScanLine(y));
      for (const auto& [from, to] : spans) {
        for (int x = from; x < to;) {
          if (row[x] == 0) {
            ++x;
            continue;
          }
          const int start = x;
          while (x < to && row[x] != 0) ++x;
          runs.emplace_back(start, y, x - start, 1);
        }
      }
    }
  }
  QRegion region;
  region.setRects(runs.data(), int(runs.size()));
  return region;
}

// Ands the pixels of a row together, so one alpha below 255 leaves a zero bit in the top byte:
// 0xff and 0xfe give 0xfe. The scan stops at the first such row; an image without pixels counts as
// opaque.
bool isOpaque(const QImage& image) {
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    QRgb all = 0xff000000u;
    for (int x = 0; x < width; ++x) all &= row[x];
    if ((all & 0xff000000u) != 0xff000000u) return false;
  }
  return true;
}

// Heights are measured from the top, so smaller values stand higher. At each of the nine points
// the far ridge lies above the middle one, and that above the near one.
constexpr std::array<double, 9> farRidge{0.66, 0.58, 0.61, 0.47, 0.55, 0.43, 0.51, 0.46, 0.59};
constexpr std::array<double, 9> middleRidge{0.78, 0.69, 0.73, 0.64, 0.71, 0.6, 0.68, 0.63, 0.75};
constexpr std::array<double, 9> nearRidge{0.91, 0.84, 0.87, 0.79, 0.86, 0.77, 0.83, 0.8, 0.89};

}  // namespace

namespace InkWashBackgroundTexture {

// Each pair of neighbouring values is joined by a curve whose control points are level with its
// ends, so it leaves and arrives flat and never overshoots either value. Nine values over a width
// of 800 give segments of 100, with control points 38 and 68 along. A single value skips the loop,
// and with it the division by n - 1.
QPainterPath ridgePath(std::span<const double> values, QSizeF size) {
  QPainterPath path;
  if (values.empty()) return path;
  const double w = size.width();
  const double h = size.height();
  const std::size_t n = values.size();
  path.moveTo(0, values[0] * h);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double xa = double(i) * w / double(n - 1);
    const double xb = double(i + 1) * w / double(n - 1);
    path.cubicTo(xa + 0.38 * (xb - xa), values[i] * h, xa + 0.68 * (xb - xa), values[i + 1] * h, xb, values[i + 1] * h);
  }
  path.lineTo(w, h);
  path.lineTo(0, h);
  path.closeSubpath();
  return path;
}

// Scatters by index alone. Both moduli are prime and larger than fibreCount, so no two fibres
// share a starting column or row. For index 1 the start is 73/997 of the width and 182/991 of the
// height. Fibres run 1 to 7 points across and tilt up, level or down in turn. The index must not
// be negative, or the remainders would be too.
Fibre fibre(int i, QSizeF size) {
  const double x0 = double((73 * i) % 997) * size.width() / 997;
  const double y0 = double((31 + 151 * i) % 991) * size.height() / 991;
  return {QPointF(x0, y0), QPointF(x0 + 1 + (17 * i) % 7, y0 + 0.35 * ((i % 3) - 1)), i % 9 == 0 ? 0.8 : 0.42};
}

void paint(QPainter& painter, QSizeF size, double ratio, bool dark) {
  const QColor c0 = dark ? rgb(0.32, 0.58, 0.47) : rgb(0.55, 0.72, 0.62);
  const QColor c1 = dark ? rgb(0.18, 0.42, 0.32) : rgb(0.25, 0.48, 0.34);
  const QColor c2 = dark ? rgb(0.035, 0.16, 0.115) : rgb(0.08, 0.27, 0.18);
  const QColor c3 = dark ? Color::forestMintLight() : rgb(0.76, 0.61, 0.39);
  const double a1 = dark ? 0.1 : 0.12, a2 = dark ? 0.14 : 0.1, a3 = dark ? 0.16 : 0.105, a4 = dark ? 0.055 : 0.08;
  const QColor fibreColor = dark ? at(Qt::white, 0.025) : rgb(0.07, 0.18, 0.13, 0.032);

  auto fillBlurred = [&](const QPainterPath& path, const QColor& color, double radius) {
    drawBlurred(painter, path.boundingRect(), ratio, radius, [&](QPainter& p) { p.fillPath(path, color); });
  };
  painter.save();
  // The mist starts above the top edge and reaches 1.14 of the width, so it is cut to the area
  // here.
  painter.setClipRect(QRectF(QPointF(0, 0), size));
  // setOpacity replaces the value instead of multiplying it, so the caller's opacity is kept and
  // worked into each step. In the dark look render() passes 0.18, and the near ridge ends at 0.18
  // · 0.14 · 0.16, about 0.004.
  const double base = painter.opacity();
  // 1. The far ridge, blurred, on a copy of the context.
  painter.setOpacity(base * a1);
  fillBlurred(ridgePath(farRidge, size), c0, 34);
  // 2. From here the context itself stays at a2.
  painter.setOpacity(base * a2);
  painter.fillPath(ridgePath(middleRidge, size), c1);
  // 3. A copy taken at a2, so its own opacity multiplies.
  painter.setOpacity(base * a2 * a3);
  fillBlurred(ridgePath(nearRidge, size), c2, 7);
  // 4. The mist, also on a copy at a2.
  painter.setOpacity(base * a2 * a4);
  const QRectF mist(0.62 * size.width(), -0.14 * size.height(), 0.52 * size.width(), 0.52 * size.height());
  drawBlurred(painter, mist, ratio, 70, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(c3);
    p.drawEllipse(mist);
  });
  // 5. Fibres on the context at a2.
  painter.setOpacity(base * a2);
  QPen pen(fibreColor);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setMiterLimit(10);
  for (int i = 0; i < fibreCount; ++i) {
    const Fibre f = fibre(i, size);
    pen.setWidthF(f.width);
    painter.setPen(pen);
    painter.drawLine(f.start, f.end);
  }
  // Also gives the caller back its own opacity, clip and pen.
  painter.restore();
}

}  // namespace InkWashBackgroundTexture

namespace MatteGradientBackground {

// Works like fibre(): the prime moduli exceed grainDotCount, so no two dots share a column or row.
// Every third dot is white in any skin, and every eleventh is larger.
GrainDot grainDot(int i, QSizeF size, bool dark, bool business) {
  const double x = double((37 + 421 * i) % 1597) * size.width() / 1597;
  const double y = double((101 + 733 * i) % 1601) * size.height() / 1601;
  const double opacity = dark ? 0.055 : 0.045;
  const QColor color = i % 3 == 0 ? QColor(Qt::white) : business ? rgb(0.22, 0.24, 0.28) : rgb(0.01, 0.055, 0.04);
  return {QPointF(x, y), i % 11 == 0 ? 1.05 : 0.58, at(color, opacity)};
}

// The order of the layers matters, as each blends with what is already there and the grain's blend
// modes read the finished picture beneath.
QImage render(QSizeF size, double ratio, BackdropFlags flags) {
  const bool dark = flags.dark;
  // Dark wins when both flags are set, so the branches below can test dark first.
  const bool business = !dark && flags.business;
  QImage image = transparentLayer(size, ratio);
  // An empty size returns the layer as it is, before any painter is opened on it.
  if (size.isEmpty()) return image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(ratio, ratio);
  const QRectF area(QPointF(0, 0), size);

  // 1. Base gradient.
  if (dark) fillVertical(painter, size, {rgb(0.05, 0.15, 0.115), rgb(0.036, 0.118, 0.09), Color::forestDeep1()});
  else if (business) fillVertical(painter, size, {rgb(0.99, 0.99, 0.99), rgb(0.96, 0.96, 0.965), rgb(0.9, 0.9, 0.905)});
  else fillVertical(painter, size, {rgb(1.0, 0.93, 0.94), rgb(0.98, 0.78, 0.84), rgb(0.95, 0.58, 0.7), rgb(0.82, 0.42, 0.57)});
  // 2. The light from above: white from radius 30 fading out at 760.
  {
    const QPointF centre(0.48 * size.width(), 0.22 * size.height());
    QRadialGradient light(centre, 760, centre, 30);
    light.setColorAt(0, at(Qt::white, dark ? 0.085 : business ? 0.38 : 0.54));
    light.setColorAt(1, at(Qt::white, 0));
    painter.fillRect(area, light);
  }
  // 3. Ink wash.
  if (!business) {
    // The ink wash multiplies its own opacities by this one. It has to go back to 1 afterwards, or
    // the layers that follow would fade as well.
    painter.setOpacity(dark ? 0.18 : 0.13);
    InkWashBackgroundTexture::paint(painter, size, ratio, dark);
    painter.setOpacity(1);
  }
  // 4, 5. Grass and bubble figure.
  if (!business) WindSweptGrassLayer{dark}.paint(painter, size, ratio);
  DreamBubbleFigureLayer{dark, business, flags.reduceProgressBlur}.paint(painter, size, ratio);
  // 6. Tint.
  painter.fillRect(area, dark ? at(Color::forestDeep2(), 0.34) : business ? rgb(0.58, 0.58, 0.58, 0.055) : rgb(0.98, 0.88, 0.91, 0.16));
  // 7. Sheen.
  if (dark) fillVertical(painter, size, {at(Color::forestDeep1(), 0.18), at(Color::forestDeep1(), 0.1)});
  else if (business) fillVertical(painter, size, {at(Qt::white, 0.28), rgb(0.72, 0.72, 0.72, 0.06)});
  else fillVertical(painter, size, {rgb(0.99, 0.97, 1.0, 0.25), rgb(0.75, 0.55, 0.82, 0.12)});
  // 8, 9. Glows and the workbench figure.
  TopChromaticGlowLayer{dark, business}.paint(painter, size, ratio);
  SoftWorkbenchFigureLayer{dark, business}.paint(painter, size, ratio);
  // 10. Grain, blended as one layer.
  {
    QImage grain = transparentLayer(size, ratio);
    QPainter grainPainter(&grain);
    grainPainter.setRenderHint(QPainter::Antialiasing);
    grainPainter.scale(ratio, ratio);
    grainPainter.setPen(Qt::NoPen);
    std::vector<QRectF> dots;
    dots.reserve(grainDotCount);
    for (int i = 0; i < grainDotCount; ++i) {
      const GrainDot dot = grainDot(i, size, dark, business);
      const QRectF square(dot.origin, QSizeF(dot.diameter, dot.diameter));
      grainPainter.setBrush(dot.color);
      grainPainter.drawEllipse(square);
      dots.push_back(square);
    }
    // Ends drawing on the layer before its pixels are searched and blended.
    grainPainter.end();
    painter.save();
    // Soft light and overlay leave the backdrop exactly as it is under a clear
    // pixel, and the dots cover about one pixel in a thousand: only those
    // pixels are blended, when the layer lies pixel on pixel.
    const QSizeF pixels = size * ratio;
    // A width of 333 points at ratio 1.25 is 416.25 pixels, which no image can have. The layer is
    // then stretched slightly when drawn, so its pixels no longer match the region, and it is
    // blended whole without the clip.
    if (pixels.width() == grain.width() && pixels.height() == grain.height()) {
      // The region is in pixels, so it is set with no scale in force. The scale returns afterwards
      // because the layer is drawn into an area given in points.
      painter.resetTransform();
      painter.setClipRegion(grainPixels(grain, dots, ratio));
      painter.scale(ratio, ratio);
    }
    painter.setOpacity(dark ? 0.72 : 0.48);
    painter.setCompositionMode(dark ? QPainter::CompositionMode_SoftLight : QPainter::CompositionMode_Overlay);
    painter.drawImage(area, grain);
    painter.restore();
  }
  painter.end();
  // Opaque: whatever shows through is the page colour's job, not the backdrop's.
  // Every layer lies on the opaque base gradient, so the pixels already are
  // what the opaque format holds and only the format needs to change.
  QImage opaque = isOpaque(image) && image.reinterpretAsFormat(QImage::Format_RGB32)
                      ? image
                      : image.convertToFormat(QImage::Format_RGB32);
  // Makes the picture measure its size in points when drawn: 1600 pixels at ratio 2 take up 800.
  opaque.setDevicePixelRatio(ratio);
  return opaque;
}

}  // namespace MatteGradientBackground

// A hit needs the same size, ratio and flags, compared exactly. Returned images share their pixels
// with the entry, so handing one out copies no picture.
QImage MatteBackdropCache::image(QSize size, double ratio, BackdropFlags flags) {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.size == size && entry.ratio == ratio && entry.flags == flags;
  });
  if (found != entries_.end()) {
    // Moves the hit to the front and keeps the order of the rest: with A B C D, a hit on C gives C
    // A B D.
    std::rotate(entries_.begin(), found, found + 1);
    return entries_.front().image;
  }
  // Counts misses only; clear() leaves the count as it is.
  ++renders_;
  QImage rendered = MatteGradientBackground::render(QSizeF(size), ratio, flags);
  entries_.insert(entries_.begin(), Entry{size, ratio, flags, rendered});
  // The new entry went in at the front, so the one dropped is the least recently used.
  if (int(entries_.size()) > capacity) entries_.pop_back();
  return rendered;
}

MatteBackdropCache& MatteBackdropCache::shared() {
  static MatteBackdropCache cache;
  return cache;
}

}  // namespace vorlane
