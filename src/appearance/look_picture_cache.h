#pragma once

// The pictures of the last few looks a painted surface drew, so that drawing
// a look again (a skin switched back, a hover that ends) is one copy instead
// of its shadows, material, fills and strokes.
//
// A picture stands in for the painting only where the two give the same
// pixels: the painter draws straight onto the item's cleared picture, as the
// scene graph and the look transitions have it paint (transparent fill
// colour, full opacity, source-over, a scale to whole device pixels, no clip
// inside the item). Anywhere else the look is painted as before.

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <functional>
#include <vector>

namespace vorlane {

class LookPictureCache {
 public:
  static constexpr std::size_t capacity = 2;

  // Draws the look `key` (everything its picture depends on besides the
  // size and the scale) of an item of `size` points, painting it with
  // `paint` when it is not kept.
  void draw(QPainter& painter, QSizeF size, const QByteArray& key, const std::function<void(QPainter&)>& paint);
  void clear() { entries_.clear(); }
  int renders() const { return renders_; }

 private:
  struct Entry {
    QByteArray key;
    QSizeF size;
    double scale = 0;
    QImage picture;
  };
  std::vector<Entry> entries_;  // most recent first
  int renders_ = 0;
};

}  // namespace vorlane
