#include "ui/preview/preview_subtitle_overlay.h"

#include "export/subtitle_horizontal_layout.h"
#include "export/text_raster.h"
#include "session/project_session.h"

#include <algorithm>

namespace vorlane {
namespace {

constexpr double kSelectedOverlayLead = 0.05;
constexpr double kMinimumLineFrame = 120;
constexpr double kBlockPadding = 6;
constexpr double kShadowOpacity = 0.72;

const std::vector<SubtitleItem>& linesOf(const PreviewOverlayInputs& in) {
  return in.liveSubtitleItems ? *in.liveSubtitleItems : in.session->items();
}

// The line's own natural height at its frame width, from the renderer's plan.
PreviewTextLine measured(SubtitleFontPreview line, double frameWidth) {
  PreviewTextLine text;
  text.frameWidth = frameWidth;
  text.height = subtitlePreviewRaster(line, frameWidth, 1).drawingRect.height();
  text.line = std::move(line);
  return text;
}

SubtitleFontPreview chineseLine(const QString& text, const FCPXMLGenerator::Style& style, double scale) {
  SubtitleFontPreview line;
  line.text = text;
  line.fontName = style.zhFont;
  line.fontSize = previewChineseFontSize(style.zhSize, scale);
  line.fontSpacing = style.fontSpacing * scale;
  line.fontColor = style.zhColor;
  line.fillEnabled = style.zhFillEnabled;
  line.strokeEnabled = style.zhStrokeEnabled;
  line.strokeColor = style.zhStrokeColor;
  line.strokeWidth = style.strokeWidth;
  line.glowEnabled = style.glowEnabled;
  line.glowColor = style.glowColor;
  line.glowRadius = style.glowRadius;
  line.shadowOpacity = kShadowOpacity;
  line.addsDefaultOutline = true;
  return line;
}

SubtitleFontPreview secondLine(const QString& text, const FCPXMLGenerator::Style& style, double scale) {
  SubtitleFontPreview line;
  line.text = text;
  line.fontName = style.enFont;
  line.fontSize = std::max(style.enSize * scale, 8.0);
  const double divisor = style.enSize < 2 ? 1.0 : double(style.enSize);
  line.fontSpacing = (style.enSize * scale / divisor) * style.fontSpacing;
  line.fontColor = style.enColor;
  line.fillEnabled = style.enFillEnabled;
  line.strokeEnabled = style.enStrokeEnabled;
  line.strokeColor = style.enStrokeColor;
  line.strokeWidth = style.strokeWidth;
  line.glowEnabled = style.glowEnabled;
  line.glowColor = style.glowColor;
  line.glowRadius = style.glowRadius;
  line.shadowOpacity = kShadowOpacity;
  line.addsDefaultOutline = true;
  return line;
}

std::vector<CharStyleSpan> spansFor(const std::optional<SubtitleItem>& item, const QString& chinese) {
  if (item && item->text == chinese) return item->charStyles;
  return {};
}

}  // namespace

double previewChineseFontSize(int zhSize, double scale) { return std::min(std::max(zhSize * scale, 8.0), 200.0); }

PreviewShownLine previewShownLine(const PreviewOverlayInputs& in) {
  const ProjectSession& session = *in.session;
  PreviewShownLine shown;
  if (!in.isPlaying) {
    const auto& overlay = session.selectedOverlayItem();
    if (overlay && (!in.hasLivePlayer ||
                    (overlay->start - kSelectedOverlayLead <= in.currentTime && in.currentTime < overlay->end))) {
      shown.item = overlay;
      shown.isSelectedOverlay = true;
      return shown;
    }
  }
  if (in.hasLivePlayer) {
    const auto& lines = linesOf(in);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].start <= in.currentTime && in.currentTime < lines[i].end) {
        shown.item = lines[i];
        shown.liveIndex = int(i);
        break;
      }
    }
    return shown;
  }
  shown.item = session.previewItem();
  return shown;
}

