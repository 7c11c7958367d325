#pragma once

// The passes that turn the cues of one FCPXML document into a clean title
// timeline in frames, run before any title is rendered.

#include "core/fcpxml_style.h"

#include <vector>

namespace vorlane {

struct FCPXMLCueTimeline {
  std::vector<FCPXMLGenerator::Cue> mainCues;  // divided, repaired and limited
  std::vector<int> missingEN;                  // bilingual: 1-based positions without a second line
  std::vector<FCPXMLGenerator::Cue> combined;  // main cues, then the overlay cues with a lane
  std::vector<int> lanes;                      // one per combined entry; main cues on lane 1
  std::int64_t totalFrames = 0;                // T: the last end plus two seconds
};

// One cue per piece of its text: the frames shared by character count, each
// piece's character styles taken where it stands in the cue's text.
std::vector<FCPXMLGenerator::Cue> dividedCue(const FCPXMLGenerator::Cue& cue, const QStringList& pieces);

// Division of long Chinese lines, start and end repair, end limiting, missing
// second language, overlay lanes and the total length.
FCPXMLCueTimeline prepareCueTimeline(const FCPXMLGenerator& generator, std::vector<FCPXMLGenerator::Cue> cues);

}  // namespace vorlane
