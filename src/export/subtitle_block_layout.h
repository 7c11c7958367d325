#pragma once

// One subtitle block as the preview draws it and the burned-in video burns
// it: the styled Chinese line (with its character spans and highlighted key
// terms) and the second-language line stacked around a centre, and the
// background box behind them. Positions are in points of a canvas whose
// top-left corner is the origin, y down; one export pixel is `scale` points.

#include "core/char_style_span.h"
#include "core/fcpxml_style.h"
#include "export/subtitle_font_preview.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace vorlane {

// One text line of the block: drawn centred in a frame `frameWidth` wide,
// as tall as its text.
struct SubtitleBlockLine {
  SubtitleFontPreview line;
  double frameWidth = 0;
  double height = 0;
  QPointF textOrigin;  // the text area's top-left corner on the canvas
};

struct SubtitleBlockBox {
  QRectF rect;
  QColor color;
  double cornerRadius = 0;
};

struct SubtitleBlockInputs {
  QString chinese;                        // as shown
  std::optional<QString> second;          // none or blank: no second line
  FCPXMLGenerator::Style style;           // the line's own style
  std::vector<CharStyleSpan> charStyles;  // counted in `chinese`
  std::vector<QString> emphasisTerms;
  QSizeF exportSize;  // pixels
  double scale = 1;   // points per export pixel
  int posY = 0;       // the block centre's height above the frame's centre, export pixels
  // The Chinese font's largest size in points (the preview's limit), or none.
  std::optional<double> maxChineseFontSize;
};

struct SubtitleBlock {
  SubtitleBlockLine chinese;
  std::optional<SubtitleBlockLine> second;
  std::optional<SubtitleBlockBox> box;
  QRectF stack;           // the lines with their spacing
  int posX = 0;           // the resolved horizontal position, export pixels
  double blockWidth = 0;  // the layout's block width, export pixels
};

SubtitleBlock layOutSubtitleBlock(const SubtitleBlockInputs& in);

// A lone Chinese line (an overlay-track line; no second line, no box) centred
// where a block of it would be.
SubtitleBlockLine layOutSubtitleLine(const SubtitleBlockInputs& in);

// The Chinese line's font size at a canvas scale: at least 8, at most `limit` when given.
double subtitleChineseFontSize(int zhSize, double scale, std::optional<double> limit);

}  // namespace vorlane
