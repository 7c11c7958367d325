#include "platform/transform/characters.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace vorlane {

namespace {

// Creating a break iterator loads rules and costs far more than using one, so
// each thread keeps its own (they are not thread-safe).
icu::BreakIterator* characterIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it.reset();
    return it;
  }();
  return iterator.get();
}

// Units whose grapheme break property is Other, Control or LF (never Extend,
// ZWJ, SpacingMark, Prepend, Hangul or regional indicator): Latin-1 and the
// spacing letters below the combining marks, general punctuation without the
// zero-width joiners, CJK punctuation without its tone marks, the unified
// ideographs and the full-width forms. CR is left out for CR LF. Between two
// such units there is always a character boundary.
constexpr bool standsAlone(char16_t u) {
  if (u < 0x0300) return u != u'\r';
  if (u >= 0x4E00 && u <= 0x9FFF) return true;
  if (u >= 0x3000 && u <= 0x303F) return u < 0x302A || u > 0x302F;
  if (u >= 0x2000 && u <= 0x206F) return u != 0x200C && u != 0x200D;
  return (u >= 0xFF01 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
}

// Text made only of such units has one character per unit, so the (much
// slower) break iterator can be skipped; most subtitle lines qualify.
}  // namespace

bool isOneUnitPerCharacter(const QString& text) {
  for (QChar c : text) {
    if (!standsAlone(c.unicode())) return false;
  }
  return true;
}

namespace {

template <class F>
void forEachBoundary(const QString& text, F&& onBoundary) {
  const int n = static_cast<int>(text.size());
  if (n == 0) return;
  if (isOneUnitPerCharacter(text)) {
    for (int i = 1; i <= n; ++i) onBoundary(i);
    return;
  }
  icu::BreakIterator* it = characterIterator();
  if (it == nullptr) {
    // Without ICU data fall back to scalars, which is still never worse than UTF-16 units.
    int i = 0;
    while (i < n) {
      i += (QChar::isHighSurrogate(text.at(i).unicode()) && i + 1 < n &&
            QChar::isLowSurrogate(text.at(i + 1).unicode()))
               ? 2
               : 1;
      onBoundary(i);
    }
    return;
  }
  // The break iterator reads only the stretches around other units: each
  // starts at a boundary (the text's start, or after a unit that stands
  // alone) and ends where two units that stand alone meet. The rules look
  // back no further than the stretch and ahead one unit, so its boundaries
  // are those of the whole text.
  const auto* u = reinterpret_cast<const char16_t*>(text.constData());
  int i = 0;
  while (i < n) {
    if (standsAlone(u[i]) && (i + 1 == n || standsAlone(u[i + 1]))) {
      onBoundary(++i);
      continue;
    }
    int end = i + 1;
    while (end < n && !(standsAlone(u[end - 1]) && standsAlone(u[end]))) ++end;
    // Read-only alias: no copy of the text.
    const icu::UnicodeString alias(false, u + i, end - i);
    it->setText(alias);
    it->first();
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) onBoundary(i + b);
    i = end;
  }
  // Drop the alias before the QString can go away.
  it->setText(icu::UnicodeString());
}

}  // namespace

QStringList graphemeClusters(const QString& text) {
  QStringList out;
  int previous = 0;
  forEachBoundary(text, [&](int b) {
    out.append(text.mid(previous, b - previous));
    previous = b;
  });
  return out;
}

int characterCount(const QString& text) {
  if (isOneUnitPerCharacter(text)) return static_cast<int>(text.size());
  int count = 0;
  forEachBoundary(text, [&](int) { ++count; });
  return count;
}

std::vector<int> graphemeBoundaries(const QString& text) {
  std::vector<int> out;
  out.reserve(static_cast<size_t>(text.size()) + 1);
  out.push_back(0);
  forEachBoundary(text, [&](int b) { out.push_back(b); });
  return out;
}

QString leadingCharacters(const QString& text, int n) {
  if (n <= 0) return {};
  int count = 0;
  int end = static_cast<int>(text.size());
  bool done = false;
  forEachBoundary(text, [&](int b) {
    if (done) return;
    if (++count == n) {
      end = b;
      done = true;
    }
  });
  return text.left(end);
}

