#pragma once

#include "snapshot/project_workspace_snapshot.h"

#include <string>
#include <vector>

namespace vorlane {

// Makes a snapshot writable without losing the rest of it: a non-finite
// number is removed where it is optional and set to 0 where it is required;
// an invalid date likewise (a required one becomes 1970-01-01T00:00:00Z).
// Returns the path of every value replaced, e.g. "sessions[0].items[3].start".
std::vector<std::string> replaceUnwritableValues(ProjectWorkspaceSnapshot& snapshot);

}  // namespace vorlane
