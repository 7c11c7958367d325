/*
 * Rewrites a sentence toward the speech matched to it, in small edits the recogniser was confident
 * about. Script and speech are reduced to comparable keys, and a walk guided by common subsequence
 * lengths splits them into matched keys and gaps. Each gap is then judged as an insertion, a
 * replacement or a deletion. Accepted edits are collected per script key and applied together, or
 * not at all if they add up to too much. Whenever a precondition fails, the sentence is returned
 * as it was given.
 */
#include "repair/post/hybrid_aligner.h"
#include "repair/post/common_subsequences.h"

#include "core/text_util.h"
#include "platform/language/latin_transliterator.h"
#include "platform/transform/characters.h"
#include "platform/transform/chinese_script_converter.h"

#include <QRegularExpression>

#include <algorithm>
#include <unordered_map>

namespace vorlane {

namespace {

using HybridAligner::SpokenChar;

constexpr int kMaxScriptKeys = 200;
constexpr int kMaxSpokenKeys = 260;
constexpr int kMinInsertedKeys = 2;
constexpr int kInsertionContext = 6;       // script keys searched on each side for the inserted words
constexpr double kNeighbourConfidence = 0.8;
constexpr int kMinDeletedKeys = 3;
constexpr double kDeletionPauseBase = 0.25;
constexpr double kDeletionPausePerKey = 0.1;
constexpr double kSoundsAlikeShare = 0.34;
constexpr double kMaxEditShare = 0.5;

char32_t pronounKey(char32_t s) {
  // 他, 它 and 祂 compare as 她.
  return (s == U'他' || s == U'它' || s == U'祂') ? U'她' : s;
}

// Simplified, lower-cased and pronoun-folded, so that spelling variants compare equal. A failed or
// empty conversion falls back to the character itself, and only the first scalar of the result
// counts.
char32_t computeKey(const QString& character) {
  const QString simplified = ChineseScriptConverter::toSimplified(character).value_or(character);
  const QString lower = (simplified.isEmpty() ? character : simplified).toLower();
  return pronounKey(firstScalar(lower));
}

struct ScalarForms {
  char32_t key = 0;
  bool traditional = false;  // Hant-Hans changes the scalar
};

// Keys of single scalars are looked up often (every spoken character of every
// revision), so each thread keeps the ones it has computed.
const ScalarForms& scalarForms(char32_t scalar) {
  // Entries are never erased, and references into an unordered_map survive rehashing, so the
  // returned reference stays valid for the life of the thread.
  thread_local std::unordered_map<char32_t, ScalarForms> cache;
  const auto found = cache.find(scalar);
  if (found != cache.end()) return found->second;
  QString text;
  appendScalar(text, scalar);
  const QString simplified = ChineseScriptConverter::toSimplified(text).value_or(text);
  return cache.emplace(scalar, ScalarForms{computeKey(text), !simplified.isEmpty() && simplified != text})
      .first->second;
}

char32_t scalarKey(char32_t scalar) { return scalarForms(scalar).key; }

char32_t characterKey(const QString& character) {
  const std::vector<char32_t> scalars = unicodeScalars(character);
  return scalars.size() == 1 ? scalarKey(scalars[0]) : computeKey(character);
}

// TextUtil::isMostlyTraditional of the sentence (more than 5 % of its first
// 2,000 ideograph characters change to Simplified), judged per character from
// the cache, since the whole-text transform costs more than the revision.
bool isMostlyTraditional(const QStringList& characters) {
  constexpr qsizetype kJudged = 2000;
  constexpr double kTraditionalShare = 0.05;
  int han = 0;
  int changed = 0;
  for (qsizetype c = 0; c < std::min(characters.size(), kJudged); ++c) {
    if (!TextUtil::isCJKCharacter(characters.at(c))) continue;
    ++han;
    const std::vector<char32_t> scalars = unicodeScalars(characters.at(c));
    changed += (scalars.size() == 1 ? scalarForms(scalars[0]).traditional
                                    : TextUtil::toSimplified(characters.at(c)) != characters.at(c))
                   ? 1
                   : 0;
  }
  // The comparison is strict: 1 changed character in 20 is not enough, 2 in 20 are. A text without
  // ideographs is never Traditional.
  return han > 0 && static_cast<double>(changed) / han > kTraditionalShare;
}

QString joinKeys(const std::vector<char32_t>& keys, int from, int to) {
  QString out;
  for (int i = from; i < to; ++i) appendScalar(out, keys[static_cast<std::size_t>(i)]);
  return out;
}

// An unmatched stretch as half-open ranges, over script keys (s) and spoken keys (p). An empty
// script range is an insertion, an empty spoken range a deletion.
struct Gap {
  int sFrom, sTo, pFrom, pTo;
};

bool allConfident(const std::vector<SpokenChar>& spoken, int from, int to, double minimum) {
  for (int j = from; j < to; ++j) {
    const auto& c = spoken[static_cast<std::size_t>(j)].confidence;
    // A missing confidence counts as unsure.
    if (!c || *c < minimum) return false;
  }
  return true;
}

bool confidentAt(const std::vector<SpokenChar>& spoken, int j) {
  // Positions beyond the stretch count as unsure, so an edit that needs a neighbour on each side
  // is refused at the edges.
  if (j < 0 || j >= static_cast<int>(spoken.size())) return false;
  const auto& c = spoken[static_cast<std::size_t>(j)].confidence;
  return c && *c >= kNeighbourConfidence;
}

// The spoken characters' letters and digits (their scalar when none).
QString spokenText(const std::vector<SpokenChar>& spoken, int from, int to) {
  QString out;
  for (int j = from; j < to; ++j) {
    const SpokenChar& c = spoken[static_cast<std::size_t>(j)];
    QString kept;
    forEachScalar(c.original, [&](char32_t s) {
      if (QChar::isLetterOrNumber(s)) appendScalar(kept, s);
    });
    if (kept.isEmpty()) appendScalar(kept, c.ch);
    out += kept;
  }
  return out;
}

// The inserted texts in the sentence's own script: a Traditional script
// keeps Traditional characters, any other gets Simplified ones. One
// conversion for all of them; the texts hold only letters and digits, so a
// line break keeps them apart.
void convertToScriptOf(const QStringList& sentence, std::vector<QString>& replacement) {
  QStringList texts;
  for (const QString& r : replacement) {
    if (!r.isEmpty()) texts.append(r);
  }
  if (texts.isEmpty()) return;
  const QString joined = texts.join(u'\n');
  const QString converted =
      isMostlyTraditional(sentence) ? TextUtil::toTraditional(joined) : TextUtil::toSimplified(joined);
  const QStringList parts = converted.split(u'\n');
  // If the conversion changed the number of lines, the parts can no longer be assigned, and the
  // texts stay as spoken.
  if (parts.size() != texts.size()) return;
  qsizetype next = 0;
  for (QString& r : replacement) {
    if (!r.isEmpty()) r = parts.at(next++);
  }
}

}  // namespace

const QStringList& HybridAligner::fillerWords() {
  static const QStringList words = {
      QStringLiteral("一个"), QStringLiteral("这个"), QStringLiteral("那个"), QStringLiteral("就是"),
      QStringLiteral("然后"), QStringLiteral("怎么样"), QStringLiteral("怎么样呀"), QStringLiteral("怎么样呢"),
      QStringLiteral("那么"), QStringLiteral("其实"), QStringLiteral("的话"), QStringLiteral("这样"),
      QStringLiteral("那样"), QStringLiteral("再去"), QStringLiteral("就去"), QStringLiteral("去"),
      QStringLiteral("呢"), QStringLiteral("啊"), QStringLiteral("呀"), QStringLiteral("吧"),
      QStringLiteral("嘛"), QStringLiteral("还是"), QStringLiteral("就"), QStringLiteral("也"),
      QStringLiteral("都"), QStringLiteral("是"), QStringLiteral("的"), QStringLiteral("了"),
      QStringLiteral("说"), QStringLiteral("对吧"), QStringLiteral("是吧"), QStringLiteral("样一"),
      QStringLiteral("一下")};
  return words;
}

// Takes the longest filler that fits at each step, without going back, so 然后就是 passes as 然后 and
// 就是. An empty text counts as filler.
bool HybridAligner::isFillerOnly(const QString& text) {
  if (fillerWords().contains(text)) return true;
  static const QStringList longestFirst = [] {
    QStringList words = fillerWords();
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return characterCount(a) > characterCount(b); });
    return words;
  }();
  QStringView rest(text);
  while (!rest.isEmpty()) {
    const auto word = std::find_if(longestFirst.begin(), longestFirst.end(),
                                   [&](const QString& w) { return rest.startsWith(w); });
    if (word == longestFirst.end()) return false;
    rest = rest.mid(word->size());
  }
  return true;
}

