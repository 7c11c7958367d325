#pragma once

#include "snapshot/project_workspace_snapshot.h"

#include <QUuid>

#include <vector>

namespace vorlane {

// A workspace file that could not be read when this run's workspace was
// made, read at last, brought together with that workspace: its tasks come
// back beside those of this run. The one rule for the store, which writes
// them into the file, and the workspace, which takes them in.
struct KeptWorkspaceJoin {
  // The file's tasks that this run's workspace does not have, in file order
  // (trashed ones included).
  std::vector<ProjectSessionSnapshot> returning;
  // Those of the file's open tabs that name a returning task, in order.
  std::vector<QUuid> returningTabs;
  // Tasks of the file that this run's workspace holds under the same id
  // with other content: this run's are kept, the file's cannot come back.
  std::vector<QUuid> clashing;

  // Adds the returning tasks (after the workspace's own) and tabs.
  void into(ProjectWorkspaceSnapshot& workspace) const;
};

KeptWorkspaceJoin joinKeptWorkspace(const ProjectWorkspaceSnapshot& file, const ProjectWorkspaceSnapshot& current);

}  // namespace vorlane
