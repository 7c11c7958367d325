#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vorlane {

// A file the user chose, by its absolute path. The platform has no
// security-scoped bookmarks: none is made, and a stored one (Base64 text)
// is kept as read but never used; the path is.
struct ProjectFileReference {
  QString path;
  std::optional<QByteArray> bookmark;

  ProjectFileReference() = default;
  // A reference to the file at path, without a bookmark.
  explicit ProjectFileReference(QString path) : path(std::move(path)) {}

  // The file to use when a task is rebuilt: the stored path, whether or not
  // the file still exists.
  QString resolvedPath() const { return path; }

  bool operator==(const ProjectFileReference&) const = default;
};

// JSON: "path" required; "bookmark" (standard Base64) optional.
void to_json(nlohmann::json& j, const ProjectFileReference& reference);
void from_json(const nlohmann::json& j, ProjectFileReference& reference);

}  // namespace vorlane
