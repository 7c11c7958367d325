/*
 * Computes the preview hash of a subtitle line and converts the line to and from JSON. previewKey
 * feeds the fields one by one into a PreviewHasher, so the order of the add calls is part of the
 * key. Optional values and lists go in behind a presence word or a count, which keeps neighbouring
 * fields from running into each other. The JSON writer leaves out fields that hold their default,
 * and the reader puts the same defaults back, so the two must change together.
 */
#include "core/subtitle_item.h"

#include "core/json_coding.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstring>

namespace vorlane {

using nlohmann::json;
namespace jc = json_coding;

namespace {

// A small streaming hash, seeded once per process: the key is only ever
// compared within one run, and the seed keeps anyone from storing it.
class PreviewHasher {
 public:
  PreviewHasher() : state_(seed()) {}

  // The state is mixed after every value, so order matters. Without the added constant, a zero fed
  // into a zero state would leave it at zero.
  void add(std::uint64_t v) { state_ = mix(state_ ^ (v + 0x9E3779B97F4A7C15ull)); }

  void add(double d) {
    if (d == 0) d = 0;  // -0 and +0 hash alike
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    add(bits);
  }

  // The length goes first, so "ab" then "c" differs from "a" then "bc". Four UTF-16 units fill one
  // word and the tail word is added even when empty: five units give the length, one full word and
  // a tail holding one unit.
  void add(const QString& s) {
    const auto* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    add(static_cast<std::uint64_t>(n));
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
      add(static_cast<std::uint64_t>(p[i]) | static_cast<std::uint64_t>(p[i + 1]) << 16 |
          static_cast<std::uint64_t>(p[i + 2]) << 32 | static_cast<std::uint64_t>(p[i + 3]) << 48);
    }
    std::uint64_t tail = 0;
    for (int shift = 0; i < n; ++i, shift += 16) tail |= static_cast<std::uint64_t>(p[i]) << shift;
    add(tail);
  }

  void add(const std::optional<double>& v) {
    add(std::uint64_t{v ? 1u : 0u});
    if (v) add(*v);
  }

  void add(const std::optional<QString>& v) {
    add(std::uint64_t{v ? 1u : 0u});
    if (v) add(*v);
  }

  // Red, green and blue only: alpha does not change the preview key.
  void addRGB(const std::optional<FCPXMLGenerator::FontColor>& c) {
    add(c ? std::optional<double>(c->red) : std::nullopt);
    add(c ? std::optional<double>(c->green) : std::nullopt);
    add(c ? std::optional<double>(c->blue) : std::nullopt);
  }

  void addColor(const FCPXMLGenerator::FontColor& c) {
    add(c.red);
    add(c.green);
    add(c.blue);
    add(c.alpha);
  }

  std::uint64_t value() const { return mix(state_); }

 private:
  // Each step can be undone (a xor-shift, or a multiplication by an odd number modulo 2^64), so
  // two different states never become equal here.
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Drawn once, on first use. Every hasher must start from this same value, or equal lines would
  // get different keys within one run.
  static std::uint64_t seed() {
    static const std::uint64_t s = QRandomGenerator::system()->generate64();
    return s;
  }

