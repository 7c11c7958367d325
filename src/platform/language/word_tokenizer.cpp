/*
 * Cuts a text into words by finding the most probable route through the dictionary words that
 * cover it. The Lattice constructor splits the text into characters, flags them and collects the
 * words that start at each; route() scores positions from right to left and then follows the
 * chosen links forward. segments() turns the pieces into tokens, and the tokenizing calls are thin
 * layers over it. Unknown letters and digits stay together as runs, other unknown characters stand
 * alone, and pieces without a letter, mark or number are dropped.
 */
#include "platform/language/word_tokenizer.h"

#include "platform/language/word_tokenizer_lattice.h"

#include "platform/language/task_words.h"
#include "platform/transform/characters.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <limits>

namespace vorlane {

namespace {

bool isContentScalar(char32_t c) {
  if (c >= 0x4E00 && c <= 0x9FFF) return true;
  // Setting bit 0x20 folds ASCII capitals onto small letters: A, 0x41, becomes 0x61.
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// The scalar at units[i] of a text of `size` units (a lone surrogate as itself).
inline char32_t scalarAt(const char16_t* units, int size, int i) {
  const char16_t u = units[i];
  if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
    return QChar::surrogateToUcs4(u, units[i + 1]);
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

// The flags of a character's first scalar, with one category lookup at most
// (none for ASCII and Han ideographs, nearly all of a text). Letters and
// digits of scripts written with spaces between words, which the dictionary
// does not cover, stay together as one run.
std::uint8_t firstScalarFlags(char32_t c) {
  if (c < 0x80) {
    if (c >= '0' && c <= '9') return kContent | kRun | kNumber;
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? kContent | kRun : 0;
  }
  if (c >= 0x4E00 && c <= 0x9FFF) return kContent;
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  std::uint8_t f = 0;
  if (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) {
    f |= kContent;
    UErrorCode status = U_ZERO_ERROR;
    // Ideographs outside the range tested above are content but form no run, so unknown ones stay
    // separate characters.
    if (uscript_getScript(static_cast<UChar32>(c), &status) != USCRIPT_HAN) f |= kRun;
  }
  if (mask & U_GC_N_MASK) f |= kNumber;
  return f;
}

}  // namespace

WordTokenizer::WordTokenizer() : dictionary_(WordDictionary::shared()) {}

WordTokenizer::WordTokenizer(std::shared_ptr<const WordDictionary> dictionary)
    : dictionary_(dictionary ? std::move(dictionary) : WordDictionary::empty()) {}

WordTokenizer WordTokenizer::withTaskWords() {
  WordTokenizer t;
  t.honoursTaskWords_ = true;
  return t;
}

// The thread's set is looked up on every call and not stored, so one tokenizer follows the scopes
// as they open and close. An empty set counts as none.
const TaskWords* WordTokenizer::taskWords() const {
  if (!honoursTaskWords_) return nullptr;
  const TaskWords* words = TaskWords::current();
  return words != nullptr && !words->isEmpty() ? words : nullptr;
}

// Prepares all that depends on the text alone, so that route() can be called for many ranges
// without reading the dictionary again.
WordTokenizer::Lattice::Lattice(const WordDictionary& dictionary, const QString& text, const TaskWords* taskWords)
    : dictionary_(dictionary), text_(text), bounds_(graphemeBoundaries(text)) {
  const int units = static_cast<int>(text.size());
  const auto* u16 = reinterpret_cast<const char16_t*>(text.constData());
  const int n = count();
  // Maps a UTF-16 offset to the character that starts there; -1 marks an offset inside a
  // character. The extra entry covers the end of the text.
  std::vector<int> charAt(static_cast<std::size_t>(units) + 1, -1);
  for (int k = 0; k <= n; ++k) charAt[bounds_[k]] = k;

  flags_.assign(static_cast<std::size_t>(n) + 1, 0);
  runEnd_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int k = 0; k < n; ++k) {
    const char32_t first = scalarAt(u16, units, bounds_[k]);
    std::uint8_t f = firstScalarFlags(first);
    // A character that opens with a symbol still counts as content if a later scalar is a letter,
    // mark or number, but it never joins a run.
    if (!(f & kContent)) {
      for (int u = bounds_[k] + (first > 0xFFFF ? 2 : 1); u < bounds_[k + 1]; ++u) {
        const char32_t c = scalarAt(u16, units, u);
        if (c > 0xFFFF) ++u;
        if (isContentScalar(c)) {
          f |= kContent;
          break;
        }
      }
    }
    flags_[k] = f;
  }
  // Goes from right to left so that the end of a run is known before its earlier characters ask
  // for it: all four characters of iOS7 get end 4, and the last three are flagged as inner.
  for (int k = n - 1; k >= 0; --k) {
    if (flags_[k] & kRun) {
      runEnd_[k] = (k + 1 < n && (flags_[k + 1] & kRun)) ? runEnd_[k + 1] : k + 1;
      if (k > 0 && (flags_[k - 1] & kRun)) flags_[k] |= kRunInner;
    }
  }

  // The task words of the text, by the character they start at: a word that
  // the user named outweighs every dictionary route through its characters,
  // as a user dictionary entry does.
  std::vector<std::vector<Match>> taskMatches;
  if (taskWords != nullptr) {
    std::uint8_t taskTag = 0;
    // Terms the dictionary does not tag take nz, or n if the dictionary lacks nz; with neither,
    // the tag stays 0.
    for (const char* name : {"nz", "n"}) {
      const auto& names = dictionary.tagNames();
      const auto it = std::find(names.begin(), names.end(), name);
      if (it != names.end()) {
        taskTag = static_cast<std::uint8_t>(it - names.begin());
        break;
      }
    }
    // The matches keep pointers to these slots, so the storage must not move. One slot at most is
    // added per term, which the reservation covers.
    taskSlots_.reserve(static_cast<std::size_t>(taskWords->terms().size()));
    for (const QString& term : taskWords->terms()) {
      const WordDictionary::Slot* slot = nullptr;
      // Searching on from at + 1 also finds overlapping occurrences: AA occurs in AAA at 0 and at
      // 1.
      for (qsizetype at = text.indexOf(term); at >= 0; at = text.indexOf(term, at + 1)) {
        const int i = charAt[static_cast<std::size_t>(at)];
        const int j = charAt[static_cast<std::size_t>(at + term.size())];
        if (i < 0 || j < 0) continue;  // would split a character
        if (slot == nullptr) {
          WordDictionary::Slot s;
          s.length = static_cast<std::uint16_t>(term.size());
          s.flags = WordDictionary::kWord;
          // Log-probability 0 stands for certainty. Dictionary words have 0 or less, so a term
          // adds no cost to a route.
          s.logProbability = 0;
          const std::string own = dictionary.tagOf(term);
          const auto& names = dictionary.tagNames();
          const auto known = own.empty() ? names.end() : std::find(names.begin(), names.end(), own);
          s.tag = known != names.end() ? static_cast<std::uint8_t>(known - names.begin()) : taskTag;
          taskSlots_.push_back(s);
          slot = &taskSlots_.back();
        }
        if (taskMatches.empty()) taskMatches.resize(static_cast<std::size_t>(n));
        taskMatches[static_cast<std::size_t>(i)].push_back({j, slot});
      }
    }
  }

  // Every dictionary word starting at each character, shortest first.
  const int maxLength = dictionary.maxWordLength();
  matchBegin_.reserve(static_cast<std::size_t>(n) + 1);
  matches_.reserve(static_cast<std::size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    matchBegin_.push_back(static_cast<int>(matches_.size()));
    const int from = bounds_[i];
    std::uint32_t h = WordDictionary::kHashSeed;
    // Extends the candidate by one unit per step and carries the hash along, so no prefix is
    // hashed twice.
    for (int u = from; u < units && u - from < maxLength; ++u) {
      h = WordDictionary::hashStep(h, u16[u]);
      const WordDictionary::Slot* slot = dictionary.find(h, u16 + from, u - from + 1);
      // Every proper prefix of a word has a slot, so a missing one means that no longer word can
      // follow.
      if (slot == nullptr) break;
      if (!slot->isWord()) continue;
      const int j = charAt[u + 1];
      if (j < 0) continue;  // would split a character
      matches_.push_back({j, slot});
    }
    if (!taskMatches.empty()) {
      for (const Match& m : taskMatches[static_cast<std::size_t>(i)]) {
        const auto begin = matches_.begin() + matchBegin_.back();
        // Keeps the matches of a character sorted by end, which solve() relies on to stop early.
        // This character's matches are the last in the list so far, so an insertion shifts no
        // earlier character's range.
        auto at = std::lower_bound(begin, matches_.end(), m.end, [](const Match& a, int end) { return a.end < end; });
        if (at != matches_.end() && at->end == m.end) {
          // Where a dictionary word covers the same characters, the task word's slot takes its
          // place.
          at->slot = m.slot;
        } else {
          matches_.insert(at, m);
        }
      }
    }
  }
  // Closing entry: the matches of character i lie between matchBegin_[i] and matchBegin_[i + 1],
  // for the last character too.
  matchBegin_.push_back(static_cast<int>(matches_.size()));

  score_.assign(static_cast<std::size_t>(n) + 1, 0);
  next_.assign(static_cast<std::size_t>(n) + 1, 0);
  chosen_.assign(static_cast<std::size_t>(n) + 1, nullptr);
}

// Finds the best step from i towards to and stores its score, end and slot. The reachable
// positions after i must already be solved for the same end.
void WordTokenizer::Lattice::solve(int i, int to, bool first) {
  // Skipped positions keep stale scores, which is harmless because no step may end inside a run.
  if (!first && (flags_[i] & kRunInner)) return;  // a run is entered at its start only
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  double best = kNone;
  int bestEnd = -1;
  const WordDictionary::Slot* bestSlot = nullptr;
  for (int m = matchBegin_[i]; m < matchBegin_[i + 1]; ++m) {
    const int j = matches_[m].end;
    // Matches are sorted by end, so all later ones reach beyond the range as well.
    if (j > to) break;
    if (j < to && (flags_[j] & kRunInner)) continue;  // would split a run
    const double s = matches_[m].slot->logProbability + score_[j];
    // On equal scores the longer word wins.
    if (s > best || (s == best && j > bestEnd)) {
      best = s;
      bestEnd = j;
      bestSlot = matches_[m].slot;
    }
  }
  const double unknown = dictionary_.unknownLogProbability();
  if (flags_[i] & kRun) {
    // A range that ends inside a run takes only the part of the run before its end.
    const int j = std::min(runEnd_[i], to);
    const double s = unknown + score_[j];
    // The run must score strictly better than the dictionary route. A word of frequency 1 has the
    // same log-probability as an unknown run, so a word covering the whole run wins that tie.
    if (bestEnd < 0 || s > best) {
      best = s;
      bestEnd = j;
      bestSlot = nullptr;
    }
  } else if (bestEnd < 0) {
    // A character outside runs is taken as unknown only when no dictionary word starting there
    // fits the range.
    best = unknown + score_[i + 1];
    bestEnd = i + 1;
  }
  score_[i] = best;
  next_[i] = bestEnd;
  chosen_[i] = bestSlot;
}

void WordTokenizer::Lattice::route(int from, int to, std::vector<Piece>& out) {
  out.clear();
  if (from >= to) return;
  // Best routes are computed right to left, so those to one end serve every
  // start before it.
  if (routeTo_ != to) {
    routeTo_ = to;
    routeLow_ = to;
    score_[to] = 0;
  }
  // Solves only what earlier calls left open: after route(5, 10), route(3, 10) adds positions 4
  // and 3.
  for (; routeLow_ - 1 > from; --routeLow_) solve(routeLow_ - 1, to, false);
  // The first character may sit inside a run of the text; alone it starts one.
  solve(from, to, true);
  // The result for a start inside a run holds for this call only, so that position is not counted
  // as solved.
  routeLow_ = (flags_[from] & kRunInner) ? from + 1 : from;

  for (int i = from; i < to;) {
    const int j = next_[i];
    bool content = false;
    bool digits = true;
    for (int k = i; k < j; ++k) {
      content = content || (flags_[k] & kContent);
      digits = digits && (flags_[k] & kNumber);
    }
    // Punctuation and whitespace have no content and yield no piece, which leaves gaps between the
    // pieces.
    if (content) {
      Piece p;
      p.start = i;
      p.end = j;
      p.slot = chosen_[i];
      if (p.slot != nullptr) {
        p.origin = Origin::dictionaryWord;
      } else {
        // A run is a digit run only if each of its characters starts with a number; 7a is a letter
        // run.
        p.origin = (flags_[i] & kRun) ? (digits ? Origin::digitRun : Origin::letterRun) : Origin::unknownCharacter;
      }
      out.push_back(p);
    }
    i = j;
  }
}

std::vector<WordTokenizer::Segment> WordTokenizer::segments(const QString& text, bool withTexts) const {
  std::vector<Segment> out;
  if (text.isEmpty()) return out;
  Lattice lattice(*dictionary_, text, taskWords());
  std::vector<Lattice::Piece> pieces;
  lattice.route(0, lattice.count(), pieces);
  out.reserve(pieces.size());
  for (const Lattice::Piece& p : pieces) {
    Segment s;
    s.token.start = p.start;
    s.token.length = p.end - p.start;
    // Characters and UTF-16 units drift apart after a surrogate pair: a character that follows one
    // such pair has start 1 but utf16Start 2.
    s.token.utf16Start = lattice.utf16(p.start);
    s.token.utf16Length = lattice.utf16(p.end) - lattice.utf16(p.start);
    if (withTexts) s.token.text = text.mid(s.token.utf16Start, s.token.utf16Length);
    s.origin = p.origin;
    s.tag = p.slot != nullptr ? p.slot->tag : 0;
    out.push_back(std::move(s));
  }
  return out;
}

namespace {

// The tokens of segments, moved out of them.
template <class Segments>
std::vector<WordTokenizer::Token> tokensOf(Segments segments) {
  std::vector<WordTokenizer::Token> out;
  out.reserve(segments.size());
  for (auto& segment : segments) out.push_back(std::move(segment.token));
  return out;
}

}  // namespace

std::vector<WordTokenizer::Token> WordTokenizer::tokenize(const QString& text) const { return tokensOf(segments(text)); }

std::vector<WordTokenizer::Token> WordTokenizer::tokenRanges(const QString& text) const {
  return tokensOf(segments(text, false));
}

std::optional<WordTokenizer::Token> WordTokenizer::tokenAt(const QString& text, int offset) const {
  if (offset < 0) return std::nullopt;
  std::vector<Token> tokens = tokenize(text);
  // Finds the first token that starts after offset, so the one before it is the only candidate.
  // With tokens over [0, 2) and [3, 4), offset 2 leads back to the first, whose end rules it out:
  // the offset lies in a gap.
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
  // Comparing the range with the whole text matters because dropped punctuation leaves no segment:
  // a word followed by a full stop gives one segment but is not a single word.
  return s.size() == 1 && s.front().token.utf16Start == 0 && s.front().token.utf16Length == text.size();
}

}  // namespace vorlane
