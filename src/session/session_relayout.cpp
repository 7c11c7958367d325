#include "session/session_services.h"

namespace vorlane {

// The reviewed-subtitle resegmenter is not part of the build yet; until it
// is, a re-layout keeps the lines as they are (which clears only the export
// results). Its call goes here and nowhere else.
RelayoutCut resegmentForRelayout(const std::vector<SubtitleItem>& base, const std::vector<TimedWord>& /*words*/,
                                 int /*target*/, int /*hardMax*/) {
  return RelayoutCut{base, true};
}

}  // namespace vorlane
