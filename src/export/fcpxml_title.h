#pragma once

#include "core/fcpxml_style.h"
#include "platform/text/text_measurer.h"

namespace vorlane {

// One "Basic Title" element of an FCPXML document.
struct FCPXMLTitle {
  QString element;         // indented lines, the last without a line feed
  bool wrappedZH = false;  // the laid-out Chinese text has more than one line
  bool wrappedEN = false;  // the laid-out second-language text has more than one line
};

// The title of a prepared cue at position `index` of the combined list, on
// `lane`; its offset is the placeholder "__VORL_TITLE_OFFSET__".
FCPXMLTitle renderFCPXMLTitle(const FCPXMLGenerator& generator, const FCPXMLGenerator::Cue& cue, int index,
                              int lane, const TextMeasurer& measurer = TextMeasurer::system());

}  // namespace vorlane
