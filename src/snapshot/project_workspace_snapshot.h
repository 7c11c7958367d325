#pragma once

#include "snapshot/project_session_snapshot.h"

#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace vorlane {

// Every task of one account: the root object of "workspace.json".
struct ProjectWorkspaceSnapshot {
  // The format version written; a reader refuses anything above it.
  static constexpr int currentVersion = 3;

  int version = currentVersion;
  QUuid selectedID;
  // The tabs in order; when absent a reader takes every stored task in file order.
  std::optional<std::vector<QUuid>> openSessionIDs;
  std::vector<ProjectSessionSnapshot> sessions;  // trashed tasks included
};

void to_json(nlohmann::json& j, const ProjectWorkspaceSnapshot& workspace);
void from_json(const nlohmann::json& j, ProjectWorkspaceSnapshot& workspace);

}  // namespace vorlane
