#pragma once

// The window backdrop every full-size surface stands on: gradients, an
// ink-wash landscape, the picture and glow layers and a paper grain, rendered
// as one opaque image per (size, skin, reduced blur) and the same on every
// run (all scatter comes from fixed modular sequences).

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include <span>
#include <vector>

namespace vorlane {

struct BackdropFlags {
  bool dark = false;      // forest
  bool business = false;  // business
  bool reduceProgressBlur = false;

  friend bool operator==(const BackdropFlags&, const BackdropFlags&) = default;
};

namespace InkWashBackgroundTexture {

// The ridge through values t (fractions of the height), closed along the
// bottom edge; empty without values.
QPainterPath ridgePath(std::span<const double> values, QSizeF size);

struct Fibre {
  QPointF start;
  QPointF end;
  double width = 0;
};
constexpr int fibreCount = 280;
Fibre fibre(int index, QSizeF size);

void paint(QPainter& painter, QSizeF size, double devicePixelRatio, bool dark);

}  // namespace InkWashBackgroundTexture

namespace MatteGradientBackground {

struct GrainDot {
  QPointF origin;  // top-left of the dot's square
  double diameter = 0;
  QColor color;
};
constexpr int grainDotCount = 1450;
GrainDot grainDot(int index, QSizeF size, bool dark, bool business);

// The whole stack, opaque, `size` points at the ratio.
QImage render(QSizeF size, double devicePixelRatio, BackdropFlags flags);

}  // namespace MatteGradientBackground

// The last few rendered backdrops, so a skin switch back or a window that
// returns to a size costs nothing. Main thread only.
class MatteBackdropCache {
 public:
  static constexpr int capacity = 4;
  QImage image(QSize size, double devicePixelRatio, BackdropFlags flags);
  int renders() const { return renders_; }
  void clear() { entries_.clear(); }
  static MatteBackdropCache& shared();

 private:
  struct Entry {
    QSize size;
    double ratio;
    BackdropFlags flags;
    QImage image;
  };
  std::vector<Entry> entries_;  // most recent first
  int renders_ = 0;
};

}  // namespace vorlane
