/*
 * Keeps character styles on the right characters while a text is clipped, cut, edited, restyled or
 * stored as JSON. Clipping and text edits turn spans into 64-bit pieces, which are narrowed back
 * to int only once they lie inside the text. A restyle that touches the text clips the spans
 * first, then rebuilds the list from stretches of uniform style, so its output is sorted and free
 * of overlaps. Positions count grapheme clusters, so they must not be used as QString indices.
 */
#include "core/char_style_span.h"

#include "core/json_coding.h"
#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <cstdint>
#include <set>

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

// Arguments are matched by position; stroke and glow share a type, so swapping them would still
// compile.
CharStyleSpan fromCell(const CharStyleSpan::Cell& cell, int offset, int length) {
  return CharStyleSpan(offset, length, cell.scale, cell.color, cell.font, cell.stroke, cell.glow);
}

// A span's end without int overflow.
std::int64_t spanEnd(const CharStyleSpan& span) {
  return static_cast<std::int64_t>(span.offset) + static_cast<std::int64_t>(span.length);
}

// A part of a span while spans are carried across an edit. Stored spans may
// reach far past any text (decoding accepts any int offset and length), so
// positions stay 64-bit until they are clipped to the text.
struct Piece {
  // Borrowed from the caller's vector, which must outlive the piece. Only the attributes are taken
  // from it; the offset and length below replace its own.
  const CharStyleSpan* span;
  std::int64_t offset;
  std::int64_t length;
};

// The pieces clipped to 0 ..< limit, style-less ones removed, as spans.
std::vector<CharStyleSpan> clampedPieces(const std::vector<Piece>& pieces, int textLength) {
  // A negative text length counts as empty, which also keeps the bounds of std::clamp in order.
  const std::int64_t limit = std::max(0, textLength);
  std::vector<CharStyleSpan> out;
  out.reserve(pieces.size());
  for (const Piece& piece : pieces) {
    // With limit 5, a piece at 3 of length 10 becomes 3 ..< 5, while one at 8 gives start 5 and
    // end 5 and is dropped. A negative length fails start < end too.
    const std::int64_t start = std::clamp<std::int64_t>(piece.offset, 0, limit);
    const std::int64_t end = std::min(piece.offset + piece.length, limit);
    if (start < end && piece.span->hasStyle())
      out.push_back(withRange(*piece.span, static_cast<int>(start), static_cast<int>(end - start)));
  }
  return out;
}

}  // namespace

std::vector<CharStyleSpan> CharStyleSpan::clamped(const std::vector<CharStyleSpan>& spans, int textLength) {
  std::vector<Piece> pieces;
  pieces.reserve(spans.size());
  for (const CharStyleSpan& span : spans) pieces.push_back({&span, span.offset, span.length});
  return clampedPieces(pieces, textLength);
}

// Style-less spans are kept here, unlike in clamped, and with no text length given, `to` is taken
// as it is.
std::vector<CharStyleSpan> CharStyleSpan::slice(const std::vector<CharStyleSpan>& spans, int from, int to) {
  // A negative start would shift every span right of where it belongs.
  const std::int64_t a = std::max(0, from);
  const std::int64_t b = to;
  std::vector<CharStyleSpan> out;
  for (const CharStyleSpan& span : spans) {
    // For 3 ..< 8, a span covering 1 ..< 5 overlaps in 3 ..< 5 and comes out with offset 0 and
    // length 2.
    const std::int64_t s = std::max<std::int64_t>(a, span.offset);
    const std::int64_t e = std::min(spanEnd(span), b);
    if (s < e) out.push_back(withRange(span, static_cast<int>(s - a), static_cast<int>(e - s)));
  }
  return out;
}

// Where spans overlap, the earliest in the list answers, whereas applying lets the latest decide.
std::optional<CharStyleSpan> CharStyleSpan::styleAt(const std::vector<CharStyleSpan>& spans, int offset) {
  for (const CharStyleSpan& span : spans) {
    if (span.offset <= offset && offset < spanEnd(span)) return span;
  }
  return std::nullopt;
}

