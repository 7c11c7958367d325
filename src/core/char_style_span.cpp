#include "core/char_style_span.h"

#include "core/json_coding.h"
#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <cstdint>

namespace vorlane {

using nlohmann::json;
namespace jc = json_coding;

namespace {

CharStyleSpan withRange(const CharStyleSpan& span, int offset, int length) {
  CharStyleSpan out = span;
  out.offset = offset;
  out.length = length;
  return out;
}

CharStyleSpan fromCell(const CharStyleSpan::Cell& cell, int offset, int length) {
  return CharStyleSpan(offset, length, cell.scale, cell.color, cell.font, cell.stroke, cell.glow);
}

// A span's end without int overflow, limited to the int range.
std::int64_t spanEnd(const CharStyleSpan& span) {
  return static_cast<std::int64_t>(span.offset) + static_cast<std::int64_t>(span.length);
}

}  // namespace

std::vector<CharStyleSpan> CharStyleSpan::clamped(const std::vector<CharStyleSpan>& spans, int textLength) {
  const std::int64_t limit = std::max(0, textLength);
  std::vector<CharStyleSpan> out;
  out.reserve(spans.size());
  for (const CharStyleSpan& span : spans) {
    const std::int64_t start = std::clamp<std::int64_t>(span.offset, 0, limit);
    const std::int64_t end = std::min(spanEnd(span), limit);
    if (start < end && span.hasStyle())
      out.push_back(withRange(span, static_cast<int>(start), static_cast<int>(end - start)));
  }
  return out;
}

std::vector<CharStyleSpan> CharStyleSpan::slice(const std::vector<CharStyleSpan>& spans, int from, int to) {
  // A negative start would shift every span right of where it belongs.
  const std::int64_t a = std::max(0, from);
  const std::int64_t b = to;
  std::vector<CharStyleSpan> out;
  for (const CharStyleSpan& span : spans) {
    const std::int64_t s = std::max<std::int64_t>(a, span.offset);
    const std::int64_t e = std::min(spanEnd(span), b);
    if (s < e) out.push_back(withRange(span, static_cast<int>(s - a), static_cast<int>(e - s)));
  }
  return out;
}

std::optional<CharStyleSpan> CharStyleSpan::styleAt(const std::vector<CharStyleSpan>& spans, int offset) {
  for (const CharStyleSpan& span : spans) {
    if (span.offset <= offset && offset < spanEnd(span)) return span;
  }
  return std::nullopt;
}

std::vector<CharStyleSpan> CharStyleSpan::adjusting(const std::vector<CharStyleSpan>& spans, const QString& oldText,
                                                    const QString& newText) {
  if (spans.empty() || oldText == newText) return spans;

  const QStringList O = graphemeClusters(oldText);
  const int oldCount = static_cast<int>(O.size());
  int lead = 0;
  while (lead < oldCount && TextUtil::isWhitespaceCharacter(O.at(lead))) ++lead;

  if (TextUtil::strip(oldText) == newText) {
    std::vector<CharStyleSpan> shifted;
    shifted.reserve(spans.size());
    for (const CharStyleSpan& span : spans) {
      const std::int64_t offset = static_cast<std::int64_t>(span.offset) - lead;
      std::int64_t length = span.length;
      std::int64_t start = offset;
      if (start < 0) {
        length += start;
        start = 0;
      }
      if (length <= 0) continue;
      shifted.push_back(withRange(span, static_cast<int>(start), static_cast<int>(length)));
    }
    return clamped(shifted, characterCount(newText));
  }

  const QStringList N = graphemeClusters(newText);
  const int newCount = static_cast<int>(N.size());
  const int shorter = std::min(oldCount, newCount);
  const std::int64_t delta = newCount - oldCount;
  int p = 0;
  while (p < shorter && O.at(p) == N.at(p)) ++p;
  int s = 0;
  while (s < shorter - p && O.at(oldCount - 1 - s) == N.at(newCount - 1 - s)) ++s;
  const std::int64_t changeEnd = oldCount - s;  // the changed region of the old text is p ..< changeEnd

  std::vector<CharStyleSpan> pieces;
  for (const CharStyleSpan& span : spans) {
    const std::int64_t o = span.offset;
    const std::int64_t e = spanEnd(span);
    if (o < p) {
      const std::int64_t length = std::min<std::int64_t>(p, e) - o;
      if (length > 0) pieces.push_back(withRange(span, static_cast<int>(o), static_cast<int>(length)));
    }
    if (changeEnd < e) {
      const std::int64_t t = std::max(changeEnd, o);
      const std::int64_t length = e - t;
      if (length > 0) pieces.push_back(withRange(span, static_cast<int>(t + delta), static_cast<int>(length)));
    }
  }
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const CharStyleSpan& l, const CharStyleSpan& r) { return l.offset < r.offset; });
  std::vector<CharStyleSpan> merged;
  for (CharStyleSpan& piece : pieces) {
    if (!merged.empty()) {
      CharStyleSpan& last = merged.back();
      if (spanEnd(last) == piece.offset && last.sameAttributes(piece)) {
        last.length += piece.length;
        continue;
      }
    }
    merged.push_back(std::move(piece));
  }
  return clamped(merged, newCount);
}

