/*
 * Judges proposed corrections of subtitle text: whether a revised line differs from its original
 * in one narrow, recognisable way, or would repeat a character across a line boundary. Each test
 * reduces the texts to a comparable form, such as alignment text, plain characters, letter keys or
 * a skeleton without its Latin names, and compares those forms. The two repeated-entity tests take
 * whole parallel lists: a first pass collects the change each line makes, and a second accepts it
 * only when the lists as a whole support it. No state outlives a call except the constant marker
 * list.
 */
#include "core/text_util_proofreading.h"

#include "core/alphanumeric_characters.h"
#include "core/text_util.h"
#include "platform/language/latin_transliterator.h"
#include "platform/transform/characters.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace vorlane {

namespace {

using Scalars = std::vector<char32_t>;

// No entry contains another, so cantoneseMarkerCount never counts the same characters twice;
// adding 佢哋 beside 佢 would make one word count as two. The array size must match the entries,
// because an unfilled slot would be an empty string, which occurrences cannot take.
const std::array<QString, 18>& cantoneseMarkers() {
  static const std::array<QString, 18> markers = {
      QStringLiteral("喺"),   QStringLiteral("嘅"),   QStringLiteral("咁"),   QStringLiteral("唔"),
      QStringLiteral("呢度"), QStringLiteral("佢"),   QStringLiteral("冇"),   QStringLiteral("啲"),
      QStringLiteral("咗"),   QStringLiteral("嚟"),   QStringLiteral("畀"),   QStringLiteral("噉"),
      QStringLiteral("点解"), QStringLiteral("乜嘢"), QStringLiteral("边度"), QStringLiteral("睇"),
      QStringLiteral("揾"),   QStringLiteral("拣"),
  };
  return markers;
}

bool isRestorableNegation(const QString& ch) {
  return ch == QStringLiteral("不") || ch == QStringLiteral("没") || ch == QStringLiteral("无") ||
         ch == QStringLiteral("未");
}

// Counts without overlaps. The word must not be empty: the search resumes word.size() units
// further on, so an empty word would never advance.
int occurrences(const QString& text, const QString& word) {
  int count = 0;
  for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size())) ++count;
  return count;
}

// Unlike alignmentScalars this does not lower-case, which is enough here because only the number
// of scalars is used.
Scalars contentScalars(const QString& text) {
  Scalars out;
  forEachScalar(text, [&](char32_t s) {
    if (TextUtil::isAlphanumericScalar(s)) out.push_back(s);
  });
  return out;
}

bool isAsciiLetter(char32_t s) { return (s >= U'a' && s <= U'z') || (s >= U'A' && s <= U'Z'); }

// Maximal runs of decimal digits and ASCII letters, case unchanged.
QStringList latinAndDigitTokens(const QString& text) {
  QStringList tokens;
  QString current;
  forEachScalar(text, [&](char32_t s) {
    // Anything else ends a token, so GPT-4 gives GPT and 4. Decimal digits of other scripts count
    // too, not just 0-9.
    if (isAsciiLetter(s) || TextUtil::isDecimalDigitScalar(s)) {
      appendScalar(current, s);
    } else if (!current.isEmpty()) {
      tokens.append(current);
      current.clear();
    }
  });
  if (!current.isEmpty()) tokens.append(current);
  return tokens;
}

// A line cut into its Latin-script names (letters joined by spaces,
// apostrophes, hyphens and full stops) and everything else.
struct LatinSplit {
  QStringList tokens;
  QString skeleton;
};

QString trimmedOfSpacesAndTabs(const QString& token) {
  qsizetype begin = 0;
  qsizetype end = token.size();
  while (begin < end && (token[begin] == u' ' || token[begin] == u'\t')) ++begin;
  while (end > begin && (token[end - 1] == u' ' || token[end - 1] == u'\t')) --end;
  return token.mid(begin, end - begin);
}