  std::uint64_t state_;
};

bool isFinite(const FCPXMLGenerator::FontColor& c) {
  return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
}

// The style's fields in a fixed order, which gives equal bytes for equal
// styles without building its JSON. A style the JSON writer would refuse
// (a non-finite colour) counts as absent.
void addStyle(PreviewHasher& h, const std::optional<FCPXMLGenerator::Style>& style) {
  if (!style || !isFinite(style->zhColor) || !isFinite(style->enColor) || !isFinite(style->zhStrokeColor) ||
      !isFinite(style->enStrokeColor) || !isFinite(style->backgroundColor) || !isFinite(style->glowColor)) {
    h.add(std::uint64_t{0});
    return;
  }
  // A style field that is not added below can change without changing the key.
  const FCPXMLGenerator::Style& s = *style;
  h.add(std::uint64_t{1});
  h.add(s.zhFont);
  h.add(s.enFont);
  h.addColor(s.zhColor);
  h.addColor(s.enColor);
  // Seven flags share one word, one bit each: with only zhFillEnabled and glowEnabled set the word
  // is 1 + 32 = 33. A new flag needs a free bit, from 7 up.
  h.add(std::uint64_t{s.zhFillEnabled} | std::uint64_t{s.enFillEnabled} << 1 | std::uint64_t{s.zhStrokeEnabled} << 2 |
        std::uint64_t{s.enStrokeEnabled} << 3 | std::uint64_t{s.backgroundEnabled} << 4 |
        std::uint64_t{s.glowEnabled} << 5 | std::uint64_t{s.secondLanguageOnTop} << 6);
  h.addColor(s.zhStrokeColor);
  h.addColor(s.enStrokeColor);
  h.add(static_cast<std::uint64_t>(s.strokeWidth));
  h.addColor(s.backgroundColor);
  h.addColor(s.glowColor);
  h.add(static_cast<std::uint64_t>(s.glowRadius));
  h.add(static_cast<std::uint64_t>(s.zhSize));
  h.add(static_cast<std::uint64_t>(s.enSize));
  h.add(static_cast<std::uint64_t>(s.fontSpacing));
  // An unset position adds 0 alone, while a position set to 0 adds 1 and then 0, so the two stay
  // apart.
  for (const std::optional<int>& v : {s.posX, s.posY, s.maxW}) {
    h.add(std::uint64_t{v ? 1u : 0u});
    if (v) h.add(static_cast<std::uint64_t>(*v));
  }
}

}  // namespace

std::uint64_t SubtitleItem::previewKey() const {
  PreviewHasher h;
  h.add(text);
  h.add(start);
  h.add(end);
  h.add(static_cast<std::uint64_t>(track));
  addStyle(h, styleOverride);
  // The count marks where the spans begin and how many follow.
  h.add(static_cast<std::uint64_t>(charStyles.size()));
  for (const CharStyleSpan& span : charStyles) {
    h.add(static_cast<std::uint64_t>(span.offset));
    h.add(static_cast<std::uint64_t>(span.length));
    h.add(span.sizeScale);
    h.addRGB(span.color);
    h.add(span.fontName);
    h.addRGB(span.strokeColor);
    h.addRGB(span.glowColor);
  }
  return h.value();
}

void to_json(json& j, const SubtitleItem& item) {
  j = json::object();
  j["text"] = jc::toJSON(item.text);
  j["start"] = jc::finite(item.start, "start");
  j["end"] = jc::finite(item.end, "end");
  if (item.styleOverride) j["styleOverride"] = jc::recordJSON(*item.styleOverride, "styleOverride");
  if (item.isOverlay) j["isOverlay"] = true;
  // The 2 here has to match the fallback in from_json, or a line on the default lane would come
  // back on another one.
  if (item.track != 2) j["track"] = item.track;
  if (!item.charStyles.empty()) {
    json spans = json::array();
    // The index becomes part of the name handed on with each record, such as charStyles[3].
    for (size_t i = 0; i < item.charStyles.size(); ++i)
      spans.push_back(jc::recordJSON(item.charStyles[i], ("charStyles[" + std::to_string(i) + "]").c_str()));
    j["charStyles"] = std::move(spans);
  }
}

void from_json(const json& j, SubtitleItem& item) {
  jc::requireObject(j);
  // Everything is read into a local first: when a required field throws, the caller's item keeps
  // its old value.
  SubtitleItem out;
  out.text = jc::requireString(j, "text");
  out.start = jc::requireNumber(j, "start");
  out.end = jc::requireNumber(j, "end");
  out.styleOverride = jc::optionalRecord<FCPXMLGenerator::Style>(j, "styleOverride");
  out.isOverlay = jc::optionalBool(j, "isOverlay").value_or(false);
  out.track = jc::optionalInt(j, "track").value_or(2);
  out.charStyles = jc::optionalRecordArray<CharStyleSpan>(j, "charStyles");
  item = std::move(out);
}

}  // namespace vorlane
