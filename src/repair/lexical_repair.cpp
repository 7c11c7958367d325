/*
 * Decides which characters of a proposed rewording may replace those of a recognised line, and
 * writes them back without disturbing punctuation. Both routes reduce the texts to alphanumeric
 * characters and apply the same three tests: not quoted, not protected, same sound.
 * soundPreservingSubstitutions aligns texts of any lengths by edit distance and accepts short
 * substituted blocks. repair compares texts of equal length position by position and also wants a
 * dictionary word as evidence. Accepted characters return to their places through the offsets kept
 * in AlphanumericView. The dictionary answers sit in one process-wide cache, the only changing
 * state.
 */
#include "repair/lexical_repair.h"

#include "core/text_util.h"
#include "platform/language/latin_transliterator.h"
#include "platform/language/word_tokenizer.h"
#include "platform/transform/characters.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorlane::LexicalRepair {

namespace {

constexpr int kWordCacheLimit = 16384;
// Above this product of alphanumeric lengths the quadratic alignment is refused.
constexpr long long kMaximumAlignmentCells = 400000;
// A longer block is skipped whole, not shortened to this size.
constexpr int kMaximumBlock = 3;

// Sound alone cannot protect these: 没 and 美 are both read mei, yet swapping them reverses or
// destroys the meaning.
const QString& negationCharacters() {
  static const QString characters = QStringLiteral("不没无别未非否勿莫");
  return characters;
}

// Needed because numerals can sound alike: 四 (si) and 十 (shi) share the final i and would pass
// isSameSoundCharacter.
const QString& numeralCharacters() {
  static const QString characters = QStringLiteral("零〇一二两三四五六七八九十百千万亿");
  return characters;
}


// Only the first scalar decides, so combining marks after a base letter do not matter. Ideographs
// count through the Alphabetic property, digits and other number signs through their numeric type.
bool isAlphanumericCharacter(const QString& character) {
  if (character.isEmpty()) return false;
  const UChar32 s = static_cast<UChar32>(firstScalar(character));
  return u_hasBinaryProperty(s, UCHAR_ALPHABETIC) || u_getIntPropertyValue(s, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The alphanumeric characters of a text with their character offsets.
struct AlphanumericView {
  QStringList characters;  // all characters of the text
  QStringList alphanumeric;
  std::vector<int> offsets;
};

AlphanumericView alphanumericView(const QString& text) {
  AlphanumericView view;
  view.characters = graphemeClusters(text);
  for (int k = 0; k < view.characters.size(); ++k) {
    if (!isAlphanumericCharacter(view.characters[k])) continue;
    view.alphanumeric.append(view.characters[k]);
    // For 公圆,好 the alphanumeric characters are 公圆好 and the offsets 0, 1, 3, so index 2 leads back
    // past the comma.
    view.offsets.push_back(k);
  }
  return view;
}

QString joined(const QStringList& characters, int from, int to) {
  QString out;
  for (int k = from; k < to; ++k) out += characters[k];
  return out;
}

// The letters of the toneless reading of a single CJK ideograph; empty for
// anything else.
QString tonelessCharacterPinyin(const QString& character) {
  if (character.isEmpty()) return {};
  bool ideograph = true;
  forEachScalar(character, [&](char32_t s) { ideograph = ideograph && TextUtil::isCJK(s); });
  // Without a reading isSameSoundCharacter refuses the pair, so Latin letters and digits are never
  // exchanged on grounds of sound.
  if (!ideograph) return {};
  return LatinTransliterator::tonelessPinyin(character).toLower();
}

// Two-letter initials first, so that zh is not read as z.
QString pinyinInitial(const QString& syllable) {
  static const std::array<QString, 23> initials = {
      QStringLiteral("zh"), QStringLiteral("ch"), QStringLiteral("sh"), QStringLiteral("b"), QStringLiteral("p"),
      QStringLiteral("m"),  QStringLiteral("f"),  QStringLiteral("d"),  QStringLiteral("t"), QStringLiteral("n"),
      QStringLiteral("l"),  QStringLiteral("g"),  QStringLiteral("k"),  QStringLiteral("h"), QStringLiteral("j"),
      QStringLiteral("q"),  QStringLiteral("x"),  QStringLiteral("r"),  QStringLiteral("z"), QStringLiteral("c"),
      QStringLiteral("s"),  QStringLiteral("y"),  QStringLiteral("w"),
  };
  for (const QString& initial : initials)
    if (syllable.startsWith(initial)) return initial;
  // A syllable that begins with a vowel, such as an, has no initial; the caller then takes all of
  // it as the final.
  return {};
}

// The index is the alphanumeric index in the text being repaired, the same counting that
// quotedAlphanumericIndices uses.
bool substitutionAllowed(const QString& from, const QString& to, int index, const QSet<int>& quoted) {
  return !quoted.contains(index) && !isProtectedRepairCharacter(from) && !isProtectedRepairCharacter(to) &&
         isSameSoundCharacter(from, to);
}

// One step of the alignment of A to B, in reading order.
enum class Step : std::uint8_t { match, substitution, deletion, insertion };

std::vector<Step> levenshteinSteps(const QStringList& a, const QStringList& b) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  const int width = m + 1;
  // A row-major table: cost[i * width + j] is the least number of edits that turns the first i
  // characters of a into the first j of b. The first row holds pure insertions, the first column
  // pure deletions.
  std::vector<int> cost(static_cast<size_t>(n + 1) * width);
  for (int j = 0; j <= m; ++j) cost[j] = j;
  for (int i = 1; i <= n; ++i) {
    cost[i * width] = i;
    for (int j = 1; j <= m; ++j) {
      const int diagonal = cost[(i - 1) * width + j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      cost[i * width + j] = std::min({diagonal, cost[(i - 1) * width + j] + 1, cost[i * width + j - 1] + 1});
    }
  }
  std::vector<Step> steps;
  int i = n;
  int j = m;
  // Walks back from the full texts to the start. The diagonal is tried first, so on a tie a
  // changed character shows up as a substitution and not as a deletion with an insertion. For 公圆
  // and 公园 the final cost 1 comes from the diagonal 0 plus 1, then 公 matches.
  while (i > 0 || j > 0) {
    const int here = cost[i * width + j];
    if (i > 0 && j > 0) {
      const bool same = a[i - 1] == b[j - 1];
      if (here == cost[(i - 1) * width + j - 1] + (same ? 0 : 1)) {
        steps.push_back(same ? Step::match : Step::substitution);
        --i;
        --j;
        continue;
      }
    }
    if (i > 0 && here == cost[(i - 1) * width + j] + 1) {
      steps.push_back(Step::deletion);
      --i;
    } else {
      steps.push_back(Step::insertion);
      --j;
    }
  }
  std::reverse(steps.begin(), steps.end());
  return steps;
}

// A run of consecutive non-match steps: the index ranges of A and B it covers.
struct Block {
  int aStart = 0;
  int aLength = 0;
  int bStart = 0;
  int bLength = 0;
};

// Match, substitution, insertion, match gives one block with aStart 1, aLength 1, bStart 1,
// bLength 2. Each match closes the open block.
std::vector<Block> differingBlocks(const std::vector<Step>& steps) {
  std::vector<Block> blocks;
  int i = 0;
  int j = 0;
  bool open = false;
  for (Step step : steps) {
    if (step == Step::match) {
      open = false;
      ++i;
      ++j;
      continue;
    }
    if (!open) {
      blocks.push_back(Block{i, 0, j, 0});
      open = true;
    }
    Block& block = blocks.back();
    if (step != Step::insertion) {
      ++block.aLength;
      ++i;
    }
    if (step != Step::deletion) {
      ++block.bLength;
      ++j;
    }
  }
  return blocks;
}

// Here to is the last index included, while joined takes one past the end.
bool isWordOf(const QStringList& characters, int from, int to) {
  return isDictionaryWord(joined(characters, from, to + 1));
}

// The current text already reads as a word around the run.
bool hasWordAroundRun(const QStringList& a, int from, int to) {
  const int last = static_cast<int>(a.size()) - 1;
  for (int s = std::max(from - 3, 0); s <= from; ++s) {
    for (int e = to; e <= std::min(to + 3, last); ++e) {
      const int length = e - s + 1;
      if (length >= 2 && length <= 4 && isWordOf(a, s, e)) return true;
    }
  }
  return false;
}

// The shortest window around the run in which the candidate reads as a
// dictionary word and the current text does not.
std::optional<Span> wordWindowSpan(const QStringList& a, const QStringList& b, int from, int to) {
  // A reading that already makes sense outranks the candidate, so one known word over the run ends
  // the search.
  if (hasWordAroundRun(a, from, to)) return std::nullopt;
  const int last = static_cast<int>(a.size()) - 1;
  std::optional<Span> best;
  int bestLength = 0;
  for (int s = std::max(from - 2, 0); s <= from; ++s) {
    for (int e = to; e <= std::min(to + 2, last); ++e) {
      const int length = e - s + 1;
      // Only a strictly shorter window replaces the best one, so among equal lengths the leftmost
      // start wins.
      if (length < 2 || length > 4 || (best && length >= bestLength)) continue;
      if (!isWordOf(b, s, e) || isWordOf(a, s, e)) continue;
      // The window's end is inclusive and the range's is not. For 去公圆玩 and 去公园玩 the run is index
      // 2; if 公园 is the shortest word found, the range is 1 to 3, with 公圆 as old and 公园 as new.
      best = Span{Span::Range{s, e + 1}, joined(a, s, e + 1), joined(b, s, e + 1)};
      bestLength = length;
    }
  }
  return best;
}

}  // namespace

CountLimitedCache<QString, bool>& wordCache() {
  static CountLimitedCache<QString, bool> cache(kWordCacheLimit);
  return cache;
}

bool isDictionaryWord(const QString& text) {
  return wordCache().valueOr(text, [](const QString& word) {
    static const WordTokenizer tokenizer;
    return tokenizer.isSingleWord(word);
  });
}

QStringList alphanumericCharacters(const QString& text) { return alphanumericView(text).alphanumeric; }

// Entry k belongs to entry k of alphanumericCharacters for the same text.
std::vector<int> alphanumericOffsets(const QString& text) { return alphanumericView(text).offsets; }

// One depth counter serves all kinds of marks, so they are not matched by type, and an opening
// mark without a partner quotes everything up to the end. For 看《三体》 the result is 1 and 2.
QSet<int> quotedAlphanumericIndices(const QString& text) {
  static const QStringList opening = {QStringLiteral("《"), QStringLiteral("“"), QStringLiteral("「"),
                                      QStringLiteral("『")};
  static const QStringList closing = {QStringLiteral("》"), QStringLiteral("”"), QStringLiteral("」"),
                                      QStringLiteral("』")};
  QSet<int> quoted;
  int depth = 0;
  bool asciiQuoteOpen = false;
  int index = 0;
  for (const QString& ch : graphemeClusters(text)) {
    // The ASCII quote looks the same at both ends, so a flag remembers which one comes next.
    if (ch == QStringLiteral("\"")) {
      depth += asciiQuoteOpen ? -1 : 1;
      asciiQuoteOpen = !asciiQuoteOpen;
    } else if (opening.contains(ch)) {
      ++depth;
    } else if (closing.contains(ch)) {
      // At depth zero a stray closing mark has no effect, so the next opening mark still counts.
      depth = std::max(depth - 1, 0);
    } else if (isAlphanumericCharacter(ch)) {
      if (depth > 0) quoted.insert(index);
      // Only alphanumeric characters advance the index, which keeps it in step with
      // alphanumericCharacters.
      ++index;
    }
  }
  return quoted;
}

bool isProtectedRepairCharacter(const QString& character) {
  // QString::contains accepts an empty string, so without this test an empty character would count
  // as protected.
  if (character.isEmpty()) return false;
  return negationCharacters().contains(character) || TextUtil::isNumericCharacter(character) ||
         numeralCharacters().contains(character);
}

bool isSameSoundCharacter(const QString& a, const QString& b) {
  const QString first = tonelessCharacterPinyin(a);
  const QString second = tonelessCharacterPinyin(b);
  if (first.isEmpty() || second.isEmpty()) return false;
  if (first == second) return true;
  const QString firstInitial = pinyinInitial(first);
  const QString secondInitial = pinyinInitial(second);
  const QString firstFinal = first.mid(firstInitial.size());
  const QString secondFinal = second.mid(secondInitial.size());
  // An equal final is enough whatever the initials are: zhang and zang split into zh and z, both
  // followed by ang.
  if (firstFinal == secondFinal) return true;
  // Past this point a shared initial is required. The syllables an and ang have none, so they are
  // refused although both begin with a.
  if (firstInitial.isEmpty() || firstInitial != secondInitial) return false;
  if (firstFinal.isEmpty() && secondFinal.isEmpty()) return true;
  // Only the first letter of the finals is compared: xin and xing pass with i, ban and beng fail
  // with a against e.
  return !firstFinal.isEmpty() && !secondFinal.isEmpty() && firstFinal[0] == secondFinal[0];
}

bool isSoundPreservingRevision(const QString& original, const QString& revised) {
  const QStringList a = alphanumericCharacters(original);
  const QStringList b = alphanumericCharacters(revised);
  // Equal alphanumeric characters mean a difference in punctuation or spacing at most, which is
  // not counted as a revision.
  if (a.size() != b.size() || a == b) return false;
  const QSet<int> quoted = quotedAlphanumericIndices(original);
  int changes = 0;
  for (int i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++changes;
    if (!substitutionAllowed(a[i], b[i], i, quoted)) return false;
  }
  // At most half may change: four characters allow two changes, three allow one.
  return a.size() >= 2 * changes;
}

std::optional<QString> soundPreservingSubstitutions(const QString& original, const QString& revised) {
  AlphanumericView view = alphanumericView(original);
  const QStringList& a = view.alphanumeric;
  const QStringList b = alphanumericCharacters(revised);
  if (a.isEmpty() || b.isEmpty() || a == b) return std::nullopt;
  // Checked before the alignment table is allocated. Lengths of 800 and 500 just pass, 800 and 501
  // do not.
  if (static_cast<long long>(a.size()) * static_cast<long long>(b.size()) > kMaximumAlignmentCells)
    return std::nullopt;
  const QSet<int> quoted = quotedAlphanumericIndices(original);

  int substitutions = 0;
  // With 我去公圆玩了 and 我去公园玩 there are two blocks: 圆 against 园, which is taken, and the deletion of
  // 了, which is ignored. The result is 我去公园玩了.
  for (const Block& block : differingBlocks(levenshteinSteps(a, b))) {
    // Unequal lengths reveal an insertion or deletion. A block of equal lengths holds
    // substitutions only, since deleting and inserting would cost more than substituting in place.
    // A rejected block does not stop the others.
    if (block.aLength != block.bLength || block.aLength < 1 || block.aLength > kMaximumBlock) continue;
    // A block is taken whole or not at all; one unacceptable character rejects its neighbours too.
    bool acceptable = true;
    for (int k = 0; k < block.aLength && acceptable; ++k) {
      const int i = block.aStart + k;
      const QString& to = b[block.bStart + k];
      acceptable = a[i] == to || substitutionAllowed(a[i], to, i, quoted);
    }
    if (!acceptable) continue;
    for (int k = 0; k < block.aLength; ++k) {
      const int i = block.aStart + k;
      const QString& to = b[block.bStart + k];
      if (a[i] == to) continue;
      // Written at the character's place in the full text, so punctuation and spaces around it
      // stay.
      view.characters[view.offsets[i]] = to;
      ++substitutions;
    }
  }
  // The limit applies to the sum over all blocks, and exceeding it discards the whole result: of
  // five characters two may change, three give none.
  if (substitutions == 0 || 2 * substitutions > a.size()) return std::nullopt;
  return view.characters.join(QString());
}

std::vector<Span> repairableSpans(const QString& current, const QString& candidate) {
  std::vector<Span> spans;
  const QStringList a = alphanumericCharacters(current);
  const QStringList b = alphanumericCharacters(candidate);
  // Positions are compared one to one, which only means something when both texts have equally
  // many alphanumeric characters.
  if (a.size() != b.size() || a == b || a.isEmpty()) return spans;
  const QSet<int> quoted = quotedAlphanumericIndices(current);
  const int n = static_cast<int>(a.size());

  int j = 0;
  while (j < n) {
    if (a[j] == b[j]) {
      ++j;
      continue;
    }
    const int from = j;
    while (j < n && a[j] != b[j]) ++j;
    const int to = j - 1;
    // j already stands behind the run, so continue moves on to the next difference and a longer
    // run is left as it is.
    if (to - from + 1 > 2) continue;
    bool examined = true;
    for (int k = from; k <= to && examined; ++k) examined = !quoted.contains(k);
    for (int k = from; k <= to && examined; ++k) examined = isSameSoundCharacter(a[k], b[k]);
    for (int k = from; k <= to && examined; ++k)
      examined = !isProtectedRepairCharacter(a[k]) && !isProtectedRepairCharacter(b[k]);
    if (!examined) continue;
    if (std::optional<Span> span = wordWindowSpan(a, b, from, to)) spans.push_back(std::move(*span));
  }
  return spans;
}

std::optional<QString> repair(const QString& current, const QString& candidate) {
  const std::vector<Span> spans = repairableSpans(current, candidate);
  if (spans.empty()) return std::nullopt;
  AlphanumericView view = alphanumericView(current);
  for (const Span& span : spans) {
    const QStringList replacement = graphemeClusters(span.new_);
    // The span's positions are alphanumeric indices, so offsets leads back to the full text: in
    // 去公-圆玩 the range 1 to 3 writes characters 1 and 3 and keeps the hyphen. Where spans overlap,
    // both write the candidate's character for the same index, so their order does not matter.
    for (int k = 0; k < replacement.size(); ++k)
      view.characters[view.offsets[span.range.lowerBound + k]] = replacement[k];
  }
  return view.characters.join(QString());
}

}  // namespace vorlane::LexicalRepair