// Joining marks count only once a token has begun: a leading hyphen goes to the skeleton, a later
// one stays in the token, and so does a closing full stop. 去New York玩 gives the token New York and
// the skeleton 去玩. Digits go to the skeleton, so a changed number makes two skeletons differ.
LatinSplit latinSplit(const QString& line) {
  LatinSplit split;
  QString current;
  auto endToken = [&] {
    const QString token = trimmedOfSpacesAndTabs(current);
    if (!token.isEmpty()) split.tokens.append(token);
    current.clear();
  };
  forEachScalar(line, [&](char32_t s) {
    if (isAsciiLetter(s)) {
      appendScalar(current, s);
    } else if ((s == U' ' || s == U'\'' || s == U'-' || s == U'.') && !current.isEmpty()) {
      appendScalar(current, s);
    } else {
      endToken();
      // Whitespace is left out so that a different spacing around names does not make two
      // skeletons unequal.
      if (!TextUtil::isWhitespaceScalar(s)) appendScalar(split.skeleton, s);
    }
  });
  endToken();
  return split;
}

// The token lower-cased, letters a–z only.
QString latinLetterKey(const QString& token) {
  QString key;
  for (QChar c : token) {
    const char16_t u = c.toLower().unicode();
    if (u >= u'a' && u <= u'z') key.append(QChar(u));
  }
  return key;
}

double similarity(const QString& a, const QString& b) {
  const Scalars sa = unicodeScalars(a);
  const Scalars sb = unicodeScalars(b);
  const size_t longer = std::max(sa.size(), sb.size());
  // Two empty strings count as identical; this also avoids dividing by zero. Otherwise the
  // distance is scaled by the longer length: one edit in ten letters gives 0.9.
  if (longer == 0) return 1.0;
  return 1.0 - static_cast<double>(editDistance(sa, sb)) / static_cast<double>(longer);
}

bool isPunctuationOrWhitespace(const QString& ch) {
  bool result = false;
  bool first = true;
  forEachScalar(ch, [&](char32_t s) {
    // Only the first scalar decides, so combining marks after it have no say. An empty string
    // gives false.
    if (first) result = TextUtil::isPunctuationScalar(s) || TextUtil::isWhitespaceScalar(s);
    first = false;
  });
  return result;
}

QStringList plainCharacters(const QString& text) {
  QStringList out;
  for (const QString& ch : graphemeClusters(text))
    if (!isPunctuationOrWhitespace(ch)) out.append(ch);
  return out;
}

// True for an empty list, so callers must check the size themselves. Every scalar of a character
// must pass, so an ideograph followed by a variation selector fails.
bool allScalarsCJK(const QStringList& characters) {
  for (const QString& ch : characters) {
    bool cjk = true;
    forEachScalar(ch, [&](char32_t s) { cjk = cjk && TextUtil::isCJK(s); });
    if (!cjk) return false;
  }
  return true;
}

// The toneless reading of one character, letters only; empty when the
// transform is unavailable.
QString syllable(const QString& character) { return LatinTransliterator::tonelessPinyin(character); }

// A name of 2 to 4 Chinese characters replaced by one that reads the same
// (toneless); gives the new form.
std::optional<QString> homophoneEntityChange(const QString& original, const QString& revised) {
  // Punctuation and spaces are ignored, then the common start and end are taken off, leaving only
  // the stretch that changed. 张伟明 revised to 张维鸣 leaves 伟明 and 维鸣, both read wei ming, and gives
  // 维鸣. A single changed character leaves a stretch of one and is refused.
  const QStringList p = plainCharacters(original);
  const QStringList q = plainCharacters(revised);
  if (p.size() != q.size() || p == q || p.isEmpty()) return std::nullopt;
  const qsizetype n = p.size();
  qsizetype prefix = 0;
  while (prefix < n && p[prefix] == q[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < n - prefix && p[n - 1 - suffix] == q[n - 1 - suffix]) ++suffix;
  const QStringList e = p.mid(prefix, n - prefix - suffix);
  const QStringList f = q.mid(prefix, n - prefix - suffix);
  if (e.size() < 2 || e.size() > 4 || !allScalarsCJK(e) || !allScalarsCJK(f)) return std::nullopt;
  for (qsizetype k = 0; k < e.size(); ++k) {
    const QString se = syllable(e[k]);
    // Without the empty test, an unavailable transform would make every pair of characters look
    // like homophones.
    if (se.isEmpty() || se != syllable(f[k])) return std::nullopt;
  }
  return f.join(QString());
}

}  // namespace

int cantoneseMarkerCount(const QString& text) {
  int count = 0;
  for (const QString& marker : cantoneseMarkers()) count += occurrences(text, marker);
  return count;
}

