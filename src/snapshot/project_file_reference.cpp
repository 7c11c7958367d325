/*
 * Converts a file reference to and from JSON, leaving out the bookmark key when there is none.
 */
#include "snapshot/project_file_reference.h"

#include "core/json_coding.h"

namespace vorlane {

namespace jc = json_coding;
using nlohmann::json;

void to_json(json& j, const ProjectFileReference& reference) {
  j = json::object();
  j["path"] = jc::toJSON(reference.path);
  if (reference.bookmark) j["bookmark"] = reference.bookmark->toBase64().toStdString();
}

void from_json(const json& j, ProjectFileReference& reference) {
  jc::requireObject(j);
  ProjectFileReference out(jc::requireString(j, "path"));
  if (std::optional<QString> text = jc::optionalString(j, "bookmark")) {
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Qt also decodes Base64 without its padding, so the length is checked too: "YWI=" passes,
    // "YWI" is refused.
    if (!decoded || text->size() % 4 != 0)
      throw JSONCodingError(JSONCodingError::Problem::dataCorrupted, "bookmark", QStringLiteral("Expected Base64 data"));
    out.bookmark = *std::move(decoded);
  }
  // Assigned last, so a failed decode leaves the caller's reference unchanged.
  reference = std::move(out);
}

}  // namespace vorlane