std::vector<CharStyleSpan> CharStyleSpan::adjusting(const std::vector<CharStyleSpan>& spans, const QString& oldText,
                                                    const QString& newText) {
  // An unchanged text returns the spans as they are, without clipping.
  if (spans.empty() || oldText == newText) return spans;

  const QStringList O = graphemeClusters(oldText);
  const int oldCount = static_cast<int>(O.size());
  int lead = 0;
  while (lead < oldCount && TextUtil::isWhitespaceCharacter(O.at(lead))) ++lead;

  std::vector<Piece> pieces;
  pieces.reserve(spans.size() * 2);
  // Trimming needs its own path: from " ab " to "ab" the comparison below finds no common start or
  // end and would drop every style. Here each span just moves left by the leading whitespace
  // removed.
  if (TextUtil::strip(oldText) == newText) {
    for (const CharStyleSpan& span : spans) {
      std::int64_t start = static_cast<std::int64_t>(span.offset) - lead;
      std::int64_t length = span.length;
      // The span began in the removed whitespace and loses that part: with lead 2, offset 1 and
      // length 4 become offset 0 and length 3.
      if (start < 0) {
        length += start;
        start = 0;
      }
      if (length > 0) pieces.push_back({&span, start, length});
    }
    return clampedPieces(pieces, characterCount(newText));
  }

  const QStringList N = graphemeClusters(newText);
  const int newCount = static_cast<int>(N.size());
  const int shorter = std::min(oldCount, newCount);
  const std::int64_t delta = newCount - oldCount;
  int p = 0;
  while (p < shorter && O.at(p) == N.at(p)) ++p;
  // The common end may not reach into the common start. From "aa" to "aaa", p is 2, so s must stay
  // 0; otherwise the repeated letters would be counted twice and changeEnd would fall before p.
  int s = 0;
  while (s < shorter - p && O.at(oldCount - 1 - s) == N.at(newCount - 1 - s)) ++s;
  const std::int64_t changeEnd = oldCount - s;  // the changed region of the old text is p ..< changeEnd

  // Each span keeps what lies before the change and, shifted by delta, what lies after it; new
  // characters get no style. From "abcdef" to "abXef", p is 2, changeEnd 4 and delta -1, so a span
  // over 1 ..< 6 becomes 1 ..< 2 and 3 ..< 5.
  for (const CharStyleSpan& span : spans) {
    const std::int64_t o = span.offset;
    const std::int64_t e = spanEnd(span);
    if (o < p) {
      const std::int64_t length = std::min<std::int64_t>(p, e) - o;
      if (length > 0) pieces.push_back({&span, o, length});
    }
    if (changeEnd < e) {
      const std::int64_t t = std::max(changeEnd, o);
      const std::int64_t length = e - t;
      if (length > 0) pieces.push_back({&span, t + delta, length});
    }
  }
  // Merging looks only at neighbours, so pieces must be in text order. The stable sort keeps spans
  // with equal starts in their list order, which settles overlaps in applying.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& l, const Piece& r) { return l.offset < r.offset; });
  std::vector<Piece> merged;
  for (const Piece& piece : pieces) {
    if (!merged.empty()) {
      Piece& last = merged.back();
      // Rejoins the two halves of a span after a deletion inside it. Touching spans of equal style
      // are joined as well.
      if (last.offset + last.length == piece.offset && last.span->sameAttributes(*piece.span)) {
        last.length += piece.length;  // at most two int ranges: no overflow in 64 bits
        continue;
      }
    }
    merged.push_back(piece);
  }
  return clampedPieces(merged, newCount);
}

