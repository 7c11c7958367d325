/*
 * Each word is split into timed characters, repeats are deleted from that list, and the survivors
 * are joined back into words. Single-character stutters are settled first in a pass of their own,
 * and its output feeds a loop that removes one restart per turn. Each turn marks deliberate
 * repeats as protected, then tries three detectors in a fixed order and applies the first hit to a
 * shared working copy. The detectors address content positions (letters and numbers only) while
 * deletions use unit indices, which also count marks and spaces. Deleting shifts both, so nothing
 * computed before a deletion may be reused after it.
 */
#include "repair/asr_restart_resolver.h"

#include "core/text_util.h"
#include "platform/language/word_tokenizer.h"
#include "platform/transform/characters.h"

#include <QHash>

#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

namespace vorlane {

namespace {

using Unit = ASRRestartResolver::Unit;

constexpr int kMinStutterUnits = 3;
constexpr double kBreakPause = 0.5;  // a pause this long separates two attempts
constexpr int kMinRestartUnits = 6;
constexpr int kMinContent = 8;
constexpr int kMaxContent = 600;
constexpr double kMinCJKShare = 0.65;
constexpr int kMaxPasses = 32;
constexpr int kMinSeparatedRepeat = 4;
constexpr int kMaxSeparatedRepeat = 40;
constexpr int kPhraseReach = 40;           // content positions between the two copies' starts
constexpr double kPhraseTimeReach = 9.0;   // seconds between the two copies' starts
constexpr int kImmediateRun = 3;           // a three-character copy counts only right after the first
constexpr int kMinRun = 4;
constexpr double kMinRunRatio = 0.55;
constexpr int kLongRun = 8;                // a run this long counts whatever the distance
constexpr int kLongestLookback = 6;
constexpr int kShortestLookback = 4;
constexpr double kLookbackTime = 3.0;
constexpr double kConjunctionGap = 0.16;
constexpr int kConjunctionSpread = 3;      // characters allowed between two copies of a conjunction
constexpr int kMinAdjacentContent = 10;
constexpr int kLongestAdjacentCopy = 8;
constexpr int kShortestAdjacentCopy = 4;
constexpr int kReplacementContext = 4;
constexpr int kContentAfterCopy = 2;       // a repeat at the very end may be an echo, not a restart


// Only the first scalar decides, so a letter followed by combining marks is classed by its base
// letter.
bool isLetterOrNumber(const QString& character) {
  if (character.isEmpty()) return false;
  const auto c = static_cast<UChar32>(firstScalar(character));
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || TextUtil::isNumericCharacter(character);
}

bool hasCJKScalar(const QString& character) {
  bool found = false;
  forEachScalar(character, [&](char32_t c) { found = found || TextUtil::isCJK(c); });
  return found;
}

bool isPunctuationCharacter(const QString& character) {
  return !character.isEmpty() && TextUtil::isPunctuationScalar(firstScalar(character));
}

// The tokenizer over the process-wide dictionary; immutable, so shared by all
// calls, and never destroyed, as the dictionary it holds.
const WordTokenizer& tokenizer() {
  // The function-local static is initialised exactly once even when several threads arrive
  // together, so callers need no lock to obtain it.
  static const WordTokenizer& instance = *new WordTokenizer();
  return instance;
}

// The length of the token that holds character `offset` (0 when none does).
int tokenLengthAt(const QString& text, int offset) {
  const std::optional<WordTokenizer::Token> token = tokenizer().tokenAt(text, offset);
  return token ? token->length : 0;
}

// The working copy of one call: the units with derived per-unit facts and
// the content list. Characters are compared through small integer keys.
class Sequence {
 public:
  // The loop reads units_, not the parameter, which has already been moved from. cells_ must stay
  // parallel to units_: cell u describes unit u.
  explicit Sequence(std::vector<Unit> units) : units_(std::move(units)) {
    cells_.reserve(units_.size());
    for (const Unit& unit : units_) cells_.push_back(cellFor(unit));
    rebuildContent();
  }