bool isCharacterBoundary(const QString& text, int pos) {
  const int n = static_cast<int>(text.size());
  if (pos < 0 || pos > n) return false;
  if (pos == 0 || pos == n) return true;
  const char16_t before = text.at(pos - 1).unicode();
  const char16_t after = text.at(pos).unicode();
  if (before == u'\r') return after != u'\n';
  if (standsAlone(before) && standsAlone(after)) return true;
  icu::BreakIterator* it = characterIterator();
  if (it == nullptr) return !(QChar::isHighSurrogate(before) && QChar::isLowSurrogate(after));
  const icu::UnicodeString alias(false, reinterpret_cast<const char16_t*>(text.constData()), n);
  it->setText(alias);
  const bool boundary = it->isBoundary(pos);
  it->setText(icu::UnicodeString());
  return boundary;
}

bool joinsOnCharacterBoundary(const QString& left, const QString& right) {
  if (left.isEmpty() || right.isEmpty()) return true;
  const char16_t before = left.back().unicode();
  const char16_t after = right.front().unicode();
  if (before == u'\r') return after != u'\n';
  if (standsAlone(before) && standsAlone(after)) return true;
  return isCharacterBoundary(left + right, static_cast<int>(left.size()));
}

namespace characters_detail {

bool startsOnBoundary(const QString& text, const QString& prefix) {
  return text.startsWith(prefix) && isCharacterBoundary(text, static_cast<int>(prefix.size()));
}

bool endsOnBoundary(const QString& text, const QString& suffix) {
  return text.endsWith(suffix) && isCharacterBoundary(text, static_cast<int>(text.size() - suffix.size()));
}

}  // namespace characters_detail

std::vector<char32_t> unicodeScalars(const QString& text) {
  std::vector<char32_t> out;
  out.reserve(static_cast<size_t>(text.size()));
  forEachScalar(text, [&](char32_t s) { out.push_back(s); });
  return out;
}

uint32_t CharacterNumbering::number(QStringView character) {
  if (character.size() == 1) return character.front().unicode();
  auto it = longer_.constFind(character);
  if (it == longer_.cend()) it = longer_.insert(character, 0x10000u + uint32_t(longer_.size()));
  return it.value();
}

uint32_t CharacterNumbering::numberIgnoringCase(QStringView character) {
  if (character.size() == 1) {
    // A unit that is not a capital and has no simple lower case is its own
    // lower case, so most characters need no string. Capitals go the long
    // way: Qt's simple mapping leaves U+0130 as it is, though it lower-cases
    // to two units.
    const char16_t u = character.front().unicode();
    if (u < 0x80) return u >= 'A' && u <= 'Z' ? u + 32u : u;
    if (QChar::toLower(u) == u && !QChar::isUpper(u) && !QChar::isTitleCase(u)) return u;
  }
  QString lower = character.toString().toLower();
  if (lower.size() == 1) return lower.front().unicode();
  auto it = lowered_.constFind(lower);
  if (it == lowered_.cend()) it = lowered_.insert(std::move(lower), 0x10000u + uint32_t(lowered_.size()));
  return it.value();
}

std::size_t distinctWindowCount(const std::vector<uint32_t>& values, int window) {
  if (window < 1 || values.size() < std::size_t(window)) return 0;
  // An open-addressed table of window starts, each slot holding its window's
  // hash so that most probes compare no window.
  const uint32_t* data = values.data();
  const std::size_t windows = values.size() - std::size_t(window - 1);
  std::size_t capacity = 1;
  while (capacity < 2 * windows) capacity <<= 1;
  struct Slot {
    uint64_t hash;
    std::size_t start;  // + 1; 0 is an empty slot
  };
  std::vector<Slot> table(capacity, Slot{0, 0});
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < windows; ++i) {
    uint64_t h = 1469598103934665603ULL;
    for (int k = 0; k < window; ++k) h = (h ^ data[i + std::size_t(k)]) * 1099511628211ULL;
    h ^= h >> 29;
    for (std::size_t at = std::size_t(h) & (capacity - 1);; at = (at + 1) & (capacity - 1)) {
      Slot& slot = table[at];
      if (slot.start == 0) {
        slot = Slot{h, i + 1};
        ++distinct;
        break;
      }
      if (slot.hash == h && std::equal(data + i, data + i + window, data + slot.start - 1)) break;
    }
  }
  return distinct;
}

}  // namespace vorlane
