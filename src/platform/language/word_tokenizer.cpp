#include "platform/language/word_tokenizer.h"

#include "platform/transform/characters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <limits>

namespace vorlane {

namespace {

bool isContentScalar(char32_t c) {
  if (c >= 0x4E00 && c <= 0x9FFF) return true;
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isNumberScalar(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

// Letters and digits of scripts written with spaces between words, which
// the dictionary does not cover and which stay together as one token.
bool isRunScalar(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (c >= 0x4E00 && c <= 0x9FFF) return false;
  if (!isContentScalar(c)) return false;
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(c), &status) != USCRIPT_HAN;
}

char32_t scalarAt(const QString& text, int i) {
  const char16_t u = text.at(i).unicode();
  if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
    return QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
  }
  return u;
}

// Per-character facts the route search needs.
enum CharFlags : std::uint8_t {
  kContent = 1,    // has a letter, mark or number
  kRun = 2,        // belongs to a letter/digit run
  kRunInner = 4,   // belongs to a run and is not its first character
  kNumber = 8,     // first scalar is a number
};

}  // namespace

WordTokenizer::WordTokenizer() : dictionary_(WordDictionary::shared()) {}

WordTokenizer::WordTokenizer(std::shared_ptr<const WordDictionary> dictionary)
    : dictionary_(dictionary ? std::move(dictionary) : WordDictionary::empty()) {}

std::vector<WordTokenizer::Segment> WordTokenizer::segments(const QString& text) const {
  std::vector<Segment> out;
  const int units = static_cast<int>(text.size());
  if (units == 0) return out;

  const std::vector<int> bounds = graphemeBoundaries(text);
  const int n = static_cast<int>(bounds.size()) - 1;
  std::vector<int> charAt(static_cast<std::size_t>(units) + 1, -1);
  for (int k = 0; k <= n; ++k) charAt[bounds[k]] = k;

  std::vector<std::uint8_t> flags(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> runEnd(static_cast<std::size_t>(n) + 1, 0);
  for (int k = 0; k < n; ++k) {
    std::uint8_t f = 0;
    const char32_t first = scalarAt(text, bounds[k]);
    if (isRunScalar(first)) f |= kRun;
    if (isNumberScalar(first)) f |= kNumber;
    for (int u = bounds[k]; u < bounds[k + 1]; ++u) {
      const char32_t c = scalarAt(text, u);
      if (c > 0xFFFF) ++u;
      if (isContentScalar(c)) {
        f |= kContent;
        break;
      }
    }
    flags[k] = f;
  }
  for (int k = n - 1; k >= 0; --k) {
    if (flags[k] & kRun) {
      runEnd[k] = (k + 1 < n && (flags[k + 1] & kRun)) ? runEnd[k + 1] : k + 1;
      if (k > 0 && (flags[k - 1] & kRun)) flags[k] |= kRunInner;
    }
  }

  // Best route from each character to the end, computed right to left.
  const WordDictionary& dict = *dictionary_;
  const auto* u16 = reinterpret_cast<const char16_t*>(text.constData());
  const int maxLength = dict.maxWordLength();
  const double unknown = dict.unknownLogProbability();
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  std::vector<double> score(static_cast<std::size_t>(n) + 1, kNone);
  std::vector<int> next(static_cast<std::size_t>(n) + 1, 0);
  std::vector<const WordDictionary::Slot*> chosen(static_cast<std::size_t>(n) + 1, nullptr);
  score[n] = 0;
  for (int i = n - 1; i >= 0; --i) {
    if (flags[i] & kRunInner) continue;  // a run is entered at its start only
    double best = kNone;
    int bestEnd = -1;
    const WordDictionary::Slot* bestSlot = nullptr;
    const int from = bounds[i];
    std::uint32_t h = WordDictionary::kHashSeed;
    for (int u = from; u < units && u - from < maxLength; ++u) {
      h = WordDictionary::hashStep(h, u16[u]);
      const WordDictionary::Slot* slot = dict.find(h, u16 + from, u - from + 1);
      if (slot == nullptr) break;
      if (!slot->isWord()) continue;
      const int j = charAt[u + 1];
      if (j < 0 || (j < n && (flags[j] & kRunInner))) continue;  // would split a character or a run
      const double s = slot->logProbability + score[j];
      if (s > best || (s == best && j > bestEnd)) {
        best = s;
        bestEnd = j;
        bestSlot = slot;
      }
    }
    if (flags[i] & kRun) {
      const int j = runEnd[i];
      const double s = unknown + score[j];
      if (bestEnd < 0 || s > best) {
        best = s;
        bestEnd = j;
        bestSlot = nullptr;
      }
    } else if (bestEnd < 0) {
      best = unknown + score[i + 1];
      bestEnd = i + 1;
    }
    score[i] = best;
    next[i] = bestEnd;
    chosen[i] = bestSlot;
  }

  for (int i = 0; i < n;) {
    const int j = next[i];
    bool content = false;
    bool digits = true;
    for (int k = i; k < j; ++k) {
      content = content || (flags[k] & kContent);
      digits = digits && (flags[k] & kNumber);
    }
    if (content) {
      Segment s;
      s.token.start = i;
      s.token.length = j - i;
      s.token.utf16Start = bounds[i];
      s.token.utf16Length = bounds[j] - bounds[i];
      s.token.text = text.mid(bounds[i], bounds[j] - bounds[i]);
      if (chosen[i] != nullptr) {
        s.origin = Origin::dictionaryWord;
        s.tag = chosen[i]->tag;
      } else {
        s.origin = (flags[i] & kRun) ? (digits ? Origin::digitRun : Origin::letterRun) : Origin::unknownCharacter;
        s.tag = 0;
      }
      out.push_back(std::move(s));
    }
    i = j;
  }
  return out;
}

std::vector<WordTokenizer::Token> WordTokenizer::tokenize(const QString& text) const {
  std::vector<Token> out;
  std::vector<Segment> s = segments(text);
  out.reserve(s.size());
  for (Segment& segment : s) out.push_back(std::move(segment.token));
  return out;
}

std::optional<WordTokenizer::Token> WordTokenizer::tokenAt(const QString& text, int offset) const {
  if (offset < 0) return std::nullopt;
  std::vector<Token> tokens = tokenize(text);
  auto it = std::upper_bound(tokens.begin(), tokens.end(), offset,
                             [](int value, const Token& t) { return value < t.start; });
  if (it == tokens.begin()) return std::nullopt;
  --it;
  if (offset >= it->end()) return std::nullopt;
  return std::move(*it);
}

bool WordTokenizer::isSingleWord(const QString& text) const {
  if (text.isEmpty()) return false;
  const std::vector<Segment> s = segments(text);
  return s.size() == 1 && s.front().token.utf16Start == 0 && s.front().token.utf16Length == text.size();
}

}  // namespace vorlane