PreviewSubtitleBlock layOutPreviewSubtitleBlock(const PreviewOverlayInputs& in) {
  const ProjectSession& session = *in.session;
  const double s = in.scale;
  const PreviewShownLine shown = previewShownLine(in);
  const bool bilingual = session.subtitleMode() == ProjectSession::SubtitleMode::bilingual;

  QString chinese;
  if (in.editableSubtitle && !(in.hasLivePlayer && !shown.isSelectedOverlay))
    chinese = *in.editableSubtitle;
  else if (shown.item)
    chinese = shown.item->text;

  std::optional<QString> second;
  if (bilingual && !shown.isSelectedOverlay) {
    if (!in.hasLivePlayer) {
      second = in.editableSecondLanguage ? in.editableSecondLanguage : session.previewTranslationText();
    } else if (shown.liveIndex) {
      const auto& english = session.english();
      const int i = *shown.liveIndex;
      if (english && english->size() == qsizetype(linesOf(in).size()) && i < english->size()) {
        const QString trimmed = english->at(i).trimmed();
        if (!trimmed.isEmpty()) second = trimmed;
      }
    }
  }

  PreviewSubtitleBlock block;
  block.style = shown.item && shown.item->styleOverride ? *shown.item->styleOverride : session.style();
  const FCPXMLGenerator::Style& style = block.style;
  const SubtitleHorizontalLayout layout(chinese, second, style, in.exportSize.width());
  block.posX = layout.posX;
  block.blockWidth = layout.blockWidth;
  block.posY = session.clampedSubtitlePosY(style.posY ? *style.posY : session.defaultSubtitlePosY());

  SubtitleFontPreview zh = chineseLine(layout.chinese, style, s);
  if (in.emphasisTerms) {
    const QStringList terms = in.emphasisTerms(chinese);
    zh.emphasisTerms.assign(terms.begin(), terms.end());
  }
  zh.charStyles = spansFor(shown.item, chinese);
  zh.charStyleSource = chinese;
  block.chinese = measured(std::move(zh), std::max(layout.blockWidth * s, kMinimumLineFrame));
  if (layout.second && !layout.second->isEmpty())
    block.second = measured(secondLine(*layout.second, style, s), layout.maxWidth * s);

  // The stack: Chinese first unless the second language goes on top, 2 × s apart.
  const double spacing = block.second ? 2 * s : 0;
  const double stackWidth = std::max(block.chinese.frameWidth, block.second ? block.second->frameWidth : 0.0);
  const double stackHeight = block.chinese.height + (block.second ? block.second->height : 0.0) + spacing;
  const QPointF centre(in.exportSize.width() * s / 2 + layout.posX * s, in.exportSize.height() * s / 2 - block.posY * s);
  const QRectF stack(centre.x() - stackWidth / 2, centre.y() - stackHeight / 2, stackWidth, stackHeight);
  block.padded = stack.adjusted(-kBlockPadding, -kBlockPadding, kBlockPadding, kBlockPadding);

  const bool secondFirst = style.secondLanguageOnTop && block.second;
  PreviewTextLine* upper = secondFirst ? &*block.second : &block.chinese;
  PreviewTextLine* lower = secondFirst ? &block.chinese : (block.second ? &*block.second : nullptr);
  upper->textOrigin = QPointF(centre.x() - upper->frameWidth / 2, stack.top());
  if (lower) lower->textOrigin = QPointF(centre.x() - lower->frameWidth / 2, stack.top() + upper->height + spacing);

  if (style.backgroundEnabled) {
    const double width = layout.blockWidth * s;
    block.box = PreviewBackgroundBox{QRectF(centre.x() - width / 2, stack.top() - 5 * s, width, stackHeight + 10 * s),
                                     TextRaster::colour(style.backgroundColor), 7 * s};
  }
  block.visible = !(in.hasLivePlayer && !shown.item);
  return block;
}

std::vector<PreviewOverlayLine> layOutPreviewOverlayLines(const PreviewOverlayInputs& in) {
  std::vector<PreviewOverlayLine> lines;
  if (!in.liveOverlayItems) return lines;
  const ProjectSession& session = *in.session;
  const double s = in.scale;
  for (const SubtitleItem& item : *in.liveOverlayItems) {
    if (!(item.start <= in.currentTime && in.currentTime < item.end)) continue;
    const FCPXMLGenerator::Style style = item.styleOverride ? *item.styleOverride : session.style();
    const SubtitleHorizontalLayout layout(item.text, std::nullopt, style, in.exportSize.width());
    const int y = session.clampedSubtitlePosY(style.posY ? *style.posY : session.defaultSubtitlePosY(), style);
    SubtitleFontPreview line = chineseLine(layout.chinese, style, s);
    line.charStyles = item.charStyles;
    line.charStyleSource = item.text;
    PreviewOverlayLine placed{measured(std::move(line), std::max(layout.blockWidth * s, kMinimumLineFrame))};
    const QPointF centre(in.exportSize.width() * s / 2 + layout.posX * s, in.exportSize.height() * s / 2 - y * s);
    placed.text.textOrigin = QPointF(centre.x() - placed.text.frameWidth / 2, centre.y() - placed.text.height / 2);
    lines.push_back(std::move(placed));
  }
  return lines;
}

}  // namespace vorlane
