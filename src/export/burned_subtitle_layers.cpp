#include "export/burned_subtitle_layers.h"

#include "export/subtitle_horizontal_layout.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

std::vector<BurnedSubtitleLayer> BurnedSubtitleLayers::plan(const std::vector<SubtitleItem>& items,
                                                            const std::optional<QStringList>& english,
                                                            const FCPXMLGenerator::Style& style, double canvasWidth,
                                                            double canvasHeight, double duration) {
  std::vector<BurnedSubtitleLayer> layers;
  if (items.empty()) return layers;
  const double offset = style.posY ? *style.posY : (english ? -460 : -520);
  const double anchor = canvasHeight / 2 + offset;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const SubtitleItem& item = items[i];
    const double start = std::max(0.0, std::min(item.start, duration));
    const double end = std::max(start, std::min(item.end, duration));
    if (!(end - start > 0.001)) continue;
    std::optional<QString> secondText;
    if (english && i < static_cast<std::size_t>(english->size())) secondText = english->at(static_cast<qsizetype>(i));
    const SubtitleHorizontalLayout layout(item.text, secondText, style, canvasWidth);

    const TextRaster chinese = TextRaster::plan(layout.chinese, TextRaster::Kind::chinese, style, layout.maxWidth);
    std::optional<TextRaster> second;
    if (layout.second) second = TextRaster::plan(*layout.second, TextRaster::Kind::second, style, layout.maxWidth);

    const double chineseHeight = chinese.drawingRect.height();
    const double secondHeight = second ? second->drawingRect.height() : 0;
    const double gap = second ? 4 : 0;
    const double blockHeight = std::min(chineseHeight + secondHeight + gap, canvasHeight);
    const double blockBottom = std::max(0.0, std::min(anchor - blockHeight / 2, canvasHeight - blockHeight));
    double chineseBottom = blockBottom + secondHeight + gap;
    double secondBottom = blockBottom;
    if (style.secondLanguageOnTop) {
      chineseBottom = blockBottom;
      secondBottom = blockBottom + chineseHeight + gap;
    }
    const double centre = canvasWidth / 2 + layout.posX;
    const auto picture = [&](BurnedSubtitleLayer::Kind kind, const TextRaster& raster, double bottom) {
      BurnedSubtitleLayer layer;
      layer.kind = kind;
      layer.frame = QRectF(centre - raster.size.width() / 2, bottom - raster.drawingRect.y(), raster.size.width(),
                           raster.size.height());
      layer.raster = raster;
      layer.start = start;
      layer.end = end;
      return layer;
    };
    if (style.backgroundEnabled) {
      const double plateMargin = std::min(18.0, blockHeight * 0.28);
      BurnedSubtitleLayer plate;
      plate.kind = BurnedSubtitleLayer::Kind::background;
      plate.frame = QRectF(centre - layout.blockWidth / 2, blockBottom - plateMargin, layout.blockWidth,
                           blockHeight + 2 * plateMargin);
      plate.backgroundColor = TextRaster::colour(style.backgroundColor);
      plate.cornerRadius = std::min(plateMargin, 12.0);
      plate.start = start;
      plate.end = end;
      layers.push_back(plate);
    }
    layers.push_back(picture(BurnedSubtitleLayer::Kind::chinese, chinese, chineseBottom));
    if (second) layers.push_back(picture(BurnedSubtitleLayer::Kind::second, *second, secondBottom));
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
