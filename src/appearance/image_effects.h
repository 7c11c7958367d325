#pragma once

// The one place for blurs and colour adjustments of pictures in appearance
// code. Images are ARGB32 premultiplied; radii are in points and become
// pixels at the device pixel ratio.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <span>

namespace vorlane {

enum class BlurEdges {
  transparent,  // the picture fades out at its borders
  clamp,        // edge pixels extend outwards
};

// Gaussian blur with standard deviation `radiusPixels`, in place (three box
// passes; radii above 6 pixels work on a downscaled copy, which a blur
// that wide cannot tell apart). False when the picture
// is null; a radius of 0 leaves it as it is.
bool gaussianBlur(QImage& image, double radiusPixels, BlurEdges edges = BlurEdges::transparent);

// The `keep` rectangle (pixels, inside the picture) of gaussianBlur's result,
// pixel for pixel, without enlarging the rest when the downscaled copy
// allows it. A null picture or an empty rectangle gives a null picture.
QImage gaussianBlurred(const QImage& image, double radiusPixels, BlurEdges edges, QRect keep);

// Paints `paint` (target coordinates, in points, inside `bounds`) into a
// transparent layer reaching three radii beyond the bounds, blurs it by
// `radius` points and draws it onto `target` with the target's opacity,
// composition mode and clip. Large radii paint at a lower resolution, since
// the blur removes the detail anyway.
void drawBlurred(QPainter& target, QRectF bounds, double devicePixelRatio, double radius,
                 const std::function<void(QPainter&)>& paint);

// drawBlurred whose blurred layer is kept while `key` (what `paint` draws),
// the bounds, the ratio and the radius stay the same.
class CachedBlur {
 public:
  void draw(QPainter& target, const QString& key, QRectF bounds, double devicePixelRatio, double radius,
            const std::function<void(QPainter&)>& paint);

 private:
  QImage layer_;
  QRectF area_;
  QRectF bounds_;
  QString key_;
  double ratio_ = 0;
  double radius_ = -1;
};

// As drawBlurred, for content that lies within `band` points of the edge of
// `bounds` (a rim): only the four sides are blurred, each with the spread it
// needs, and added together, which is the same blur of the whole.
void drawBlurredBand(QPainter& target, QRectF bounds, double band, double devicePixelRatio, double radius,
                     const std::function<void(QPainter&)>& paint);

// A colour step on straight (not premultiplied) components 0…1:
// out = M · (r, g, b, a, 1), clamped after every step.
struct ColorMatrix {
  std::array<float, 20> m{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

  static ColorMatrix saturation(double amount);  // 0 grey, 1 unchanged (Rec. 709 luminance)
  static ColorMatrix contrast(double amount);    // about mid-grey
  static ColorMatrix brightness(double amount);  // added to each channel
  static ColorMatrix multiply(double red, double green, double blue, double alpha = 1);
  static ColorMatrix hueRotation(double degrees);
};

void applyColorSteps(QImage& image, std::span<const ColorMatrix> steps);

// Multiplies every row's alpha by `mask(row centre y / height)`.
void applyVerticalMask(QImage& image, const std::function<double(double)>& mask);

// A fresh transparent premultiplied layer of `size` points at the ratio.
QImage transparentLayer(QSizeF size, double devicePixelRatio);

// The picture's rectangle inside `frame` at its own aspect ratio: covering
// the frame (fill) or inside it (fit), centred.
QRectF aspectRect(QSizeF picture, QRectF frame, bool fill);

// Draws `picture` into a transparent layer of `size` at `rect` (points).
QImage placedPicture(const QImage& picture, QSizeF size, double devicePixelRatio, QRectF rect);

}  // namespace vorlane
