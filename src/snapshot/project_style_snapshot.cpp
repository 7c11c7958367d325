/*
 * Carries a subtitle style between the generator's live form, a flat record and JSON. Saving runs
 * from the converting constructor to to_json(); loading runs from from_json() to makeStyle().
 * Decoding does not look at the length of a colour or at the two clamped ranges: makeStyle()
 * settles them, so a freshly decoded record can still hold a colour of three numbers. An optional
 * key that is absent stays empty in the record and meets its default only in makeStyle().
 */
#include "snapshot/project_style_snapshot.h"

#include "snapshot/snapshot_coding.h"

#include <algorithm>

namespace vorlane {

namespace jc = json_coding;
namespace sc = snapshot_coding;
using nlohmann::json;
using FontColor = FCPXMLGenerator::FontColor;

namespace {

// The positions are the stored format: fontColor() reads the same order back, so both must change
// together.
ProjectStyleSnapshot::Colour colour(const FontColor& c) { return {c.red, c.green, c.blue, c.alpha}; }

// A wrong length gives white instead of failing the load: [1, 0, 0] comes back white, not red. The
// size test must come first, because operator[] checks no bounds.
FontColor fontColor(const ProjectStyleSnapshot::Colour& c) {
  if (c.size() != 4) return FontColor::white;
  return FontColor(c[0], c[1], c[2], c[3]);
}

// Absent and malformed differ: without a value the caller's default is used, while a stored array
// of the wrong length becomes white through the other overload.
FontColor fontColor(const std::optional<ProjectStyleSnapshot::Colour>& c, const FontColor& absent) {
  return c ? fontColor(*c) : absent;
}

}  // namespace

// The optional flags, colours, stroke width and glow radius are filled even where they equal the
// defaults, so a style once saved keeps its look if those defaults change. Numbers are copied
// without clamping: a stroke width of 12 is stored as 12 and becomes 8 in makeStyle().
ProjectStyleSnapshot::ProjectStyleSnapshot(const FCPXMLGenerator::Style& s)
    : zhFont(s.zhFont),
      enFont(s.enFont),
      zhColor(colour(s.zhColor)),
      enColor(colour(s.enColor)),
      zhFillEnabled(s.zhFillEnabled),
      enFillEnabled(s.enFillEnabled),
      zhStrokeEnabled(s.zhStrokeEnabled),
      enStrokeEnabled(s.enStrokeEnabled),
      zhStrokeColor(colour(s.zhStrokeColor)),
      enStrokeColor(colour(s.enStrokeColor)),
      strokeWidth(s.strokeWidth),
      backgroundEnabled(s.backgroundEnabled),
      backgroundColor(colour(s.backgroundColor)),
      glowEnabled(s.glowEnabled),
      glowColor(colour(s.glowColor)),
      glowRadius(s.glowRadius),
      zhSize(s.zhSize),
      enSize(s.enSize),
      fontSpacing(s.fontSpacing),
      secondLanguageOnTop(s.secondLanguageOnTop),
      posX(s.posX),
      posY(s.posY),
      maxW(s.maxW) {}

FCPXMLGenerator::Style ProjectStyleSnapshot::makeStyle() const {
  // A default style holds the defaults of every key that may be absent.
  FCPXMLGenerator::Style s;
  // The Simplified Chinese face replaced the mainland-named one of earlier versions.
  s.zhFont = zhFont == u"SourceHanSerifCN-Heavy" ? QStringLiteral("SourceHanSerifSC-Heavy") : zhFont;
  s.enFont = enFont;
  // The two text colours are required keys, so they take the overload without a default.
  s.zhColor = fontColor(zhColor);
  s.enColor = fontColor(enColor);
  // Each value_or() reads the default still held by the same field of s, so s must be a fresh
  // style up to here.
  s.zhFillEnabled = zhFillEnabled.value_or(s.zhFillEnabled);
  s.enFillEnabled = enFillEnabled.value_or(s.enFillEnabled);
  s.zhStrokeEnabled = zhStrokeEnabled.value_or(s.zhStrokeEnabled);
  s.enStrokeEnabled = enStrokeEnabled.value_or(s.enStrokeEnabled);
  s.zhStrokeColor = fontColor(zhStrokeColor, s.zhStrokeColor);
  s.enStrokeColor = fontColor(enStrokeColor, s.enStrokeColor);
  // Clamped only when present, so the default is taken as it is: 0 becomes 1, 5 stays 5 and 12
  // becomes 8.
  if (strokeWidth) s.strokeWidth = std::clamp(*strokeWidth, 1, 8);
  s.backgroundEnabled = backgroundEnabled.value_or(s.backgroundEnabled);
  s.backgroundColor = fontColor(backgroundColor, s.backgroundColor);
  s.glowEnabled = glowEnabled.value_or(s.glowEnabled);
  s.glowColor = fontColor(glowColor, s.glowColor);
  // Same rule with its own range: 1 becomes 2 and 50 becomes 20.
  if (glowRadius) s.glowRadius = std::clamp(*glowRadius, 2, 20);
  s.zhSize = zhSize;
  s.enSize = enSize;
  s.fontSpacing = fontSpacing;
  s.secondLanguageOnTop = secondLanguageOnTop;
  // Copied even when empty: a position or width the record lacks stays unset in the style, with no
  // default put in its place.
  s.posX = posX;
  s.posY = posY;
  s.maxW = maxW;
  return s;
}

void to_json(json& j, const ProjectStyleSnapshot& s) {
  j = json::object();
  j["zhFont"] = jc::toJSON(s.zhFont);
  j["enFont"] = jc::toJSON(s.enFont);
  j["zhColor"] = sc::numbersJSON(s.zhColor, "zhColor");
  j["enColor"] = sc::numbersJSON(s.enColor, "enColor");
  // An empty optional leaves its key out instead of writing null, so a record read back has the
  // same fields empty.
  auto flag = [&](const char* key, const std::optional<bool>& v) {
    if (v) j[key] = *v;
  };
  auto whole = [&](const char* key, const std::optional<int>& v) {
    if (v) j[key] = *v;
  };
  auto colourKey = [&](const char* key, const std::optional<ProjectStyleSnapshot::Colour>& v) {
    // The key goes along so that a component that cannot be written is named by its place, such as
    // glowColor[3].
    if (v) j[key] = sc::numbersJSON(*v, key);
  };
  flag("zhFillEnabled", s.zhFillEnabled);
  flag("enFillEnabled", s.enFillEnabled);
  flag("zhStrokeEnabled", s.zhStrokeEnabled);
  flag("enStrokeEnabled", s.enStrokeEnabled);
  colourKey("zhStrokeColor", s.zhStrokeColor);
  colourKey("enStrokeColor", s.enStrokeColor);
  whole("strokeWidth", s.strokeWidth);
  flag("backgroundEnabled", s.backgroundEnabled);
  colourKey("backgroundColor", s.backgroundColor);
  flag("glowEnabled", s.glowEnabled);
  colourKey("glowColor", s.glowColor);
  whole("glowRadius", s.glowRadius);
  j["zhSize"] = s.zhSize;
  j["enSize"] = s.enSize;
  j["fontSpacing"] = s.fontSpacing;
  j["secondLanguageOnTop"] = s.secondLanguageOnTop;
  whole("posX", s.posX);
  whole("posY", s.posY);
  whole("maxW", s.maxW);
}

void from_json(const json& j, ProjectStyleSnapshot& s) {
  jc::requireObject(j);
  // Decoded into a separate record and moved at the end, so a key that throws halfway leaves s as
  // it was.
  ProjectStyleSnapshot out;
  out.zhFont = jc::requireString(j, "zhFont");
  out.enFont = jc::requireString(j, "enFont");
  out.zhColor = sc::requireArray(j, "zhColor", sc::numberArray);
  out.enColor = sc::requireArray(j, "enColor", sc::numberArray);
  out.zhFillEnabled = jc::optionalBool(j, "zhFillEnabled");
  out.enFillEnabled = jc::optionalBool(j, "enFillEnabled");
  out.zhStrokeEnabled = jc::optionalBool(j, "zhStrokeEnabled");
  out.enStrokeEnabled = jc::optionalBool(j, "enStrokeEnabled");
  // A missing or null key gives none, and later the default; an empty array is a present value,
  // which makeStyle() turns into white.
  out.zhStrokeColor = sc::optionalArray(j, "zhStrokeColor", sc::numberArray);
  out.enStrokeColor = sc::optionalArray(j, "enStrokeColor", sc::numberArray);
  out.strokeWidth = jc::optionalInt(j, "strokeWidth");
  out.backgroundEnabled = jc::optionalBool(j, "backgroundEnabled");
  out.backgroundColor = sc::optionalArray(j, "backgroundColor", sc::numberArray);
  out.glowEnabled = jc::optionalBool(j, "glowEnabled");
  out.glowColor = sc::optionalArray(j, "glowColor", sc::numberArray);
  out.glowRadius = jc::optionalInt(j, "glowRadius");
  // The sizes and the spacing have no fallback in makeStyle(), so a record without them is
  // refused.
  out.zhSize = jc::requireInt(j, "zhSize");
  out.enSize = jc::requireInt(j, "enSize");
  out.fontSpacing = jc::requireInt(j, "fontSpacing");
  out.secondLanguageOnTop = jc::requireBool(j, "secondLanguageOnTop");
  out.posX = jc::optionalInt(j, "posX");
  out.posY = jc::optionalInt(j, "posY");
  out.maxW = jc::optionalInt(j, "maxW");
  s = std::move(out);
}

}  // namespace vorlane