std::vector<CharStyleSpan> CharStyleSpan::applying(const std::vector<CharStyleSpan>& spans, int offset, int length,
                                                   Change<double> sizeScale, Change<FontColor> color,
                                                   Change<QString> fontName, Change<FontColor> strokeColor,
                                                   Change<FontColor> glowColor, int textLength) {
  if (length <= 0) return spans;
  const int L = std::max(0, textLength);
  // A negative start is clipped to the text; it is never used as an index.
  const std::int64_t start = std::max(0, offset);
  const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(offset) + length, L);
  if (start >= end) return spans;

  std::vector<Cell> cells(static_cast<size_t>(L));
  for (const CharStyleSpan& span : clamped(spans, L)) {
    const Cell cell = span.cell();
    for (int i = span.offset; i < span.offset + span.length; ++i) cells[static_cast<size_t>(i)] = cell;
  }
  for (std::int64_t i = start; i < end; ++i) {
    Cell& cell = cells[static_cast<size_t>(i)];
    if (sizeScale) cell.scale = *sizeScale;
    if (color) cell.color = *color;
    if (fontName) cell.font = *fontName;
    if (strokeColor) cell.stroke = *strokeColor;
    if (glowColor) cell.glow = *glowColor;
  }

  std::vector<CharStyleSpan> out;
  int j = 0;
  while (j < L) {
    int m = j + 1;
    while (m < L && cells[static_cast<size_t>(m)] == cells[static_cast<size_t>(j)]) ++m;
    if (cells[static_cast<size_t>(j)].hasStyle()) out.push_back(fromCell(cells[static_cast<size_t>(j)], j, m - j));
    j = m;
  }
  return out;
}

std::vector<std::optional<int>> CharStyleSpan::displayMapping(const QString& original, const QString& display) {
  const QStringList O = graphemeClusters(original);
  const QStringList D = graphemeClusters(display);
  const int n = static_cast<int>(O.size());
  std::vector<std::optional<int>> out;
  out.reserve(static_cast<size_t>(D.size()));
  int i = 0;
  for (const QString& c : D) {
    if (i < n && O.at(i) == c) {
      out.emplace_back(i);
      ++i;
      continue;
    }
    if (c == u"\n") {
      // A space that became a line break.
      if (i < n && O.at(i) != u"\n" && TextUtil::isWhitespaceCharacter(O.at(i))) ++i;
      out.emplace_back(std::nullopt);
      continue;
    }
    int j = i;
    while (j < n && TextUtil::isWhitespaceCharacter(O.at(j)) && O.at(j) != c) ++j;
    if (j < n && O.at(j) == c) {
      out.emplace_back(j);
      i = j + 1;
      continue;
    }
    bool found = false;
    for (int k = 1; k <= 4; ++k) {
      if (i + k < n && O.at(i + k) == c) {
        out.emplace_back(i + k);
        i = i + k + 1;
        found = true;
        break;
      }
    }
    if (!found) out.emplace_back(std::nullopt);
  }
  return out;
}

void to_json(json& j, const CharStyleSpan& span) {
  j = json::object();
  j["offset"] = span.offset;
  j["length"] = span.length;
  if (span.sizeScale) j["sizeScale"] = jc::finite(*span.sizeScale, "sizeScale");
  if (span.color) j["color"] = jc::recordJSON(*span.color, "color");
  if (span.fontName) j["fontName"] = jc::toJSON(*span.fontName);
  if (span.strokeColor) j["strokeColor"] = jc::recordJSON(*span.strokeColor, "strokeColor");
  if (span.glowColor) j["glowColor"] = jc::recordJSON(*span.glowColor, "glowColor");
}

void from_json(const json& j, CharStyleSpan& span) {
  jc::requireObject(j);
  CharStyleSpan out;
  out.offset = jc::requireInt(j, "offset");
  out.length = jc::requireInt(j, "length");
  out.sizeScale = jc::optionalNumber(j, "sizeScale");
  out.color = jc::optionalRecord<CharStyleSpan::FontColor>(j, "color");
  out.fontName = jc::optionalString(j, "fontName");
  out.strokeColor = jc::optionalRecord<CharStyleSpan::FontColor>(j, "strokeColor");
  out.glowColor = jc::optionalRecord<CharStyleSpan::FontColor>(j, "glowColor");
  span = std::move(out);
}

}  // namespace vorlane
