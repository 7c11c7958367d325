#pragma once

// Where a subtitle block sits vertically, the same in the preview and in
// every output that places it: its centre posY pixels above the frame's
// centre, by default a little above the bottom, and never so far out that
// the block (estimated from its font sizes) comes within 40 px of an edge.

#include "core/fcpxml_style.h"

namespace vorlane {

struct SubtitleVerticalPosition {
  // -300 for bilingual subtitles, -340 for Chinese alone.
  static int defaultPosY(bool bilingual);
  // posY limited to ±(frameHeight / 2 − half the estimated block − 40), at least 0.
  static int clampedPosY(int posY, const FCPXMLGenerator::Style& style, bool bilingual, int frameHeight);
  // The style's posY, or the default, limited as above.
  static int resolvedPosY(const FCPXMLGenerator::Style& style, bool bilingual, int frameHeight);
};

}  // namespace vorlane