  const std::vector<Unit>& units() const { return units_; }
  int contentCount() const { return static_cast<int>(content_.size()); }
  // Translates a content position (j) into a unit index (u). The accessors taking j go through
  // here without a bounds check, so callers must keep 0 <= j < contentCount().
  int unitOf(int j) const { return content_[static_cast<std::size_t>(j)]; }
  int key(int j) const { return cells_[static_cast<std::size_t>(unitOf(j))].key; }
  double start(int j) const { return units_[static_cast<std::size_t>(unitOf(j))].start; }
  double end(int j) const { return units_[static_cast<std::size_t>(unitOf(j))].end; }
  const QString& character(int j) const { return units_[static_cast<std::size_t>(unitOf(j))].character; }
  int sourceWord(int j) const { return units_[static_cast<std::size_t>(unitOf(j))].sourceWord; }

  // Not content and not whitespace: a punctuation mark or symbol.
  bool isBreakUnit(int u) const { return cells_[static_cast<std::size_t>(u)].isBreak; }
  bool isClauseMark(int u) const { return cells_[static_cast<std::size_t>(u)].isClauseMark; }
  bool isPunctuation(int u) const { return cells_[static_cast<std::size_t>(u)].isPunctuation; }
  bool isContentUnit(int u) const { return units_[static_cast<std::size_t>(u)].isContent; }

  // A single scalar is its own key, so 我 (U+6211) gives 0x6211. Longer clusters are numbered from
  // 0x110000 in order of first sight, and since entries are never removed, the growing table size
  // yields a fresh key each time. This may insert, which is why a caller that needs keys for
  // outside text takes a non-const Sequence.
  int keyOf(const QString& character) {
    if (isSingleScalar(character)) return static_cast<int>(firstScalar(character));
    const auto it = interned_.constFind(character);
    if (it != interned_.constEnd()) return *it;
    const int key = kFirstInternedKey + static_cast<int>(interned_.size());
    interned_.insert(character, key);
    return key;
  }

  // A break separates position j - 1 from j: a mark between them or a pause.
  bool breakBefore(int j) const {
    // Needs j >= 1. Whitespace between the two positions is not a break by itself, but its
    // duration falls inside the measured gap and can make up the pause.
    for (int u = unitOf(j - 1) + 1; u < unitOf(j); ++u)
      if (isBreakUnit(u)) return true;
    return start(j) - end(j - 1) >= kBreakPause;
  }

  // Positions a up to but excluding b hold a mark or a pause.
  bool containsBreak(int a, int b) const {
    // Only marks and gaps between the first and last position inside the range count; a mark just
    // before a or just after b - 1 is ignored. To include the gap leading into a second copy, the
    // range must reach past that copy's first character.
    if (a >= b) return false;
    for (int u = unitOf(a); u <= unitOf(b - 1); ++u)
      if (isBreakUnit(u)) return true;
    for (int j = a + 1; j < b; ++j)
      if (start(j) - end(j - 1) >= kBreakPause) return true;
    return false;
  }

  // Both stretches must lie within the content list, as no bound is checked here.
  bool sameKeys(int a, int b, int length) const {
    for (int t = 0; t < length; ++t)
      if (key(a + t) != key(b + t)) return false;
    return true;
  }

  // The cell is recomputed because its key comes from the character. Times, source word and the
  // content flag stay, so the content list remains valid and the unit still joins its own word
  // later. The new character must therefore be content too.
  void replaceCharacter(int j, const QString& character) {
    const auto u = static_cast<std::size_t>(unitOf(j));
    units_[u].character = character;
    cells_[u] = cellFor(units_[u]);
  }

  // Takes a half-open range of unit indices. Both arrays are cut alike to stay parallel, and the
  // content list is rebuilt because it stores absolute unit indices that have now shifted.
  void erase(int from, int to) {
    units_.erase(units_.begin() + from, units_.begin() + to);
    cells_.erase(cells_.begin() + from, cells_.begin() + to);
    rebuildContent();
  }

 private:
  struct Cell {
    int key = 0;
    bool isBreak = false;
    bool isClauseMark = false;
    bool isPunctuation = false;
  };

