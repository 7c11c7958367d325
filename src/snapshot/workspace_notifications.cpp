/*
 * Defines the notification names that the header only declares, each with text equal to its
 * member's name. They are static objects of this translation unit, and C++ fixes no construction
 * order between units, so the initialiser of a static object elsewhere must not read them; code
 * running after main starts can.
 */
#include "snapshot/workspace_notifications.h"

namespace vorlane {

const QString WorkspaceNotifications::newParallelTaskRequested = QStringLiteral("newParallelTaskRequested");
const QString WorkspaceNotifications::workspaceBrowseRequested = QStringLiteral("workspaceBrowseRequested");
const QString WorkspaceNotifications::workspaceExportRequested = QStringLiteral("workspaceExportRequested");
const QString WorkspaceNotifications::workspaceRevealExportsRequested =
    QStringLiteral("workspaceRevealExportsRequested");
const QString WorkspaceNotifications::workspaceEnterFloatingRequested =
    QStringLiteral("workspaceEnterFloatingRequested");
const QString WorkspaceNotifications::workspaceRestoreRequested = QStringLiteral("workspaceRestoreRequested");
const QString WorkspaceNotifications::accountCenterRequested = QStringLiteral("accountCenterRequested");
const QString WorkspaceNotifications::workspaceSaveRequested = QStringLiteral("workspaceSaveRequested");
const QString WorkspaceNotifications::workspaceWorkAbandoned = QStringLiteral("workspaceWorkAbandoned");

}  // namespace vorlane
