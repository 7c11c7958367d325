#pragma once

// Finds the text lines of a caption burned into a picture: light strokes
// drawn with a dark outline, as subtitle renderers draw them so that they
// stay legible over any picture. On a busy picture a text recogniser given
// the whole lower part reads the picture's own shapes as text around the
// caption; given only the caption's line, cleaned of the picture behind
// it, it reads the caption as it would on a calm one.

#include <QImage>
#include <QRect>

#include <vector>

namespace vorlane {

struct CaptionLines {
  struct Line {
    QRect pixels;  // where the line lies in the image
    // The line's strokes as dark ink on white paper, the picture behind
    // them gone (a low line enlarged, kLowLine); what a recogniser reads as
    // one line.
    QImage ink;
  };

  // The caption lines within `region` of the image, top to bottom; none when
  // it holds no outlined light strokes (a caption without an outline, or no
  // caption). Lines lower than `minimumHeight` pixels are left out.
  static std::vector<Line> find(const QImage& image, const QRect& region, int minimumHeight);

  // A stroke pixel is light (its darkest channel at least this) and has an
  // outline pixel (its lightest channel at most kOutlineLevel) within
  // kOutlineReach pixels to its left, right, top or bottom.
  static constexpr int kStrokeLevel = 170;
  static constexpr int kOutlineLevel = 90;
  static constexpr int kOutlineReach = 4;
  // An ink picture lower than this, margins included, is read at twice its size.
  static constexpr int kLowLine = 64;
};

}  // namespace vorlane
