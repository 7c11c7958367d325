/*
 * Decides which subtitle line the preview shows and feeds its text, style and position to the
 * shared layout functions. previewShownLine picks the line, layOutPreviewSubtitleBlock builds the
 * main block from it, and layOutPreviewOverlayLines separately places the overlay lines at the
 * playhead. The session pointer is dereferenced unchecked, so callers must set it.
 */
#include "ui/preview/preview_subtitle_overlay.h"

#include "export/subtitle_horizontal_layout.h"
#include "export/text_raster.h"
#include "session/project_session.h"

#include <algorithm>

namespace vorlane {
namespace {

constexpr double kSelectedOverlayLead = 0.05;
constexpr double kBlockPadding = 6;
// The preview never draws Chinese larger than this many points.
constexpr double kLargestChineseSize = 200;

const std::vector<SubtitleItem>& linesOf(const PreviewOverlayInputs& in) {
  return in.liveSubtitleItems ? *in.liveSubtitleItems : in.session->items();
}

std::vector<CharStyleSpan> spansFor(const std::optional<SubtitleItem>& item, const QString& chinese) {
  // The character styles belong to the stored text; once the shown text differs, even by one
  // character, they are dropped.
  if (item && item->text == chinese) return item->charStyles;
  return {};
}

}  // namespace

double previewChineseFontSize(int zhSize, double scale) {
  return subtitleChineseFontSize(zhSize, scale, kLargestChineseSize);
}

PreviewShownLine previewShownLine(const PreviewOverlayInputs& in) {
  const ProjectSession& session = *in.session;
  PreviewShownLine shown;
  // A selected overlay line takes the block over only while paused. With a live player the
  // playhead must also be near it: a line from 2.0 to 4.0 shows from 1.95 up to, but not
  // including, 4.0.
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
      // The end is exclusive, so of two lines meeting at 3.0 only the later one matches there.
      // Where lines overlap, the first in the list wins.
      if (lines[i].start <= in.currentTime && in.currentTime < lines[i].end) {
        shown.item = lines[i];
        shown.liveIndex = int(i);
        break;
      }
    }
    // Returned even without a match: a gap between lines shows no item and does not fall back to
    // the session's preview item.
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
  // Text being edited replaces the stored text, except when a live player is showing ordinary
  // lines: there the playhead decides what is read.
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
      // Translations are paired with lines by index alone, so unequal counts mean the pairing
      // cannot be relied on and no second line is shown. The index check also keeps at(i) within
      // range.
      if (english && english->size() == qsizetype(linesOf(in).size()) && i < english->size() &&
          session.translationIsCurrent(i)) {
        const QString trimmed = english->at(i).trimmed();
        if (!trimmed.isEmpty()) second = trimmed;
      }
    }
  }

  PreviewSubtitleBlock block;
  // An override replaces the session's style as a whole; the two are not merged field by field.
  block.style = shown.item && shown.item->styleOverride ? *shown.item->styleOverride : session.style();
  const FCPXMLGenerator::Style& style = block.style;
  block.posY = session.clampedSubtitlePosY(style.posY ? *style.posY : session.defaultSubtitlePosY());

  SubtitleBlockInputs layoutInputs;
  layoutInputs.chinese = chinese;
  layoutInputs.second = second;
  layoutInputs.style = style;
  layoutInputs.charStyles = spansFor(shown.item, chinese);
  if (in.emphasisTerms) {
    const QStringList terms = in.emphasisTerms(chinese);
    layoutInputs.emphasisTerms.assign(terms.begin(), terms.end());
  }
  layoutInputs.exportSize = in.exportSize;
  layoutInputs.scale = s;
  layoutInputs.posY = block.posY;
  layoutInputs.maxChineseFontSize = kLargestChineseSize;
  SubtitleBlock laid = layOutSubtitleBlock(layoutInputs);
  block.posX = laid.posX;
  block.blockWidth = laid.blockWidth;
  block.chinese = std::move(laid.chinese);
  block.second = std::move(laid.second);
  block.box = std::move(laid.box);
  // Grown after the layout, so the padding widens only this rectangle and does not shift the text.
  block.padded = laid.stack.adjusted(-kBlockPadding, -kBlockPadding, kBlockPadding, kBlockPadding);
  // Hidden only when a live player is between lines. Without a player the block stays visible even
  // if its text is empty.
  block.visible = !(in.hasLivePlayer && !shown.item);
  return block;
}

std::vector<PreviewOverlayLine> layOutPreviewOverlayLines(const PreviewOverlayInputs& in) {
  std::vector<PreviewOverlayLine> lines;
  if (!in.liveOverlayItems) return lines;
  const ProjectSession& session = *in.session;
  const double s = in.scale;
  for (const SubtitleItem& item : *in.liveOverlayItems) {
    // Several overlapping items can pass this test, and each gets its own line.
    if (!(item.start <= in.currentTime && in.currentTime < item.end)) continue;
    SubtitleBlockInputs line;
    line.chinese = item.text;
    line.style = item.styleOverride ? *item.styleOverride : session.style();
    line.charStyles = item.charStyles;
    line.exportSize = in.exportSize;
    line.scale = s;
    // The clamp is given this line's own style, which may be an override with sizes other than the
    // session's.
    line.posY = session.clampedSubtitlePosY(line.style.posY ? *line.style.posY : session.defaultSubtitlePosY(),
                                            line.style);
    line.maxChineseFontSize = kLargestChineseSize;
    PreviewOverlayLine placed{layOutSubtitleLine(line)};
    lines.push_back(std::move(placed));
  }
  return lines;
}

}  // namespace vorlane
