#include "snapshot/kept_workspace_join.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QSet>

#include <algorithm>

namespace vorlane {

namespace {

// Two records of one task say the same when they encode alike.
bool sameTask(const ProjectSessionSnapshot& a, const ProjectSessionSnapshot& b) {
  try {
    return nlohmann::json(a) == nlohmann::json(b);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

KeptWorkspaceJoin joinKeptWorkspace(const ProjectWorkspaceSnapshot& file, const ProjectWorkspaceSnapshot& current) {
  QHash<QUuid, const ProjectSessionSnapshot*> present;
  present.reserve(static_cast<qsizetype>(current.sessions.size()));
  for (const ProjectSessionSnapshot& session : current.sessions) present.insert(session.id, &session);
  KeptWorkspaceJoin join;
  QSet<QUuid> returning;
  for (const ProjectSessionSnapshot& session : file.sessions) {
    const auto found = present.constFind(session.id);
    if (found == present.constEnd()) {
      if (returning.contains(session.id)) continue;  // a file naming one task twice brings it once
      returning.insert(session.id);
      join.returning.push_back(session);
    } else if (!sameTask(session, **found)) {
      join.clashing.push_back(session.id);
    }
  }
  // Without tabs of its own, a file opens every task, as when it is read.
  if (file.openSessionIDs) {
    for (const QUuid& id : *file.openSessionIDs)
      if (returning.contains(id)) join.returningTabs.push_back(id);
  } else {
    for (const ProjectSessionSnapshot& session : join.returning) join.returningTabs.push_back(session.id);
  }
  return join;
}

void KeptWorkspaceJoin::into(ProjectWorkspaceSnapshot& workspace) const {
  workspace.sessions.insert(workspace.sessions.end(), returning.begin(), returning.end());
  if (!workspace.openSessionIDs) return;
  for (const QUuid& id : returningTabs) {
    if (std::find(workspace.openSessionIDs->begin(), workspace.openSessionIDs->end(), id) ==
        workspace.openSessionIDs->end())
      workspace.openSessionIDs->push_back(id);
  }
}

}  // namespace vorlane