QStringList HybridAligner::latinLetters(const QString& text) {
  const QString latin = LatinTransliterator::latin(text).value_or(text.toLower());
  QStringList out;
  for (const QString& c : graphemeClusters(latin)) {
    if (QChar::isLetterOrNumber(firstScalar(c))) out.append(c);
  }
  return out;
}

bool HybridAligner::soundsAlike(const QString& a, const QString& b) {
  const QStringList x = latinLetters(a);
  const QStringList y = latinLetters(b);
  // If one side has no letters, the two are alike only when the other has none either.
  if (x.isEmpty() || y.isEmpty()) return x == y;
  // Characters become numbers so that the scalar edit distance counts them.
  CharacterNumbering numbering;
  const auto numbered = [&](const QStringList& list) {
    std::vector<char32_t> out;
    out.reserve(std::size_t(list.size()));
    for (const QString& c : list) out.push_back(numbering.number(c));
    return out;
  };
  const std::vector<char32_t> xs = numbered(x);
  const std::vector<char32_t> ys = numbered(y);
  // At least one edit is allowed however short the text: two letters give 0.68, raised to 1, and
  // six give 2.04, which lets 2 edits pass.
  const double limit = std::max(kSoundsAlikeShare * static_cast<double>(std::max(xs.size(), ys.size())), 1.0);
  return editDistance(xs, ys) <= limit;
}

