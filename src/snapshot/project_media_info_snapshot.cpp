/*
 * Converts the stored media details to and from JSON, where an absent optional value is an absent
 * key rather than null.
 */
#include "snapshot/project_media_info_snapshot.h"

#include "core/json_coding.h"

namespace vorlane {

namespace jc = json_coding;
using nlohmann::json;

void to_json(json& j, const ProjectMediaInfoSnapshot& info) {
  j = json::object();
  j["duration"] = jc::finite(info.duration, "duration");
  if (info.fps) j["fps"] = jc::finite(*info.fps, "fps");
  if (info.width) j["width"] = *info.width;
  if (info.height) j["height"] = *info.height;
}

void from_json(const json& j, ProjectMediaInfoSnapshot& info) {
  jc::requireObject(j);
  // Filled as a local and copied at the end, so an exception on the way leaves info untouched.
  ProjectMediaInfoSnapshot out;
  out.duration = jc::requireNumber(j, "duration");
  out.fps = jc::optionalNumber(j, "fps");
  out.width = jc::optionalInt(j, "width");
  out.height = jc::optionalInt(j, "height");
  info = out;
}

}  // namespace vorlane
