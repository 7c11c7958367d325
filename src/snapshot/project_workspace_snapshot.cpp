/*
 * Maps a workspace to and from the root JSON object, handing tasks and identifiers to the shared
 * helpers so that a failure names its key and index. The version is decoded without being compared
 * with currentVersion, so that check is left to the caller.
 */
#include "snapshot/project_workspace_snapshot.h"

#include "snapshot/snapshot_coding.h"

namespace vorlane {

namespace jc = json_coding;
namespace sc = snapshot_coding;
using nlohmann::json;

namespace {

std::vector<QUuid> uuidArray(const json& array, const char* key) {
  if (!array.is_array()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, key);
  std::vector<QUuid> out;
  out.reserve(array.size());
  for (size_t i = 0; i < array.size(); ++i)
    out.push_back(sc::decodeUUID(array[i], std::string(key) + "[" + std::to_string(i) + "]"));
  return out;
}

}  // namespace

void to_json(json& j, const ProjectWorkspaceSnapshot& w) {
  j = json::object();
  j["version"] = w.version;
  j["selectedID"] = sc::uuidText(w.selectedID).toStdString();
  // An empty list is written as [] and an absent one as no key, since a reader takes absence to
  // mean every stored task.
  if (w.openSessionIDs) {
    json ids = json::array();
    for (const QUuid& id : *w.openSessionIDs) ids.push_back(sc::uuidText(id).toStdString());
    j["openSessionIDs"] = std::move(ids);
  }
  j["sessions"] = sc::recordsJSON(w.sessions, "sessions");
}

void from_json(const json& j, ProjectWorkspaceSnapshot& w) {
  jc::requireObject(j);
  // Filled aside, so a failure leaves w untouched.
  ProjectWorkspaceSnapshot out;
  out.version = jc::requireInt(j, "version");
  out.selectedID = sc::requireUUID(j, "selectedID");
  out.openSessionIDs = sc::optionalArray(j, "openSessionIDs", uuidArray);
  out.sessions = sc::requireRecords<ProjectSessionSnapshot>(j, "sessions");
  w = std::move(out);
}

}  // namespace vorlane
