#pragma once

// What the burned-in video draws for each subtitle line: a rounded plate and
// the pictures of its two languages, drawn by the preview's renderer and
// placed where the preview places them on the design canvas, shown during
// the line's time with short fades.

#include "core/fcpxml_style.h"
#include "core/subtitle_item.h"
#include "export/text_raster.h"

#include <QColor>
#include <QRectF>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane {

struct BurnedSubtitleLayer {
  enum class Kind { background, chinese, second };
  Kind kind = Kind::chinese;
  // Canvas points, origin at the bottom-left corner, y up.
  QRectF frame;
  std::optional<TextRaster> raster;  // the pictures
  QColor backgroundColor;            // the plate
  double cornerRadius = 0;           // the plate
  // The line's clamped times within the video, seconds.
  double start = 0;
  double end = 0;
};

struct BurnedSubtitleLayers {
  // The layers of every item in item order (plate, Chinese, second language
  // per item), drawn as the preview draws the line: in its own style (the
  // export's when it has none), with its character spans, at the preview's
  // position, kept inside the canvas. Items outside the video or of 0.001 s
  // or less get none. Pictures are made at pixelsPerPoint.
  static std::vector<BurnedSubtitleLayer> plan(const std::vector<SubtitleItem>& items,
                                               const std::optional<QStringList>& english,
                                               const FCPXMLGenerator::Style& style, double canvasWidth,
                                               double canvasHeight, double duration, double pixelsPerPoint = 1);

  // The overlay track's lines, each drawn alone as the preview draws it: in
  // its own style (the export's when it has none), with its character
  // spans, no plate and no second line, at its own style's place (limited
  // by that style's sizes), kept inside the canvas. The video draws them
  // under the main lines, as the preview does.
  static std::vector<BurnedSubtitleLayer> planOverlays(const std::vector<SubtitleItem>& overlays,
                                                       const FCPXMLGenerator::Style& style, bool bilingual,
                                                       double canvasWidth, double canvasHeight, double duration,
                                                       double pixelsPerPoint = 1);

  // The opacity at time t of a line shown from start to end in a video of
  // the duration: 0 outside, fading in and out over a quarter of the line
  // but at most 0.06 s, linear between the keyframes.
  static double visibility(double start, double end, double duration, double t);
};

}  // namespace vorlane
