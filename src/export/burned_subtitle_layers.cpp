/*
 * Turns subtitle lines into timed picture and plate layers placed on the canvas. For each line,
 * plan and planOverlays clamp the times, fill a SubtitleBlockInputs, have it laid out in y-down
 * canvas coordinates, and pass the resulting rectangles through one LayerPlacement, which shifts
 * the block and flips it to y-up. pictureLayer makes the raster of a laid-out line and positions
 * it. visibility stands apart: it takes a line's start and end and computes the opacity at a given
 * time. No state is kept between calls.
 */
#include "export/burned_subtitle_layers.h"

#include "export/subtitle_block_layout.h"
#include "export/subtitle_vertical_position.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace vorlane {

namespace {

// The line's times clamped to the video; none for a line outside it or of
// 0.001 s or less.
std::optional<std::pair<double, double>> shownTimes(const SubtitleItem& item, double duration) {
  // In a 10 s video, a line from 9.5 to 12 is shown from 9.5 to 10, while one from 12 to 14
  // collapses to 10 to 10 and is dropped below.
  const double start = std::max(0.0, std::min(item.start, duration));
  const double end = std::max(start, std::min(item.end, duration));
  if (!(end - start > 0.001)) return std::nullopt;
  return std::pair{start, end};
}

// Canvas rectangles (y down) of one block as layer frames (y up from the
// bottom), the block moved so that it never leaves the canvas: its bottom
// edge stays in when it is too tall.
class LayerPlacement {
 public:
  LayerPlacement(const QRectF& stack, double canvasHeight) : canvasHeight_(canvasHeight) {
    // The lowest allowed top is the canvas height less the block height. On a 1080 canvas a
    // 120-high block at 1000 is limited to 960, a shift of -40; a block taller than the canvas
    // gets top 0.
    const double top = std::min(std::max(stack.top(), 0.0), canvasHeight - std::min(stack.height(), canvasHeight));
    // One shift serves the plate and both languages, so their spacing within the block is
    // unchanged.
    shift_ = top - stack.top();
  }
  QRectF frame(const QRectF& down) const {
    // The height is subtracted as well because a y-up frame starts at its bottom edge: on a 1080
    // canvas, a rectangle at 960 with height 120 and no shift gets y 0.
    return QRectF(down.x(), canvasHeight_ - (down.y() + shift_) - down.height(), down.width(), down.height());
  }

 private:
  double canvasHeight_;
  double shift_ = 0;
};

BurnedSubtitleLayer pictureLayer(BurnedSubtitleLayer::Kind kind, const SubtitleBlockLine& line,
                                 const LayerPlacement& placement, double pixelsPerPoint,
                                 const std::pair<double, double>& times) {
  BurnedSubtitleLayer layer;
  layer.kind = kind;
  const TextRaster raster = subtitlePreviewRaster(line.line, line.frameWidth, pixelsPerPoint);
  // Offsets the picture so that the top-left corner of its drawingRect, not the corner of the
  // picture itself, falls on the laid-out text origin.
  layer.frame = placement.frame(QRectF(line.textOrigin - raster.drawingRect.topLeft(), raster.size));
  layer.raster = raster;
  std::tie(layer.start, layer.end) = times;
  return layer;
}

}  // namespace

