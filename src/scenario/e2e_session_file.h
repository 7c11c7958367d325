#pragma once

// The form of one task that a scenario run leaves beside its result and a
// later run continues from: the task's stored record as pretty-printed JSON
// with sorted keys, but with its dates as numbers of seconds since
// 2001-01-01 00:00:00 UTC (the workspace file writes ISO 8601 texts) and its
// binary data as Base64.

#include "snapshot/project_session_snapshot.h"

#include "session/session_services.h"

#include <QByteArray>

#include <memory>

namespace vorlane {

class ProjectSession;

// Throws JSONCodingError naming a value that cannot be written.
QByteArray encodeE2ESessionSnapshot(const ProjectSessionSnapshot& snapshot);
// Throws vorlane::Error (JSONCodingError naming the field) or
// nlohmann::json::exception for bytes that are not JSON.
ProjectSessionSnapshot decodeE2ESessionSnapshot(const QByteArray& bytes);

// A task rebuilt from its stored record: its identifier, its creation time
// (else its last change) and the standard translator, then restored.
std::shared_ptr<ProjectSession> projectSessionFromSnapshot(const ProjectSessionSnapshot& snapshot,
                                                           SessionServices services = {});

}  // namespace vorlane
