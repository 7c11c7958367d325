/*
 * Places the block's centre vertically, clamping the style's offset or the default one by a limit
 * derived from the frame height and the estimated block height.
 */
#include "export/subtitle_vertical_position.h"

#include <algorithm>

namespace vorlane {

int SubtitleVerticalPosition::defaultPosY(bool bilingual) { return bilingual ? -300 : -340; }

int SubtitleVerticalPosition::clampedPosY(int posY, const FCPXMLGenerator::Style& style, bool bilingual,
                                          int frameHeight) {
  double block = style.zhSize * 1.28;
  if (bilingual) block += style.enSize * 1.28 + 8;
  const int half = static_cast<int>(block * 0.5);
  // Sizes 50 and 30 give a block of 110.4 and a half of 55; at height 1080 the limit is 445.
  const int limit = std::max(frameHeight / 2 - half - 40, 0);
  return std::clamp(posY, -limit, limit);
}

int SubtitleVerticalPosition::resolvedPosY(const FCPXMLGenerator::Style& style, bool bilingual, int frameHeight) {
  return clampedPosY(style.posY.value_or(defaultPosY(bilingual)), style, bilingual, frameHeight);
}

}  // namespace vorlane
