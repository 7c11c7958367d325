#pragma once

// Coverage masks of outlines (glyph shapes), filled or stroked with
// FreeType's anti-aliased rasterizer and stroker: at subtitle sizes these
// are many times faster than QPainter's path filling, which is what Qt uses
// for glyphs above its cached size.

#include <QImage>
#include <QPainterPath>

namespace vorlane::OutlineRasterizer {

// Adds the coverage of the filled path (non-zero winding; pixel
// coordinates, y down) to `mask`, a Format_Alpha8 image: each pixel keeps
// the larger of its value and the new coverage.
void fill(const QPainterPath& path, QImage& mask);

// The same for the path's outline stroked `width` pixels wide, centred on
// the outline, with round joins and caps; the inside is not filled.
void stroke(const QPainterPath& path, double width, QImage& mask);

}  // namespace vorlane::OutlineRasterizer
