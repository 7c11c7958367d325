/*
 * Holds the media probe's result in a form that can be stored, converting from and back to
 * MediaProbe::Info field by field.
 */
#pragma once

#include "core/media_probe.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace vorlane {

// The stored media probe result.
struct ProjectMediaInfoSnapshot {
  double duration = 0;  // seconds
  // None means the value is not known, which differs from 0; this holds for width and height too.
  std::optional<double> fps;
  std::optional<int> width;
  std::optional<int> height;

  ProjectMediaInfoSnapshot() = default;
  explicit ProjectMediaInfoSnapshot(const MediaProbe::Info& info)
      : duration(info.duration), fps(info.fps), width(info.width), height(info.height) {}

  // Passes the optionals on as they are, so unknown values stay unknown.
  MediaProbe::Info makeInfo() const { return MediaProbe::Info(duration, fps, width, height); }

  bool operator==(const ProjectMediaInfoSnapshot&) const = default;
};

// JSON: "duration" required; "fps", "width", "height" when present.
void to_json(nlohmann::json& j, const ProjectMediaInfoSnapshot& info);
void from_json(const nlohmann::json& j, ProjectMediaInfoSnapshot& info);

}  // namespace vorlane
