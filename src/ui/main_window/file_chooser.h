#pragma once

// The system's open panel on Linux: a modal file dialog that offers only the
// request's extensions (files only, never folders).

#include "workspace/task_workspace.h"

namespace vorlane {

// The chooser of the program; it calls back only when the user confirms.
TaskWorkspaceFileChooser systemFileChooser();

// The dialog's name filter for a request: "*.docx *.txt" and so on.
QString nameFilter(const TaskWorkspaceOpenPanelRequest& request);

}  // namespace vorlane