  static constexpr int kFirstInternedKey = 0x110000;  // above every scalar

  static bool isSingleScalar(const QString& character) {
    return character.size() == 1 || (character.size() == 2 && character.at(0).isHighSurrogate());
  }

  Cell cellFor(const Unit& unit) {
    Cell cell;
    cell.key = keyOf(unit.character);
    cell.isBreak = !unit.isContent && !TextUtil::isWhitespaceCharacter(unit.character);
    // The empty check matters: QString::contains finds an empty string in any text, so an empty
    // character would otherwise pass for a clause mark.
    cell.isClauseMark = !unit.character.isEmpty() && ASRRestartResolver::clausePunctuation.contains(unit.character);
    cell.isPunctuation = isPunctuationCharacter(unit.character);
    return cell;
  }

  void rebuildContent() {
    content_.clear();
    for (std::size_t u = 0; u < units_.size(); ++u)
      if (units_[u].isContent) content_.push_back(static_cast<int>(u));
  }

  std::vector<Unit> units_;
  std::vector<Cell> cells_;
  std::vector<int> content_;
  QHash<QString, int> interned_;
};

// Half-open range of unit indices to delete.
struct Removal {
  int from = 0;
  int to = 0;
  int replacePosition = -1;  // content position whose character is replaced first
  QString replacement;
};

bool anyProtected(const std::vector<char>& isProtected, int from, int to) {
  // An empty vector means nothing is protected; otherwise it must hold one entry for each current
  // unit.
  if (isProtected.empty()) return false;
  for (int u = from; u < to; ++u)
    if (isProtected[static_cast<std::size_t>(u)] != 0) return true;
  return false;
}

// A phrase said twice with a break between the copies is meant (好好学习，好好学习).
std::vector<char> separatedRepeats(const Sequence& seq) {
  // For 好好学习，好好学习 there are 8 content positions. With e = 0 and length 4 the second copy starts at
  // position 4, the comma makes a break there, and the keys agree, so all 9 units including the
  // comma are protected. Breaks are worked out once up front because the nested loops ask for the
  // same positions repeatedly.
  const int w = seq.contentCount();
  std::vector<char> isProtected(seq.units().size(), 0);
  std::vector<char> breakBefore(static_cast<std::size_t>(w), 0);
  for (int j = 1; j < w; ++j) breakBefore[static_cast<std::size_t>(j)] = seq.breakBefore(j) ? 1 : 0;
  for (int e = 0; e + kMinContent <= w; ++e) {
    const int longest = std::min((w - e) / 2, kMaxSeparatedRepeat);
    for (int length = kMinSeparatedRepeat; length <= longest; ++length) {
      const int second = e + length;
      if (breakBefore[static_cast<std::size_t>(second)] == 0) continue;
      if (!seq.sameKeys(e, second, length)) continue;
      for (int u = seq.unitOf(e); u <= seq.unitOf(second + length - 1); ++u)
        isProtected[static_cast<std::size_t>(u)] = 1;
    }
  }
  return isProtected;
}

// 我们今天我们今天要讲: the speaker broke off and began again; the earlier
// attempt goes, the complete copy stays.
std::optional<Removal> phraseRestart(const Sequence& seq, const std::vector<char>& isProtected) {
  // In 我们今天我们今天要讲 the pair g = 0, n = 4 matches for 4 characters at distance 4, and 2 characters
  // follow the copy. Units 0 to 3 are removed, leaving 我们今天要讲. All pairs are scored before one is
  // chosen, so the result is the best restart and not merely the first.
  const int w = seq.contentCount();
  if (w < kMinContent) return std::nullopt;
  std::optional<Removal> best;
  double bestScore = 0;
  for (int g = 0; g + kMinRun <= w; ++g) {
    const int reach = std::min(g + kPhraseReach, w - 1);
    if (reach < g + kImmediateRun) continue;
    for (int n = g + kImmediateRun; n <= reach; ++n) {
      const double dt = seq.start(n) - seq.start(g);
      // Stopping here instead of skipping relies on start times that do not decrease along the
      // text.
      if (dt > kPhraseTimeReach) break;
      if (seq.key(g) != seq.key(n)) continue;
      // The run may continue past n into the second copy. In 他们说他们说他们说好的 the pair 0 and 3 matches
      // for 6 characters at distance 3, a ratio of 2. One copy goes now and the next pass removes
      // the other.
      int run = 0;
      while (n + run < w && seq.key(g + run) == seq.key(n + run)) ++run;
      const int distance = n - g;
      // Three matching characters are weak evidence, so they count only when the second copy
      // follows directly with no punctuation between. Any other match needs at least four.
      if (run == kImmediateRun && distance == kImmediateRun) {
        bool separated = false;
        for (int u = seq.unitOf(g + 2) + 1; u < seq.unitOf(n) && !separated; ++u)
          separated = seq.isContentUnit(u) || seq.isPunctuation(u);
        if (separated) continue;
      } else if (run < kMinRun) {
        continue;
      }
      // Whatever was said between the copies is deleted with the first one, so the match has to
      // make up enough of that stretch unless it is long in itself.
      const double ratio = static_cast<double>(run) / distance;
      if (ratio < kMinRunRatio && run < kLongRun) continue;
      // A run of one repeated character, such as 哈哈哈哈哈, is not a phrase begun again.
      bool oneCharacter = true;
      for (int t = 1; t < run && oneCharacter; ++t) oneCharacter = seq.key(g + t) == seq.key(g);
      if (oneCharacter) continue;
      if (w - (n + run) < kContentAfterCopy) continue;

      // An earlier, slightly different attempt right before the first copy goes too.
      int a = g;
      // Compares the f characters before the first copy with the start of the second, longest
      // first, allowing one difference. In 我门今天我们今天我们今天要讲 with g = 4 and n = 8, f = 4 finds only 门
      // against 们, so a moves back to 0. With g below 4 the loop does not run.
      for (int f = std::min(g, kLongestLookback); f >= kShortestLookback; --f) {
        if (n + f > w) continue;
        const int b = g - f;
        if (seq.start(g) - seq.start(b) > kLookbackTime) continue;
        bool crossesClause = false;
        for (int u = seq.unitOf(b); u < seq.unitOf(g) && !crossesClause; ++u) crossesClause = seq.isClauseMark(u);
        if (crossesClause) continue;
        int differences = 0;
        for (int t = 0; t < f; ++t) differences += seq.key(b + t) != seq.key(n + t) ? 1 : 0;
        if (differences > 1) continue;
        a = b;
        break;
      }

      // The range ends at n + 1 so that a mark or pause right before the second copy also vetoes
      // the removal: 我们今天，我们今天要讲 keeps both copies.
      if (seq.containsBreak(a, n + 1)) continue;
      const int from = seq.unitOf(a);
      const int to = seq.unitOf(n);
      if (from >= to || anyProtected(isProtected, from, to)) continue;
      // Length counts most, but closeness can outweigh it. A run of 4 at distance 4 and 1 s scores
      // 8 + 5 - 0.05 = 12.95, while a run of 5 at distance 9 and 2 s scores about 12.68. On a tie
      // the earlier candidate stays.
      const double score = 2.0 * run + 5.0 * ratio - 0.05 * dt;
      if (!best || score > bestScore) {
        best = Removal{from, to, -1, {}};
        bestScore = score;
      }
    }
  }
  return best;
}

// 因为因为 said in one breath.
std::optional<Removal> conjunctionRestart(Sequence& seq, const std::vector<char>& isProtected) {
  const int w = seq.contentCount();
  for (const QString& conjunction : ASRRestartResolver::restartConjunctions()) {
    std::vector<int> keys;
    // Going through the sequence's own keyOf makes these keys comparable with those of the text.
    for (const QString& character : graphemeClusters(conjunction)) keys.push_back(seq.keyOf(character));
    const int f = static_cast<int>(keys.size());
    // At least one content character must remain after both copies, so a doubled conjunction that
    // ends the text is left alone.
    if (f == 0 || w <= 2 * f) continue;
    const auto isConjunctionAt = [&](int j) {
      for (int t = 0; t < f; ++t)
        if (seq.key(j + t) != keys[static_cast<std::size_t>(t)]) return false;
      return true;
    };
    for (int n = 0; n <= w - 2 * f - 1; ++n) {
      if (!isConjunctionAt(n)) continue;
      // The second copy may start after up to three other characters. With f = 2, n = 0 and w =
      // 10, last is min(5, 8) = 5, so starts 2 to 5 are tried.
      int last = std::min(n + f + kConjunctionSpread, w - f);
      if (f == 1) last = std::min(last, n + 1);
      for (int u = n + f; u <= last; ++u) {
        if (!isConjunctionAt(u)) continue;
        const int e = u + f;
        bool marked = false;
        for (int unit = seq.unitOf(n); unit <= seq.unitOf(e - 1) && !marked; ++unit) marked = seq.isBreakUnit(unit);
        if (marked) continue;
        bool paused = false;
        // The limit is far tighter than the usual break pause and applies to every gap from the
        // first character of the first copy to the last of the second, including gaps inside a
        // copy.
        for (int j = n + 1; j < e && !paused; ++j) paused = seq.start(j) - seq.end(j - 1) > kConjunctionGap;
        if (paused) continue;
        if (anyProtected(isProtected, seq.unitOf(n), seq.unitOf(u))) continue;
        // The first hit is returned without scoring. The deletion runs up to the second copy, so
        // anything spoken between the two goes as well.
        return Removal{seq.unitOf(n), seq.unitOf(u), -1, {}};
      }
    }
  }
  return std::nullopt;
}

// Two nearly equal copies side by side, the first from another recognised
// word (我门今天我们今天要讲). When the copies differ in one character and
// only the first copy's character makes a word there, it is kept.
std::optional<Removal> adjacentRepeatRestart(const Sequence& seq, const std::vector<char>& isProtected) {
  // Longer copies are tried first. For 我门今天我们今天要讲, only r = 4 fits its 10 characters: k = 0 and b
  // = 4 agree on 今天 and differ at d = 1, so the first four units go.
  const int w = seq.contentCount();
  if (w < kMinAdjacentContent) return std::nullopt;
  for (int r = kLongestAdjacentCopy; r >= kShortestAdjacentCopy; --r) {
    if (w < 2 * r + 2) continue;
    for (int k = 0; k <= w - 2 * r - 2; ++k) {
      const int b = k + r;
      // The last two characters of the copies must agree. This rejects most pairs cheaply and
      // confines a difference to the earlier part of the copy.
      if (seq.key(k + r - 2) != seq.key(b + r - 2) || seq.key(k + r - 1) != seq.key(b + r - 1)) continue;
      int differences = 0;
      int d = -1;
      for (int t = 0; t < r && differences <= 1; ++t) {
        if (seq.key(k + t) != seq.key(b + t)) {
          ++differences;
          d = t;
        }
      }
      if (differences > 1) continue;
      // Copies built from one or two characters, such as 好的好的, are rhythmic repetition and too
      // weak as evidence.
      std::vector<int> distinct;
      for (int t = 0; t < r; ++t)
        if (std::find(distinct.begin(), distinct.end(), seq.key(k + t)) == distinct.end())
          distinct.push_back(seq.key(k + t));
      if (distinct.size() < 3) continue;
      if (seq.containsBreak(k, k + 2 * r)) continue;
      const int first = seq.unitOf(k);
      // The first copy must open the text, directly follow a mark, or come after a pause. Here a
      // space before it is no mark, so the pause has to decide.
      const bool startsPhrase = first == 0 || seq.isBreakUnit(first - 1) ||
                                (k > 0 && seq.start(k) - seq.end(k - 1) >= kBreakPause);
      if (!startsPhrase) continue;
      if (w - (k + 2 * r) < kContentAfterCopy) continue;
      // Compares the source words of the copies' first characters. If one recognised word supplies
      // both, the repeat is kept.
      if (seq.sourceWord(k) == seq.sourceWord(b)) continue;
      if (anyProtected(isProtected, first, seq.unitOf(b))) continue;

      Removal removal{first, seq.unitOf(b), -1, {}};
      if (differences == 1) {
        // The second copy and a little of what follows, as heard and with the
        // first copy's character in place.
        QString spoken;
        QString corrected;
        for (int j = b; j < std::min(w, k + 2 * r + kReplacementContext); ++j) {
          spoken += seq.character(j);
          corrected += j == b + d ? seq.character(k + d) : seq.character(j);
        }
        // Both strings begin at b, so offset d is the differing character in each. The swap is
        // made only if the first copy's character forms a longer token where the spoken one stands
        // alone; if both do, the second copy's character stays.
        if (tokenLengthAt(corrected, d) >= 2 && tokenLengthAt(spoken, d) < 2) {
          // This is a position before the deletion, so the replacement has to be applied first.
          removal.replacePosition = b + d;
          removal.replacement = seq.character(k + d);
        }
      }
      return removal;
    }
  }
  return std::nullopt;
}

}  // namespace

const QString ASRRestartResolver::clausePunctuation = QStringLiteral("。！？!?；;，,");

const QStringList& ASRRestartResolver::restartConjunctions() {
  static const QStringList list = {
      QStringLiteral("即便"), QStringLiteral("即使"), QStringLiteral("如果"), QStringLiteral("因为"),
      QStringLiteral("所以"), QStringLiteral("但是"), QStringLiteral("然而"), QStringLiteral("虽然"),
      QStringLiteral("尽管"), QStringLiteral("无论"), QStringLiteral("正如"), QStringLiteral("或许"),
      QStringLiteral("最终")};
  return list;
}

std::vector<Unit> ASRRestartResolver::makeUnits(const std::vector<TimedWord>& words) {
  std::vector<Unit> units;
  for (std::size_t b = 0; b < words.size(); ++b) {
    const TimedWord& word = words[b];
    const QStringList characters = graphemeClusters(word.text);
    if (characters.isEmpty()) continue;
    // A word 我们今天 from 1.0 to 1.8 s gives a step of 0.2, so 今 runs from 1.4 to 1.6. An end before
    // the start is clamped, giving zero-length units at the word's start. The division is sound
    // because empty words were skipped above.
    const double step = std::max(word.end - word.start, 0.0) / static_cast<double>(characters.size());
    for (int k = 0; k < characters.size(); ++k) {
      Unit unit;
      unit.character = characters[k];
      unit.start = word.start + k * step;
      unit.end = word.start + (k + 1) * step;
      unit.confidence = word.confidence;
      unit.isContent = isLetterOrNumber(unit.character);
      // The index into the input, counting skipped empty words too, so neighbouring words never
      // share a number.
      unit.sourceWord = static_cast<int>(b);
      unit.sourceOffset = k;
      units.push_back(std::move(unit));
    }
  }
  return units;
}

std::vector<TimedWord> ASRRestartResolver::makeWords(const std::vector<Unit>& units) {
  std::vector<TimedWord> words;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Unit& unit = units[i];
    // A word ABCD that lost B has offsets 0, 2, 3 left. The jump from 0 to 2 starts a new word,
    // giving A and CD, each with the times of its own characters.
    const bool continues = i > 0 && unit.sourceWord == units[i - 1].sourceWord &&
                           unit.sourceOffset == units[i - 1].sourceOffset + 1;
    if (continues) {
      words.back().text += unit.character;
      words.back().end = unit.end;
    } else {
      words.emplace_back(unit.character, unit.start, unit.end, unit.confidence);
    }
  }
  return words;
}

