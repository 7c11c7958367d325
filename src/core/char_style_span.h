#pragma once

#include "core/fcpxml_style.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace vorlane {

// A style applied to the characters offset ..< offset + length of one
// subtitle item's text. Positions count characters (grapheme clusters). An
// absent attribute means the line's own style applies.
struct CharStyleSpan {
  using FontColor = FCPXMLGenerator::FontColor;

  // The style of one character while spans are rebuilt.
  struct Cell {
    std::optional<double> scale;
    std::optional<FontColor> color;
    std::optional<QString> font;
    std::optional<FontColor> stroke;
    std::optional<FontColor> glow;

    bool hasStyle() const { return scale || color || font || stroke || glow; }
    bool operator==(const Cell&) const = default;
  };

  // One attribute argument of `applying`: std::nullopt leaves the attribute
  // unchanged, an engaged but empty inner optional removes it, a value sets it.
  template <class T>
  using Change = std::optional<std::optional<T>>;

  int offset = 0;
  int length = 0;
  std::optional<double> sizeScale;
  std::optional<FontColor> color;
  std::optional<QString> fontName;
  std::optional<FontColor> strokeColor;
  std::optional<FontColor> glowColor;

  CharStyleSpan() = default;
  CharStyleSpan(int offset, int length, std::optional<double> sizeScale = std::nullopt,
                std::optional<FontColor> color = std::nullopt, std::optional<QString> fontName = std::nullopt,
                std::optional<FontColor> strokeColor = std::nullopt, std::optional<FontColor> glowColor = std::nullopt)
      : offset(offset),
        length(length),
        sizeScale(sizeScale),
        color(color),
        fontName(std::move(fontName)),
        strokeColor(strokeColor),
        glowColor(glowColor) {}

  // At least one of the five attributes is present.
  bool hasStyle() const { return sizeScale || color || fontName || strokeColor || glowColor; }
  Cell cell() const { return {sizeScale, color, fontName, strokeColor, glowColor}; }
  bool sameAttributes(const CharStyleSpan& other) const { return cell() == other.cell(); }

  bool operator==(const CharStyleSpan&) const = default;

  // Spans clipped to 0 ..< textLength; style-less and empty spans removed.
  static std::vector<CharStyleSpan> clamped(const std::vector<CharStyleSpan>& spans, int textLength);
  // Spans carried over a text edit from oldText to newText.
  static std::vector<CharStyleSpan> adjusting(const std::vector<CharStyleSpan>& spans, const QString& oldText,
                                              const QString& newText);
  // The spans inside from ..< to, re-based to from.
  static std::vector<CharStyleSpan> slice(const std::vector<CharStyleSpan>& spans, int from, int to);
  // The normalised spans after a style change of offset ..< offset + length.
  static std::vector<CharStyleSpan> applying(const std::vector<CharStyleSpan>& spans, int offset, int length,
                                             Change<double> sizeScale, Change<FontColor> color,
                                             Change<QString> fontName, Change<FontColor> strokeColor,
                                             Change<FontColor> glowColor, int textLength);
  // The first span covering the position, or none.
  static std::optional<CharStyleSpan> styleAt(const std::vector<CharStyleSpan>& spans, int offset);
  // For each character of display, the position of the stored character it shows, or none.
  static std::vector<std::optional<int>> displayMapping(const QString& original, const QString& display);
};

// JSON: "offset", "length" always; each attribute only when present.
void to_json(nlohmann::json& j, const CharStyleSpan& span);
void from_json(const nlohmann::json& j, CharStyleSpan& span);

}  // namespace vorlane
