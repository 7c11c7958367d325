#pragma once

#include "core/char_style_span.h"
#include "core/fcpxml_style.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlane {

// One subtitle line: its text as stored, its timing in seconds, an optional
// per-line style, its lane and per-character styling.
struct SubtitleItem {
  QString text;
  double start = 0;
  double end = 0;
  std::optional<FCPXMLGenerator::Style> styleOverride;  // absent: the project style applies
  bool isOverlay = false;
  int track = 2;  // the main subtitle track is lane 2
  std::vector<CharStyleSpan> charStyles;

  SubtitleItem() = default;
  SubtitleItem(QString text, double start, double end,
               std::optional<FCPXMLGenerator::Style> styleOverride = std::nullopt, bool isOverlay = false,
               int track = 2, std::vector<CharStyleSpan> charStyles = {})
      : text(std::move(text)),
        start(start),
        end(end),
        styleOverride(std::move(styleOverride)),
        isOverlay(isOverlay),
        track(track),
        charStyles(std::move(charStyles)) {}

  // A hash of everything that changes how the line looks in the preview.
  // Seeded per process: compare only within one run, never store it.
  std::uint64_t previewKey() const;

  // Equal in every field.
  bool operator==(const SubtitleItem&) const = default;
};

// JSON: "text", "start", "end" always; "styleOverride", "isOverlay" (when
// true), "track" (when not 2) and "charStyles" (when not empty) otherwise.
void to_json(nlohmann::json& j, const SubtitleItem& item);
void from_json(const nlohmann::json& j, SubtitleItem& item);

}  // namespace vorlane