std::vector<TimedWord> ASRRestartResolver::resolve(const std::vector<TimedWord>& words) {
  // The second step splits the first step's output afresh, so its source word numbers refer to the
  // words after stutter removal, not to the caller's input.
  return resolvingRestarts(removingSingleCharacterStutters(words));
}

std::vector<TimedWord> ASRRestartResolver::removingSingleCharacterStutters(const std::vector<TimedWord>& words) {
  std::vector<Unit> units = makeUnits(words);
  if (static_cast<int>(units.size()) < kMinStutterUnits) return words;

  std::vector<int> content;
  QString contentText;
  for (std::size_t u = 0; u < units.size(); ++u) {
    if (!units[u].isContent) continue;
    content.push_back(static_cast<int>(u));
    contentText += units[u].character;
  }
  // Each content position gets the length of the token that covers it; a
  // doubled character inside a longer word (我我们 as 我 / 我们) is no stutter.
  std::vector<int> tokenLength(content.size(), 1);
  // Token offsets are used as content positions, clamped to the array. Positions that no token
  // covers keep the length 1 and count as single-character words.
  for (const WordTokenizer::Token& token : tokenizer().tokenize(contentText))
    for (int j = std::max(token.start, 0); j < std::min<int>(token.end(), static_cast<int>(content.size())); ++j)
      tokenLength[static_cast<std::size_t>(j)] = token.length;

  std::vector<char> drop(units.size(), 0);
  bool any = false;
  for (std::size_t p = 0; p + 1 < content.size(); ++p) {
    const Unit& first = units[static_cast<std::size_t>(content[p])];
    const Unit& second = units[static_cast<std::size_t>(content[p + 1])];
    // The two must be neighbouring units, so even a space between them prevents a removal.
    if (content[p + 1] != content[p] + 1) continue;
    if (first.character != second.character || !TextUtil::isCJKCharacter(first.character)) continue;
    if (tokenLength[p] != 1 || tokenLength[p + 1] != 1) continue;
    // Overlapping times give a negative gap and still count as close.
    if (!(second.start - first.end < kBreakPause)) continue;
    // Dropping the first of each pair also handles longer chains: in 他他他, with each a token of its
    // own, the first two are dropped and the last stays.
    drop[static_cast<std::size_t>(content[p])] = 1;
    any = true;
  }
  // Returning the input itself avoids a needless split and rejoin of words that did not change.
  if (!any) return words;

  std::vector<Unit> kept;
  kept.reserve(units.size());
  for (std::size_t u = 0; u < units.size(); ++u)
    if (drop[u] == 0) kept.push_back(std::move(units[u]));
  return makeWords(kept);
}

