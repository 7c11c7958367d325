#pragma once

// What the preview canvas draws over the picture, laid out exactly as the
// exporters lay it out: the subtitle block of the shown line (its Chinese
// and second-language lines, the background box, where it sits) and the
// overlay-track lines at the playhead. Everything is in canvas points, the
// origin at the canvas's top-left corner, y down; one export pixel is
// `scale` points. Pure functions of the session and the canvas's inputs.

#include "core/subtitle_item.h"
#include "export/subtitle_block_layout.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

class ProjectSession;

struct PreviewOverlayInputs {
  const ProjectSession* session = nullptr;
  bool hasLivePlayer = false;
  std::optional<QString> editableSubtitle;
  std::optional<QString> editableSecondLanguage;
  bool isPlaying = false;
  double currentTime = 0;
  const std::vector<SubtitleItem>* liveSubtitleItems = nullptr;  // null: the session's items
  const std::vector<SubtitleItem>* liveOverlayItems = nullptr;
  // The key terms of a text; empty while emphasis is off.
  std::function<QStringList(const QString&)> emphasisTerms;
  QSizeF exportSize;  // pixels
  double scale = 1;   // points per export pixel
};

// The line the block shows.
struct PreviewShownLine {
  std::optional<SubtitleItem> item;
  bool isSelectedOverlay = false;
  std::optional<int> liveIndex;  // the live line's position among the lines
};

using PreviewTextLine = SubtitleBlockLine;
using PreviewBackgroundBox = SubtitleBlockBox;

struct PreviewSubtitleBlock {
  PreviewTextLine chinese;
  std::optional<PreviewTextLine> second;
  std::optional<PreviewBackgroundBox> box;
  QRectF padded;             // the stack with 6 points around it: the drag view's area
  bool visible = true;       // false: transparent and passing clicks through
  int posX = 0;              // the resolved horizontal position, export pixels
  int posY = 0;              // the clamped vertical position, export pixels, up
  double blockWidth = 0;     // the layout's block width, export pixels
  FCPXMLGenerator::Style style;  // the block's style
};

struct PreviewOverlayLine {
  PreviewTextLine text;
};

PreviewShownLine previewShownLine(const PreviewOverlayInputs& in);
PreviewSubtitleBlock layOutPreviewSubtitleBlock(const PreviewOverlayInputs& in);
// The overlay-track lines at the playhead (start ≤ t < end), in list order.
std::vector<PreviewOverlayLine> layOutPreviewOverlayLines(const PreviewOverlayInputs& in);

// The Chinese line's font size at the canvas scale: at least 8, at most 200.
double previewChineseFontSize(int zhSize, double scale);

}  // namespace vorlane
