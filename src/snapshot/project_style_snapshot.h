#pragma once

#include "core/fcpxml_style.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace vorlane {

// The stored subtitle style (also the stored form of a personal style).
// Colours are [red, green, blue, alpha] arrays. Keys added after the first
// version are optional; makeStyle() supplies their defaults.
struct ProjectStyleSnapshot {
  using Colour = std::vector<double>;

  QString zhFont;
  QString enFont;
  Colour zhColor;
  Colour enColor;
  std::optional<bool> zhFillEnabled;
  std::optional<bool> enFillEnabled;
  std::optional<bool> zhStrokeEnabled;
  std::optional<bool> enStrokeEnabled;
  std::optional<Colour> zhStrokeColor;
  std::optional<Colour> enStrokeColor;
  std::optional<int> strokeWidth;
  std::optional<bool> backgroundEnabled;
  std::optional<Colour> backgroundColor;
  std::optional<bool> glowEnabled;
  std::optional<Colour> glowColor;
  std::optional<int> glowRadius;
  int zhSize = 0;
  int enSize = 0;
  int fontSpacing = 0;
  bool secondLanguageOnTop = false;
  std::optional<int> posX;
  std::optional<int> posY;
  std::optional<int> maxW;

  ProjectStyleSnapshot() = default;
  // Every field of the style; the optional keys are all written except
  // posX, posY and maxW, which are written when the style has them.
  explicit ProjectStyleSnapshot(const FCPXMLGenerator::Style& style);

  // The style the snapshot describes: the font rename, colours of any other
  // length than 4 as opaque white, stroke width within 1...8 and glow radius
  // within 2...20, and the defaults for absent keys.
  FCPXMLGenerator::Style makeStyle() const;

  bool operator==(const ProjectStyleSnapshot&) const = default;
};

// JSON: the field names as keys; the optional ones when present.
void to_json(nlohmann::json& j, const ProjectStyleSnapshot& style);
void from_json(const nlohmann::json& j, ProjectStyleSnapshot& style);

}  // namespace vorlane