std::vector<TimedWord> ASRRestartResolver::resolvingRestarts(const std::vector<TimedWord>& words) {
  std::vector<Unit> units = makeUnits(words);
  if (static_cast<int>(units.size()) < kMinRestartUnits) return words;

  int contentCount = 0;
  int cjkCount = 0;
  for (const Unit& unit : units) {
    if (!unit.isContent) continue;
    ++contentCount;
    if (hasCJKScalar(unit.character)) ++cjkCount;
  }
  // The lower bound also keeps the division below from seeing zero, and the upper one limits the
  // cost of the nested searches. Of 8 content characters, 5 CJK give 0.625 and are refused, while
  // 6 give 0.75 and pass.
  if (contentCount < kMinContent || contentCount > kMaxContent) return words;
  if (static_cast<double>(cjkCount) / contentCount < kMinCJKShare) return words;

  Sequence seq(std::move(units));
  int changes = 0;
  while (changes < kMaxPasses) {
    // Recomputed on each pass because the flags are indexed by unit and every deletion shifts
    // those indices. Once deletions leave fewer than 8 content characters, no separated repeat can
    // fit and the empty vector stands for no protection.
    const std::vector<char> isProtected =
        seq.contentCount() >= kMinContent ? separatedRepeats(seq) : std::vector<char>();
    // The scored phrase search goes first; the other two run only when it finds nothing, so a
    // conjunction inside a longer restarted phrase is removed along with the phrase.
    std::optional<Removal> removal = phraseRestart(seq, isProtected);
    if (!removal) removal = conjunctionRestart(seq, isProtected);
    if (!removal) removal = adjacentRepeatRestart(seq, isProtected);
    if (!removal) break;
    // Must come before the erase, since the stored position is only valid while the first copy is
    // still in place.
    if (removal->replacePosition >= 0) seq.replaceCharacter(removal->replacePosition, removal->replacement);
    seq.erase(removal->from, removal->to);
    ++changes;
  }
  if (changes == 0) return words;
  return makeWords(seq.units());
}

}  // namespace vorlane