std::vector<CharStyleSpan> CharStyleSpan::applying(const std::vector<CharStyleSpan>& spans, int offset, int length,
                                                   Change<double> sizeScale, Change<FontColor> color,
                                                   Change<QString> fontName, Change<FontColor> strokeColor,
                                                   Change<FontColor> glowColor, int textLength) {
  if (length <= 0) return spans;
  const int L = std::max(0, textLength);
  // A negative start is clipped to the text; it is never used as an index.
  const int start = std::max(0, offset);
  // Counted from the raw offset, not from start, so the part before the text is cut off: offset -2
  // and length 5 change 0 ..< 3.
  const int end = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(offset) + length, L));
  if (start >= end) return spans;

  // The characters fall into stretches between the places where some span or
  // the changed range starts or ends; every character of a stretch has the
  // same style. Working on stretches, not characters, keeps the cost to the
  // number of spans whatever the lengths say.
  const std::vector<CharStyleSpan> inside = clamped(spans, L);
  // With L 10, a coloured span over 2 ..< 6 and a size change over 4 ..< 8, the cuts are 0, 2, 4,
  // 6, 8 and 10. The result is 2 ..< 4 with colour, 4 ..< 6 with both and 6 ..< 8 with size.
  std::vector<int> cuts{0, L, start, end};
  for (const CharStyleSpan& span : inside) {
    cuts.push_back(span.offset);
    cuts.push_back(span.offset + span.length);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  // Where spans overlap the later one wins for all attributes: the covering
  // span with the highest index decides each stretch.
  std::vector<std::pair<int, int>> events;  // (position, +index+1 opens / -(index+1) closes)
  events.reserve(inside.size() * 2);
  for (size_t k = 0; k < inside.size(); ++k) {
    events.emplace_back(inside[k].offset, static_cast<int>(k) + 1);
    events.emplace_back(inside[k].offset + inside[k].length, -(static_cast<int>(k) + 1));
  }
  std::sort(events.begin(), events.end());
  std::set<int> covering;
  size_t next = 0;

  std::vector<CharStyleSpan> out;
  Cell previous;
  bool previousStyled = false;
  for (size_t c = 0; c + 1 < cuts.size(); ++c) {
    const int from = cuts[c];
    const int to = cuts[c + 1];
    // Every event position is also a cut, so after this loop the set holds exactly the spans that
    // cover the whole stretch.
    for (; next < events.size() && events[next].first <= from; ++next) {
      if (events[next].second > 0)
        covering.insert(events[next].second - 1);
      else
        covering.erase(-events[next].second - 1);
    }
    // The set is ordered, so its last element is the highest index. Attributes which that span
    // leaves unset are not filled in from the spans below it.
    Cell cell = covering.empty() ? Cell{} : inside[static_cast<size_t>(*covering.rbegin())].cell();
    // Both start and end are cuts, so a stretch lies wholly inside or wholly outside the changed
    // range.
    if (from >= start && to <= end) {
      // These tests look at the outer optional only; an empty inner one is copied and so removes
      // the attribute.
      if (sizeScale) cell.scale = *sizeScale;
      if (color) cell.color = *color;
      if (fontName) cell.font = *fontName;
      if (strokeColor) cell.stroke = *strokeColor;
      if (glowColor) cell.glow = *glowColor;
    }
    // A style-less stretch ends the run before it.
    if (!cell.hasStyle()) {
      previousStyled = false;
      continue;
    }
    // previousStyled is false after any gap, so the last span ends exactly at from and can simply
    // be lengthened.
    if (previousStyled && cell == previous) {
      out.back().length += to - from;
    } else {
      out.push_back(fromCell(cell, from, to - from));
    }
    previous = cell;
    previousStyled = true;
  }
  return out;
}

// Walks both texts once, with i as the next stored position not yet used. It only moves forward,
// so the mapped positions rise strictly, and each display character gets one entry.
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
    // Passes over stored whitespace that the display left out; i moves only if the character is
    // then found.
    int j = i;
    while (j < n && TextUtil::isWhitespaceCharacter(O.at(j)) && O.at(j) != c) ++j;
    if (j < n && O.at(j) == c) {
      out.emplace_back(j);
      i = j + 1;
      continue;
    }
    bool found = false;
    // Tolerates a few dropped characters: for stored "a,b" shown as "ab", b is found one place
    // ahead and maps to 2. The short reach keeps an added character from matching far ahead and
    // skipping the text between.
    for (int k = 1; k <= 4; ++k) {
      if (i + k < n && O.at(i + k) == c) {
        out.emplace_back(i + k);
        i = i + k + 1;
        found = true;
        break;
      }
    }
    // i stays put for an added character, so "ab" shown as "a-b" maps to 0, none, 1.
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
  // Filled separately, so span keeps its old value if a read throws.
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
