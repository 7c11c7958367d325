#pragma once

// The picture of one subtitle line: what is drawn (passes of outline and
// fill, each with a glow or soft shadow), how large the picture is and where
// the text sits in it. One QPainter renderer draws it, so the burned-in
// video, the preview and the style cards show the same pixels.

#include "core/fcpxml_style.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <optional>
#include <vector>

class QPainter;

namespace vorlane {

// A blurred copy of a pass's alpha in one colour, drawn under the pass.
struct TextShadow {
  QColor color;
  double blurRadius = 0;  // points
  QPointF offset;         // points, y up (negative: below the text)
};

// One drawing of the text.
struct TextPass {
  QString text;
  QFont font;                         // pixel size in points, letter spacing absolute
  QColor fill = Qt::transparent;      // transparent: no fill
  std::optional<QColor> strokeColor;  // the glyph outlines stroked, unfilled
  double strokeWidth = 0;             // percent of the font size
  TextShadow shadow;
  // Per-character styling (the preview's spans): fonts of UTF-16 ranges set
  // in the layout, the same in every pass so their glyphs coincide, and the
  // ranges this pass draws (none: all of the text).
  QList<QTextLayout::FormatRange> formats;
  std::vector<std::pair<int, int>> ranges;
  double strokeFontSize = 0;  // the size the stroke width is a percent of; 0: the font's
};

struct TextRaster {
  std::vector<TextPass> drawingPasses;  // drawn in order; may be empty
  QSizeF size;                          // the picture, points
  QRectF drawingRect;                   // the text area inside the picture (y down from its top)
  double scale = 1;                     // pixels per point

  // Which kind of line a plan is for.
  enum class Kind { chinese, second };

  // The plan of one line of text in the export's style: its font (at least
  // 8 points, unknown names falling back to the semibold system face),
  // passes, margin and scale, wrapped within maxWidth.
  static TextRaster plan(const QString& text, Kind kind, const FCPXMLGenerator::Style& style, double maxWidth);

  // An sRGB colour of the style, components limited to 0...1.
  static QColor colour(const FCPXMLGenerator::FontColor& colour);

  // The height of the text set centred with character wrapping in a box
  // maxWidth wide, rounded up to a whole point, at least 1.
  static double textHeight(const QString& text, const QFont& font, double maxWidth,
                           const QList<QTextLayout::FormatRange>& formats = {});

  // The picture at scale pixels per point (ARGB32 premultiplied, device
  // pixel ratio = scale); a null image when it cannot be allocated.
  QImage render() const;
  // Draws the passes onto a painter whose unit is one point, the picture's
  // top-left corner at the origin.
  void draw(QPainter& painter) const;

  // What is seen of the picture inside `visible` (points of the picture; a
  // frame, a canvas): render()'s pixels there, however long the text, with
  // only the glyphs that reach it laid out and rasterised. In whole pixels;
  // its top-left corner `origin` points into the picture. The whole
  // picture, as render() gives it, when it lies inside `visible`; a null
  // image when none of it does or it cannot be allocated.
  struct Part {
    QImage image;
    QPointF origin;
    bool whole = false;
  };
  Part renderPart(const QRectF& visible) const;
  // draw() of what can reach `visible` (points of the picture), in the same
  // pixels there.
  void draw(QPainter& painter, const QRectF& visible) const;
};

}  // namespace vorlane
