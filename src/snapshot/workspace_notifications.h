#pragma once

#include <QString>

namespace vorlane {

// Names posted on the application's notification centre, with no object, by
// which the menu, the application delegate and the updater ask the main window
// and the workspace to act.
struct WorkspaceNotifications {
  static const QString newParallelTaskRequested;         // a new blank task in a new tab
  static const QString workspaceBrowseRequested;         // the open panel for the current task
  static const QString workspaceExportRequested;         // export the current task
  static const QString workspaceRevealExportsRequested;  // show the current task's exported files
  static const QString workspaceEnterFloatingRequested;  // switch to the floating mini window
  static const QString workspaceRestoreRequested;        // back from the floating ball (a later start)
  static const QString accountCenterRequested;           // open the account centre
  // The workspace saves at once; posted only once no work is running or the
  // user chose to abandon it.
  static const QString workspaceSaveRequested;
  // The user gave up the running work to quit or close: every task's work
  // stops at once, so nothing of it (an export's file) is finished after.
  static const QString workspaceWorkAbandoned;
};

}  // namespace vorlane