QString HybridAligner::reviseSentence(const QString& sentence, const std::vector<SpokenChar>& spoken,
                                      const Options& options) {
  // 1. Keys.
  const QStringList chars = graphemeClusters(sentence);
  std::vector<char32_t> sk;
  // Stays -1 for punctuation and spaces, which take no part in the comparison and are copied
  // through in the rebuild.
  std::vector<int> contentAt(static_cast<std::size_t>(chars.size()), -1);  // content position of each character
  std::vector<bool> protectedKey;
  int depth = 0;
  for (qsizetype c = 0; c < chars.size(); ++c) {
    const QString& ch = chars.at(c);
    // Keys between title marks are protected from edits. Nested marks are counted, and a closing
    // mark without an opening one leaves the depth at zero.
    if (ch == u"《") ++depth;
    if (ch == u"》") depth = std::max(depth - 1, 0);
    if (TextUtil::alignmentScalars(ch).empty()) continue;
    contentAt[static_cast<std::size_t>(c)] = static_cast<int>(sk.size());
    sk.push_back(characterKey(ch));
    protectedKey.push_back(depth > 0);
  }
  const int m = static_cast<int>(sk.size());
  const int n = static_cast<int>(spoken.size());
  // Beyond these sizes, or with nothing to compare, no revision is attempted.
  if (m < 1 || m > kMaxScriptKeys || n < 1 || n > kMaxSpokenKeys) return sentence;
  std::vector<char32_t> pk;
  pk.reserve(spoken.size());
  for (const SpokenChar& c : spoken) pk.push_back(scalarKey(c.ch));

  // 2. at(i, j): common subsequence of script keys i… and spoken keys j….
  const SuffixCommonSubsequences lcs(sk, pk);
  const auto at = [&](int i, int j) { return lcs.length(i, j); };

  // 3. Gaps between matched keys.
  std::vector<Gap> gaps;
  int i = 0;
  int j = 0;
  int gi = 0;
  int gj = 0;
  // Equal keys are matched at once, otherwise the walk skips on the side that keeps the longer
  // common rest, and on the spoken side in a tie. For ABCD against ABXCD, skipping X leaves 2 and
  // skipping C leaves 1, so X becomes a gap with an empty script range. gi and gj stand just
  // behind the last match.
  while (i < m || j < n) {
    if (i < m && j < n && sk[static_cast<std::size_t>(i)] == pk[static_cast<std::size_t>(j)]) {
      if (i > gi || j > gj) gaps.push_back({gi, i, gj, j});
      ++i;
      ++j;
      gi = i;
      gj = j;
    } else if (i >= m) {
      ++j;
    } else if (j >= n) {
      ++i;
    } else if (at(i, j + 1) >= at(i + 1, j)) {
      ++j;
    } else {
      ++i;
    }
  }
  // What follows the last match forms a final gap that reaches both ends.
  if (m > gi || n > gj) gaps.push_back({gi, m, gj, n});

  // 4, 5. Edits.
  std::vector<QString> replacement(static_cast<std::size_t>(m));
  std::vector<bool> deleted(static_cast<std::size_t>(m), false);
  int total = 0;
  for (const Gap& g : gaps) {
    // Only gaps with a match on both sides are edited. At the edges, a difference may come from
    // where the stretch was cut and not from what was said.
    if (g.sFrom == 0 || g.pFrom == 0 || (g.sTo >= m && g.pTo >= n)) continue;
    if (std::any_of(protectedKey.begin() + g.sFrom, protectedKey.begin() + g.sTo, [](bool p) { return p; })) continue;
    const int sLen = g.sTo - g.sFrom;
    const int pLen = g.pTo - g.pFrom;
    const QString spokenPart = joinKeys(pk, g.pFrom, g.pTo);
    if (pLen > 0) {
      // This also guarantees that each confidence read below has a value.
      if (!allConfident(spoken, g.pFrom, g.pTo, options.spokenRevisionMinCharConfidence)) continue;
      double sum = 0;
      double minimum = 1e300;
      for (int p = g.pFrom; p < g.pTo; ++p) {
        const double c = *spoken[static_cast<std::size_t>(p)].confidence;
        sum += c;
        minimum = std::min(minimum, c);
      }
      if (sum / pLen < options.spokenRevisionMinConfidence) continue;
      if (sLen == 0) {
        // A single extra key or mere filler is not worth adding to the script.
        if (pLen < kMinInsertedKeys || isFillerOnly(spokenPart)) continue;
        const QString context = joinKeys(sk, std::max(g.sFrom - kInsertionContext, 0),
                                         std::min(g.sFrom + kInsertionContext, m));
        // Words already in the script close by are more likely a repetition or a shifted match
        // than new content.
        if (context.contains(spokenPart)) continue;
        if (!confidentAt(spoken, g.pFrom - 1) || !confidentAt(spoken, g.pTo)) continue;
        // A repetition of more than six keys does not fit on one side of the context above, so it
        // is compared directly with as many keys before and after.
        if (g.sFrom >= pLen && joinKeys(sk, g.sFrom - pLen, g.sFrom) == spokenPart) continue;
        if (g.sFrom + pLen <= m && joinKeys(sk, g.sFrom, g.sFrom + pLen) == spokenPart) continue;
      } else if (sLen == pLen) {
        // Overwriting script text asks more than adding to it: even the least certain character
        // must reach this limit.
        if (minimum < options.spokenReplacementMinCharConfidence) continue;
        // If both sound alike, the recogniser probably chose another spelling, so the script's is
        // kept.
        if (soundsAlike(joinKeys(sk, g.sFrom, g.sTo), spokenPart)) continue;
      } else {
        // Stretches of unequal length have no clear correspondence and are left as written.
        continue;
      }
      // The text is stored at the first script key of the gap and written out in front of it. That
      // key exists even for an insertion, since the final gap was passed over above.
      replacement[static_cast<std::size_t>(g.sFrom)] += spokenText(spoken, g.pFrom, g.pTo);
      for (int s = g.sFrom; s < g.sTo; ++s) deleted[static_cast<std::size_t>(s)] = true;
      total += std::max(sLen, pLen);
    } else {
      if (!options.dropUnspokenScriptWords || sLen < kMinDeletedKeys) continue;
      if (!confidentAt(spoken, g.pFrom - 1) || !confidentAt(spoken, g.pFrom)) continue;
      const double pause = spoken[static_cast<std::size_t>(g.pFrom)].st - spoken[static_cast<std::size_t>(g.pFrom - 1)].et;
      // A longer pause leaves room for the words to have been spoken but not recognised. Three
      // keys allow 0.55 seconds, five allow 0.75.
      if (pause > kDeletionPauseBase + kDeletionPausePerKey * sLen) continue;
      for (int s = g.sFrom; s < g.sTo; ++s) deleted[static_cast<std::size_t>(s)] = true;
      total += sLen;
    }
  }

  // 6.
  if (total == 0 || total > kMaxEditShare * m) return sentence;

  // 7. Rebuild.
  convertToScriptOf(chars, replacement);
  QString out;
  for (qsizetype c = 0; c < chars.size(); ++c) {
    const int k = contentAt[static_cast<std::size_t>(c)];
    // Punctuation is kept even where the words around it are removed, which is why the marks are
    // tidied afterwards.
    if (k < 0) {
      out += chars.at(c);
      continue;
    }
    out += replacement[static_cast<std::size_t>(k)];
    if (!deleted[static_cast<std::size_t>(k)]) out += chars.at(c);
  }

  // 8. Marks left doubled or leading by a removed word.
  static const QRegularExpression doubled(QStringLiteral("([，、；：])[，、；：]+"));
  // Keeps the first mark of each run, so ，、 becomes ，.
  out.replace(doubled, QStringLiteral("\\1"));
  static constexpr QStringView kLeading = u"，、；：。";
  qsizetype lead = 0;
  while (lead < out.size() && kLeading.contains(out.at(lead))) ++lead;
  out.remove(0, lead);
  // A sentence that lost all its text is returned in its given form, so a revision never empties a
  // line that had text.
  return out.isEmpty() ? sentence : out;
}

}  // namespace vorlane
