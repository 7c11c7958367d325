#pragma once

#include "snapshot/project_workspace_snapshot.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace vorlane::workspace_codec {

// The bytes of "workspace.json": compact, keys in byte order, every "/"
// written as "\/". The tasks are encoded side by side on several threads.
// Throws JSONCodingError naming the field of a value that cannot be written.
QByteArray encode(const ProjectWorkspaceSnapshot& snapshot);
// The same bytes in pieces to be written one after the other, so a writer
// need not hold them joined.
std::vector<std::string> encodePieces(const ProjectWorkspaceSnapshot& snapshot);

// The workspace in bytes. A root object stating a version above the current
// one sets newerVersion and throws before its tasks are read, whatever their
// shape. Tasks are decoded side by side. Throws vorlane::Error (JSONCodingError
// naming the field, or invalidJSON).
ProjectWorkspaceSnapshot decode(const QByteArray& bytes, std::optional<int>* newerVersion = nullptr);

}  // namespace vorlane::workspace_codec
