/*
 * Places one subtitle's lines, and an optional background box, in a picture of exportSize times
 * scale. SubtitleHorizontalLayout settles the texts, widths and horizontal position at export
 * size; the helpers here give each text its look and scaled font, and measured() gets its height
 * from the raster plan. Only then can the lines be stacked around the centre, because the stack
 * needs both heights. Coordinates grow rightward and downward.
 */
#include "export/subtitle_block_layout.h"

#include "export/subtitle_horizontal_layout.h"
#include "export/text_raster.h"

#include <algorithm>

namespace vorlane {
namespace {

// Applied after scaling, and only to the Chinese line: a block 800 wide at scale 0.1 gives 80,
// which is raised to 120.
constexpr double kMinimumLineFrame = 120;
constexpr double kShadowOpacity = 0.72;

// The line's own natural height at its frame width, from the renderer's plan.
SubtitleBlockLine measured(SubtitleFontPreview line, double frameWidth) {
  SubtitleBlockLine text;
  text.frameWidth = frameWidth;
  // The plan reads the line, so it has to be measured before the line is moved into the result.
  text.height = subtitlePreviewRaster(line, frameWidth, 1).drawingRect.height();
  text.line = std::move(line);
  return text;
}

// What both lines take from the style alike: outline width, glow, shadow.
SubtitleFontPreview sharedLook(const QString& text, const FCPXMLGenerator::Style& style) {
  SubtitleFontPreview line;
  line.text = text;
  line.strokeWidth = style.strokeWidth;
  line.glowEnabled = style.glowEnabled;
  line.glowColor = style.glowColor;
  line.glowRadius = style.glowRadius;
  line.shadowOpacity = kShadowOpacity;
  line.addsDefaultOutline = true;
  return line;
}

SubtitleFontPreview chineseLine(const QString& text, const SubtitleBlockInputs& in) {
  const FCPXMLGenerator::Style& style = in.style;
  SubtitleFontPreview line = sharedLook(text, style);
  line.fontName = style.zhFont;
  line.fontSize = subtitleChineseFontSize(style.zhSize, in.scale, in.maxChineseFontSize);
  line.fontSpacing = style.fontSpacing * in.scale;
  line.fontColor = style.zhColor;
  line.fillEnabled = style.zhFillEnabled;
  line.strokeEnabled = style.zhStrokeEnabled;
  line.strokeColor = style.zhStrokeColor;
  line.emphasisTerms = in.emphasisTerms;
  line.charStyles = in.charStyles;
  // The text shown comes from the horizontal layout and may differ from the input, so the input
  // text goes along as the one the character styles refer to.
  line.charStyleSource = in.chinese;
  return line;
}

SubtitleFontPreview secondLine(const QString& text, const SubtitleBlockInputs& in) {
  const FCPXMLGenerator::Style& style = in.style;
  SubtitleFontPreview line = sharedLook(text, style);
  line.fontName = style.enFont;
  line.fontSize = std::max(style.enSize * in.scale, 8.0);
  // Normally the size cancels out and the spacing is fontSpacing × scale: size 30, scale 0.5 and
  // spacing 2 give 15 / 30 × 2 = 1. The divisor of 1 keeps a size of 0 from dividing by zero. The
  // floor of 8 on the font size does not affect the spacing.
  const double divisor = style.enSize < 2 ? 1.0 : double(style.enSize);
  line.fontSpacing = (style.enSize * in.scale / divisor) * style.fontSpacing;
  line.fontColor = style.enColor;
  line.fillEnabled = style.enFillEnabled;
  line.strokeEnabled = style.enStrokeEnabled;
  line.strokeColor = style.enStrokeColor;
  return line;
}

}  // namespace

// The limit is applied last and so wins over the floor of 8: size 60 at scale 0.5 is 30, and a
// limit of 24 makes it 24, while a limit of 6 gives 6.
double subtitleChineseFontSize(int zhSize, double scale, std::optional<double> limit) {
  const double size = std::max(zhSize * scale, 8.0);
  return limit ? std::min(size, *limit) : size;
}

SubtitleBlock layOutSubtitleBlock(const SubtitleBlockInputs& in) {
  const double s = in.scale;
  const FCPXMLGenerator::Style& style = in.style;
  const SubtitleHorizontalLayout layout(in.chinese, in.second, style, in.exportSize.width());
  SubtitleBlock block;
  block.posX = layout.posX;
  block.blockWidth = layout.blockWidth;
  block.chinese = measured(chineseLine(layout.chinese, in), std::max(layout.blockWidth * s, kMinimumLineFrame));
  // An empty second text counts as none, so it adds no spacing and cannot take the top place.
  if (layout.second && !layout.second->isEmpty())
    block.second = measured(secondLine(*layout.second, in), layout.maxWidth * s);

  // The stack: Chinese first unless the second language goes on top, 2 × s apart.
  const double spacing = block.second ? 2 * s : 0;
  const double stackWidth = std::max(block.chinese.frameWidth, block.second ? block.second->frameWidth : 0.0);
  const double stackHeight = block.chinese.height + (block.second ? block.second->height : 0.0) + spacing;
  // A positive posY moves the block up: for a height of 1080, scale 0.5 and posY 400, the centre
  // is at 270 - 200 = 70.
  const QPointF centre(in.exportSize.width() * s / 2 + layout.posX * s, in.exportSize.height() * s / 2 - in.posY * s);
  block.stack = QRectF(centre.x() - stackWidth / 2, centre.y() - stackHeight / 2, stackWidth, stackHeight);

  const bool secondFirst = style.secondLanguageOnTop && block.second;
  // These point into block, so the origins set below land in the result itself.
  SubtitleBlockLine* upper = secondFirst ? &*block.second : &block.chinese;
  SubtitleBlockLine* lower = secondFirst ? &block.chinese : (block.second ? &*block.second : nullptr);
  upper->textOrigin = QPointF(centre.x() - upper->frameWidth / 2, block.stack.top());
  if (lower)
    lower->textOrigin = QPointF(centre.x() - lower->frameWidth / 2, block.stack.top() + upper->height + spacing);

  if (style.backgroundEnabled) {
    // The box takes the block width without the 120 minimum, so it can be narrower than the
    // Chinese line's frame. It reaches 5 × s beyond the stack above and below: at scale 0.5, a
    // stack 60 high gets a box 65 high.
    const double width = layout.blockWidth * s;
    block.box = SubtitleBlockBox{
        QRectF(centre.x() - width / 2, block.stack.top() - 5 * s, width, stackHeight + 10 * s),
        TextRaster::colour(style.backgroundColor), 7 * s};
  }
  return block;
}

SubtitleBlockLine layOutSubtitleLine(const SubtitleBlockInputs& in) {
  const double s = in.scale;
  // Laid out with no second language, so the width and position follow from the Chinese text
  // alone, and the line is centred by its own height instead of a stack's.
  const SubtitleHorizontalLayout layout(in.chinese, std::nullopt, in.style, in.exportSize.width());
  SubtitleBlockLine line = measured(chineseLine(layout.chinese, in), std::max(layout.blockWidth * s, kMinimumLineFrame));
  const QPointF centre(in.exportSize.width() * s / 2 + layout.posX * s, in.exportSize.height() * s / 2 - in.posY * s);
  line.textOrigin = QPointF(centre.x() - line.frameWidth / 2, centre.y() - line.height / 2);
  return line;
}

}  // namespace vorlane
