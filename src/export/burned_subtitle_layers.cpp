#include "export/burned_subtitle_layers.h"

#include "export/subtitle_block_layout.h"
#include "export/subtitle_vertical_position.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

std::vector<BurnedSubtitleLayer> BurnedSubtitleLayers::plan(const std::vector<SubtitleItem>& items,
                                                            const std::optional<QStringList>& english,
                                                            const FCPXMLGenerator::Style& style, double canvasWidth,
                                                            double canvasHeight, double duration,
                                                            double pixelsPerPoint) {
  std::vector<BurnedSubtitleLayer> layers;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const SubtitleItem& item = items[i];
    const double start = std::max(0.0, std::min(item.start, duration));
    const double end = std::max(start, std::min(item.end, duration));
    if (!(end - start > 0.001)) continue;
    // Laid out and drawn as the preview draws the line: its own style, its
    // character spans, at the preview's position.
    SubtitleBlockInputs in;
    in.chinese = item.text;
    if (english && i < static_cast<std::size_t>(english->size())) in.second = english->at(static_cast<qsizetype>(i));
    in.style = item.styleOverride ? *item.styleOverride : style;
    in.charStyles = item.charStyles;
    in.exportSize = QSizeF(canvasWidth, canvasHeight);
    // Limited as the preview limits it: by the export style's sizes.
    const bool bilingual = english.has_value();
    in.posY = SubtitleVerticalPosition::clampedPosY(in.style.posY.value_or(SubtitleVerticalPosition::defaultPosY(bilingual)),
                                                    style, bilingual, static_cast<int>(std::lround(canvasHeight)));
    const SubtitleBlock block = layOutSubtitleBlock(in);

    // The block never leaves the canvas; its bottom edge stays in when it is too tall.
    const QRectF& stack = block.stack;
    const double top = std::min(std::max(stack.top(), 0.0), canvasHeight - std::min(stack.height(), canvasHeight));
    const double shift = top - stack.top();
    // Canvas rectangles (y down) as layer frames (y up from the bottom).
    const auto upFrom = [&](const QRectF& down) {
      return QRectF(down.x(), canvasHeight - (down.y() + shift) - down.height(), down.width(), down.height());
    };
    if (block.box) {
      BurnedSubtitleLayer plate;
      plate.kind = BurnedSubtitleLayer::Kind::background;
      plate.frame = upFrom(block.box->rect);
      plate.backgroundColor = block.box->color;
      plate.cornerRadius = block.box->cornerRadius;
      plate.start = start;
      plate.end = end;
      layers.push_back(plate);
    }
    const auto picture = [&](BurnedSubtitleLayer::Kind kind, const SubtitleBlockLine& line) {
      BurnedSubtitleLayer layer;
      layer.kind = kind;
      const TextRaster raster = subtitlePreviewRaster(line.line, line.frameWidth, pixelsPerPoint);
      layer.frame = upFrom(QRectF(line.textOrigin - raster.drawingRect.topLeft(), raster.size));
      layer.raster = raster;
      layer.start = start;
      layer.end = end;
      layers.push_back(std::move(layer));
    };
    picture(BurnedSubtitleLayer::Kind::chinese, block.chinese);
    if (block.second) picture(BurnedSubtitleLayer::Kind::second, *block.second);
  }
  return layers;
}

double BurnedSubtitleLayers::visibility(double start, double end, double duration, double t) {
  const double length = std::max(duration, 0.001);
  const double fade = std::min((end - start) * 0.25, 0.06);
  const double keys[6] = {0, start / length, (start + fade) / length, (end - fade) / length, end / length, 1};
  const double values[6] = {0, 0, 1, 1, 0, 0};
  const double k = t / length;
  if (k <= keys[0]) return values[0];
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
