#pragma once

// Soft coloured light: a few discs blurred together, rendered once per
// (size, discs, blur) and kept for the process, since a live blur that size
// is too dear to redraw every frame.

#include <QHash>
#include <QImage>
#include <QSize>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

struct BakedGlow {
  struct Blob {
    double x = 0;       // centre, fraction of the width from the left
    double y = 0;       // centre, fraction of the height from the top
    double radius = 0;  // fraction of the height
    double red = 0, green = 0, blue = 0;
    friend bool operator==(const Blob&, const Blob&) = default;
  };
  QSize size;  // whole points
  std::vector<Blob> blobs;
  double blur = 0;
  friend bool operator==(const BakedGlow&, const BakedGlow&) = default;
};

size_t qHash(const BakedGlow::Blob& blob, size_t seed = 0);
size_t qHash(const BakedGlow& glow, size_t seed = 0);

// The picture (two pixels a point, w × h points) from the cache or freshly
// rendered; never fails: the worst result is a transparent picture, which is
// cached as well.
QImage bakedGlowImage(const std::vector<BakedGlow::Blob>& blobs, QSize size, double blur);

// The process-wide cache, never evicted. Main thread only.
QHash<BakedGlow, QImage>& bakedGlowImageCache();

// The rounded size a layer of `size` points renders at (halves away from
// zero); nothing when either side rounds to 0 or less.
std::optional<QSize> bakedGlowPixelSize(QSizeF size);

// Replaces the blur (nothing = the blur failed); an empty function restores
// the real one.
void setBakedGlowBlurForTesting(std::function<bool(QImage&, double)> blur);

}  // namespace vorlane