std::vector<BurnedSubtitleLayer> BurnedSubtitleLayers::plan(const std::vector<SubtitleItem>& items,
                                                            const std::optional<QStringList>& english,
                                                            const FCPXMLGenerator::Style& style, double canvasWidth,
                                                            double canvasHeight, double duration,
                                                            double pixelsPerPoint) {
  std::vector<BurnedSubtitleLayer> layers;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const SubtitleItem& item = items[i];
    const auto times = shownTimes(item, duration);
    if (!times) continue;
    // Laid out and drawn as the preview draws the line: its own style, its
    // character spans, at the preview's position.
    SubtitleBlockInputs in;
    in.chinese = item.text;
    // A list shorter than the items leaves the remaining lines without a second text, yet they
    // still count as bilingual for the position below.
    if (english && i < static_cast<std::size_t>(english->size())) in.second = english->at(static_cast<qsizetype>(i));
    // An override replaces the whole style; single fields are not merged with the export style.
    in.style = item.styleOverride ? *item.styleOverride : style;
    in.charStyles = item.charStyles;
    in.exportSize = QSizeF(canvasWidth, canvasHeight);
    // Limited as the preview limits it: by the export style's sizes.
    const bool bilingual = english.has_value();
    // The position comes from the line's own style, but the limits come from the export style, so
    // in.style and style must not be swapped here.
    in.posY = SubtitleVerticalPosition::clampedPosY(in.style.posY.value_or(SubtitleVerticalPosition::defaultPosY(bilingual)),
                                                    style, bilingual, static_cast<int>(std::lround(canvasHeight)));
    const SubtitleBlock block = layOutSubtitleBlock(in);
    const LayerPlacement placement(block.stack, canvasHeight);
    // The plate is pushed before the pictures so that drawing the layers in order puts it behind
    // the text.
    if (block.box) {
      BurnedSubtitleLayer plate;
      plate.kind = BurnedSubtitleLayer::Kind::background;
      plate.frame = placement.frame(block.box->rect);
      plate.backgroundColor = block.box->color;
      plate.cornerRadius = block.box->cornerRadius;
      std::tie(plate.start, plate.end) = *times;
      layers.push_back(plate);
    }
    layers.push_back(pictureLayer(BurnedSubtitleLayer::Kind::chinese, block.chinese, placement, pixelsPerPoint, *times));
    if (block.second)
      layers.push_back(pictureLayer(BurnedSubtitleLayer::Kind::second, *block.second, placement, pixelsPerPoint, *times));
  }
  return layers;
}

std::vector<BurnedSubtitleLayer> BurnedSubtitleLayers::planOverlays(const std::vector<SubtitleItem>& overlays,
                                                                    const FCPXMLGenerator::Style& style,
                                                                    bool bilingual, double canvasWidth,
                                                                    double canvasHeight, double duration,
                                                                    double pixelsPerPoint) {
  std::vector<BurnedSubtitleLayer> layers;
  for (const SubtitleItem& item : overlays) {
    const auto times = shownTimes(item, duration);
    if (!times) continue;
    SubtitleBlockInputs in;
    in.chinese = item.text;
    in.style = item.styleOverride ? *item.styleOverride : style;
    in.charStyles = item.charStyles;
    in.exportSize = QSizeF(canvasWidth, canvasHeight);
    in.posY = SubtitleVerticalPosition::resolvedPosY(in.style, bilingual, static_cast<int>(std::lround(canvasHeight)));
    const SubtitleBlockLine line = layOutSubtitleLine(in);
    // An overlay has no block around it, so the line's own rectangle is what is kept inside the
    // canvas.
    const LayerPlacement placement(QRectF(line.textOrigin, QSizeF(line.frameWidth, line.height)), canvasHeight);
    layers.push_back(pictureLayer(BurnedSubtitleLayer::Kind::chinese, line, placement, pixelsPerPoint, *times));
  }
  return layers;
}

double BurnedSubtitleLayers::visibility(double start, double end, double duration, double t) {
  const double length = std::max(duration, 0.001);
  // A 0.1 s line fades for 0.025 s; from 0.24 s on the fade is 0.06 s. Taking at most a quarter at
  // each end keeps the keyframes in ascending order.
  const double fade = std::min((end - start) * 0.25, 0.06);
  const double keys[6] = {0, start / length, (start + fade) / length, (end - fade) / length, end / length, 1};
  const double values[6] = {0, 0, 1, 1, 0, 0};
  const double k = t / length;
  if (k <= keys[0]) return values[0];
  // Finds the first keyframe at or after k and interpolates from the one before. For a line from 1
  // to 3 in a 10 s video, t = 1.03 lies halfway between 0.1 and 0.106, giving 0.5.
  for (int i = 1; i < 6; ++i) {
    if (k <= keys[i]) {
      const double span = keys[i] - keys[i - 1];
      if (span <= 0) return values[i];
      return values[i - 1] + (values[i] - values[i - 1]) * (k - keys[i - 1]) / span;
    }
  }
  return values[5];
}

}  // namespace vorlane
