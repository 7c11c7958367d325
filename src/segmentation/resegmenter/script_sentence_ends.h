#pragma once

// Which boundaries between reviewed lines fall on a sentence end of the
// project script, so that re-cutting keeps them.

#include "core/subtitle_item.h"

#include <QString>

#include <set>
#include <vector>

namespace vorlane::ReviewedSubtitleResegmenter {

// The indices i (0 <= i <= lines - 2) whose boundary with line i + 1 is a
// sentence end (。！？!?；;）) or a line break) of the script. Lines and script
// are compared by their letters and digits after Traditional-to-Simplified
// conversion: when those agree, the script's sentence ends are located
// exactly; otherwise a boundary counts only when every occurrence of the two
// neighbouring lines' letters in a row in the script has a sentence end at
// the join. Only the texts of the lines are read. An empty script gives the
// empty set.
std::set<int> scriptSentenceEndIndices(const std::vector<SubtitleItem>& lines, const QString& scriptText);

}  // namespace vorlane::ReviewedSubtitleResegmenter