namespace TextUtil {

// Tries each negation in the revised text in turn and asks whether removing it gives back the
// original. 我知道 to 我不知道。 passes, since case and punctuation are gone from the alignment text.
// Adding 没有 fails because it is two characters, and so does a negation added along with any other
// change.
bool isSingleNegationRestoration(const QString& original, const QString& revised) {
  const QStringList o = graphemeClusters(alignmentText(original));
  const QStringList r = graphemeClusters(alignmentText(revised));
  if (r.size() != o.size() + 1) return false;
  for (qsizetype i = 0; i < r.size(); ++i) {
    if (!isRestorableNegation(r[i])) continue;
    QStringList without = r;
    without.removeAt(i);
    if (without == o) return true;
  }
  return false;
}

// The markers need only become fewer, not disappear.
bool isCantoneseNormalizationAttempt(const QString& original, const QString& revised) {
  const int before = cantoneseMarkerCount(original);
  return before > 0 && cantoneseMarkerCount(revised) < before;
}

bool isCantoneseToMandarinRevision(const QString& original, const QString& revised) {
  if (!isCantoneseNormalizationAttempt(original, revised)) return false;
  // Names and numbers must survive in the same order and case; changing iphone to iPhone is
  // already a refusal.
  if (latinAndDigitTokens(original) != latinAndDigitTokens(revised)) return false;
  const int oa = static_cast<int>(contentScalars(original).size());
  const int ra = static_cast<int>(contentScalars(revised).size());
  // A short line revised to nothing loses its markers and would fit the length allowance below, so
  // it is refused here.
  if (oa == 0 || ra == 0) return false;
  // The allowance is a third of the original, rounded down, but at least 4 scalars: 10 scalars may
  // change by 4, and 20 by 6.
  return std::abs(oa - ra) <= std::max(oa / 3, 4);
}

// A line passes when every respelled name in it has a target that at least two different, mutually
// similar spellings lead to. With Machu Pichu and Matchu Picchu on two lines both revised to Machu
// Picchu, the keys machupichu and matchupicchu differ by 2 edits in 12 letters, about 0.83, so
// both lines pass. The same misspelling on many lines is one variant and settles nothing. Lists of
// unequal length give all false.
std::vector<bool> repeatedLatinEntityNormalizations(const QStringList& originals, const QStringList& revised) {
  std::vector<bool> result(size_t(originals.size()), false);
  if (originals.size() != revised.size()) return result;

  constexpr int kMinimumLetters = 8;
  QHash<QString, QSet<QString>> variantsOfTarget;
  std::vector<QSet<QString>> targetsOfLine(size_t(originals.size()));
  for (qsizetype k = 0; k < originals.size(); ++k) {
    const LatinSplit a = latinSplit(originals[k]);
    const LatinSplit b = latinSplit(revised[k]);
    // Any change outside the Latin names leaves the line without targets, and so false.
    if (a.skeleton != b.skeleton || a.tokens.size() != b.tokens.size()) continue;
    for (qsizetype t = 0; t < a.tokens.size(); ++t) {
      const QString ka = latinLetterKey(a.tokens[t]);
      const QString kb = latinLetterKey(b.tokens[t]);
      // Lengths are counted in letters: New York has 7 and is skipped. A skipped pair adds no
      // target but does not rule out the rest of the line.
      if (ka == kb || ka.size() < kMinimumLetters || kb.size() < kMinimumLetters) continue;
      // A name written twice is a doubling, not a respelling.
      if (ka.size() < kb.size() && (kb == ka + ka || (kb.startsWith(ka) && kb.endsWith(ka)))) continue;
      // A doubled eight-letter name would score 1 - 8/16 = 0.5 and get through here, which is why
      // doublings are dropped first.
      if (similarity(ka, kb) >= 0.45) {
        variantsOfTarget[kb].insert(ka);
        targetsOfLine[size_t(k)].insert(kb);
      }
    }
  }
  // Whether the respellings of a target are close enough to be one name.
  QHash<QString, bool> settled;
  // One close pair is enough, so the unspecified order of the set does not affect the answer. It
  // is remembered per target because many lines can share one.
  const auto settledTarget = [&](const QString& target) {
    const auto known = settled.constFind(target);
    if (known != settled.constEnd()) return *known;
    const QList<QString> variants = variantsOfTarget.value(target).values();
    bool close = false;
    for (qsizetype x = 0; variants.size() >= 2 && x < variants.size() && !close; ++x)
      for (qsizetype y = x + 1; y < variants.size() && !close; ++y)
        close = similarity(variants[x], variants[y]) >= 0.65;
    settled.insert(target, close);
    return close;
  };
  for (qsizetype i = 0; i < originals.size(); ++i) {
    const QSet<QString>& targets = targetsOfLine[size_t(i)];
    // Without the empty test, a line with no targets would keep all at true and be accepted.
    if (originals[i] == revised[i] || targets.isEmpty()) continue;
    bool all = true;
    for (const QString& target : targets) {
      if (!settledTarget(target)) {
        all = false;
        break;
      }
    }
    result[size_t(i)] = all;
  }
  return result;
}

// Works through both lists for a single answer; to ask about several lines, call the list form
// once.
bool isRepeatedLatinEntityNormalization(const QStringList& originals, const QStringList& revised, int index) {
  if (originals.size() != revised.size() || index < 0 || index >= originals.size()) return false;
  return repeatedLatinEntityNormalizations(originals, revised)[size_t(index)];
}

// A change passes when at least two lines back its new form. One line changing 伟明 to 维鸣 counts 1
// and fails alone, but passes if another original already contains 维鸣. Different old forms leading
// to the same new form are counted together.
std::vector<bool> repeatedHomophoneEntityNormalizations(const QStringList& originals, const QStringList& revised) {
  std::vector<bool> result(size_t(originals.size()), false);
  if (originals.size() != revised.size()) return result;
  std::vector<std::optional<QString>> entities(size_t(originals.size()));
  QHash<QString, int> changedTo;  // lines making the same change
  for (qsizetype k = 0; k < originals.size(); ++k) {
    entities[size_t(k)] = homophoneEntityChange(originals[k], removingTrailingSubtitlePunctuation(revised[k]));
    if (entities[size_t(k)]) ++changedTo[*entities[size_t(k)]];
  }
  // A line counts once: for its making the same change, else for already
  // holding the new form.
  QHash<QString, int> counts;
  for (auto it = changedTo.constBegin(); it != changedTo.constEnd(); ++it) {
    int count = it.value();
    for (qsizetype k = 0; k < originals.size(); ++k) {
      // A line without a change, or with a different one, compares unequal to the key and can
      // still count by containing it.
      if (entities[size_t(k)] != it.key() && originals[k].contains(it.key())) ++count;
    }
    counts.insert(it.key(), count);
  }
  for (size_t i = 0; i < entities.size(); ++i) result[i] = entities[i] && counts.value(*entities[i]) > 1;
  return result;
}

bool isRepeatedHomophoneEntityNormalization(const QStringList& originals, const QStringList& revised, int index) {
  if (originals.size() != revised.size() || index < 0 || index >= originals.size()) return false;
  return repeatedHomophoneEntityNormalizations(originals, revised)[size_t(index)];
}

// Looks only at replacements with exactly one more character than the line, counting characters as
// charactersWithAlphanumericScalars does. If 我们去公 becomes 我们去公园 before a line starting with 园, the
// answer is true.
bool introducesAdjacentBoundaryDuplicate(const std::vector<SubtitleItem>& items, int index,
                                         const QString& replacement) {
  // An invalid index reports a duplicate, unlike the index tests above, which answer false.
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return true;
  const QStringList p = charactersWithAlphanumericScalars(items[index].text);
  const QStringList q = charactersWithAlphanumericScalars(replacement);
  // Past this point q holds at least one character, so first() and last() may be called on it; p
  // may still be empty.
  if (q.size() != p.size() + 1) return false;

  // An ending the line already had is not a new duplicate. This check must precede the one on the
  // previous line, whose early returns would skip it.
  if (static_cast<size_t>(index) + 1 < items.size() && (p.isEmpty() || q.last() != p.last())) {
    const QStringList next = charactersWithAlphanumericScalars(items[index + 1].text);
    if (!next.isEmpty() && next.first() == q.last()) return true;
  }
  if (index > 0) {
    if (!p.isEmpty() && q.first() == p.first()) return false;
    const QStringList previous = charactersWithAlphanumericScalars(items[index - 1].text);
    if (!previous.isEmpty()) return previous.last() == q.first();
  }
  return false;
}

}  // namespace TextUtil
}  // namespace vorlane
