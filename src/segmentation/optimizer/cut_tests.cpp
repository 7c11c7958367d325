// The cut tests of the line-break search and its greedy fallback.

#include "core/text_util.h"
#include "platform/language/lexical_class.h"
#include "platform/transform/characters.h"
#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/optimizer/semantic_boundary_optimizer.h"
#include "segmentation/word_breaker/word_breaker.h"

#include <algorithm>

namespace vorlane {
namespace SemanticBoundaryOptimizer {

using namespace WordBreaker::detail;

namespace {

// Each list function from here on holds a function-local static, so the list is built on the first
// call and later calls share it by reference.
const QStringList& unitWords() {
  static const QStringList list = wordList(u"年 月 日 度 秒 分钟 小时");
  return list;
}
const QStringList& rangeWords() {
  static const QStringList list = wordList(u"到 至 之间 以内 以上 以下 左右 前后");
  return list;
}
const QStringList& openSubordinators() {
  static const QStringList list = wordList(u"因为 由于 如果 假如 只要 除非 虽然 尽管 即使 即便 无论 不管 为了 以便");
  return list;
}
// Holds dashes as well as words, so a numeral stays with a range sign: "3" before "-5" is caught
// here, though no word in rangeWords() matches it.
const QStringList& rangeLinksAfterNumeral() {
  static const QStringList list = wordList(u"到 至 — – -");
  return list;
}
const QStringList& approximatorsAfterNumeral() {
  static const QStringList list = wordList(u"之间 以内 以上 以下 左右 前后 期间");
  return list;
}
const QStringList& consequenceOpeners() {
  static const QStringList list = wordList(u"的确 确实 就 才 便 最终 从而 进而");
  return list;
}
const QStringList& clauseSubordinators() {
  static const QStringList list = wordList(u"因为 由于 如果 虽然 即使 尽管");
  return list;
}
const QStringList& circumstanceEndings() {
  static const QStringList list = wordList(u"当中 之中 过程中 情况下 条件下");
  return list;
}
const QStringList& timeAdverbs() {
  static const QStringList list = wordList(u"今天 现在 当时 目前");
  return list;
}
const QStringList& opinionOpeners() {
  static const QStringList list = wordList(u"我觉得 我认为 我们觉得 我们认为");
  return list;
}
const QStringList& pronounAndConnectiveOpeners() {
  static const QStringList list =
      wordList(u"我 你 他 她 它 我们 你们 他们 她们 但是 可是 然而 不过 所以 因此 然后 接着");
  return list;
}
const QStringList& partitiveWords() {
  static const QStringList list = wordList(u"有的 有些 某些");
  return list;
}
const QStringList& modalAndLocativeOpeners() {
  static const QStringList list = wordList(u"在 于 对 会 能 可以 可能");
  return list;
}
const QStringList& timeUnitEndings() {
  static const QStringList list = wordList(u"年 月 日 天 小时 分钟");
  return list;
}
const QStringList& startingPointWords() {
  static const QStringList list = wordList(u"从 自");
  return list;
}
const QStringList& startingPointClosers() {
  static const QStringList list = wordList(u"开始 起 算起");
  return list;
}
const QStringList& cognitionVerbs() {
  static const QStringList list = wordList(u"认为 覺得 觉得 发现 知道 说明 意味着");
  return list;
}
const QStringList& copulaAndModalOpeners() {
  static const QStringList list = wordList(u"就是 并不是 並不是 不是 才是 会 會 也会 也會");
  return list;
}
const QStringList& sentenceFinalMarks() {
  static const QStringList list = wordList(u"。 ！ ？ ! ? ； ;");
  return list;
}
// These endings introduce what follows, so isAcceptableBreak tests them before
// hasIncompleteEnding, which could otherwise refuse the cut.
const QStringList& announcingEndings() {
  static const QStringList list = wordList(u"共同点是 原因是 问题是 关键是 结论是 结果是");
  return list;
}
const QStringList& dependentRightOpeners() {
  static const QStringList list = wordList(u"的 地 得 把 被 让 及 或 以及");
  return list;
}
const QStringList& instrumentOpeners() {
  static const QStringList list = wordList(u"通过 透过 借助 利用 依靠 凭借");
  return list;
}
const QStringList& personalSubjects() {
  static const QStringList list = wordList(u"我 你 他 她 它 我们 你们 他们 她们 人们");
  return list;
}
const QStringList& clauseLinks() {
  static const QStringList list =
      wordList(u"让 也 但 并且 而且 同时 从而 进而 因此 所以 但是 然而 不过 可是 正如 在");
  return list;
}
const QStringList& addressedSubjects() {
  static const QStringList list = wordList(u"我 你 他 她 它 我们 你们 他们 她们 观众 大家");
  return list;
}
const QStringList& concessiveOpeners() {
  static const QStringList list = wordList(u"即便 即使 虽然 尽管");
  return list;
}
const QStringList& concessiveCues() {
  static const QStringList list = wordList(u"也 仍 还 却");
  return list;
}

constexpr QStringView kCommaMarks = u"，,";

bool isCommaMark(const QString& character) { return isOneOf(character, kCommaMarks); }
// A comma that has a role in a number is no clause comma. The index must be valid, because
// characters[i] is read before isNumberMark checks its range.
bool isCommaMarkAt(const QStringList& characters, int i) {
  return isCommaMark(characters[i]) && !detail::isNumberMark(characters, i);
}

// Both ends are clamped, and the upper one never falls below the lower, so a range outside the
// text or a reversed one gives an empty string.
QString joined(const QStringList& characters, int from, int to) {
  from = std::clamp(from, 0, static_cast<int>(characters.size()));
  to = std::clamp(to, from, static_cast<int>(characters.size()));
  QString out;
  for (int i = from; i < to; ++i) out += characters[i];
  return out;
}

// The sides of a preferred comma entry: the trimmed text before the comma and
// after the cut, when steps 1-2 of both preference tests pass.
std::optional<std::pair<QString, QString>> preferredCommaSides(int offset, double weight,
                                                               const QStringList& characters) {
  const int n = static_cast<int>(characters.size());
  // Offsets count characters. With ten characters only cuts 4 to 6 pass, so at least three
  // characters precede the comma and four follow the cut. The negated comparison also refuses a
  // weight that is not a number.
  if (!(weight > 2.0) || offset < 4 || n - offset < 4) return std::nullopt;
  if (!isCommaMarkAt(characters, offset - 1)) return std::nullopt;
  // The left side stops before the comma at offset - 1, so the ending tests see the last word and
  // not the mark.
  return std::make_pair(trimmed(joined(characters, 0, offset - 1)), trimmed(joined(characters, offset, n)));
}

// The greedy splitter's measure: display width or CJK count, whichever is
// larger, of the line without the marks it ends with, as the search measures
// its lines: a narrow line does not give up a word to make room for a comma.
double measure(const QString& text) {
  const QString line = TextUtil::removingTrailingSubtitlePunctuation(text);
  return std::max(TextUtil::subtitleDisplayWidth(line), static_cast<double>(TextUtil::cnLen(line)));
}

}  // namespace

// Anchored at its end only, and the unit is optional: "共三百元" matches through "三百元", and a bare
// "三百" matches too.
const CompiledPattern& numericUnitPattern() {
  static const CompiledPattern pattern(
      QStringLiteral("[0-9一二三四五六七八九十百千万亿]+(?:年|月|日|元|度|秒|分钟|小时)?$"));
  return pattern;
}

namespace {

// numericUnitPattern() can find a match in the text: it ends with a digit,
// a numeral or a unit's last character, or with a line end, before which "$"
// also matches. Anything else is known not to match without running it.
bool mayEndWithNumericUnit(const QString& text) {
  if (text.isEmpty()) return false;
  const char16_t u = text.back().unicode();
  if (u >= u'0' && u <= u'9') return true;
  if (QStringView(u"一二三四五六七八九十百千万亿年月日元度秒钟时").contains(QChar(u))) return true;
  return (u >= u'\n' && u <= u'\r') || u == 0x85 || u == 0x2028 || u == 0x2029;
}

}  // namespace

// The offset counts characters, not UTF-16 units. The tests run as a chain of vetoes: a cut that
// no rule refuses is accepted, and only an announcing ending accepts one early.
bool isAcceptableBreak(const QString& text, int offset) {
  using namespace WordBreaker;
  if (!isLegalBoundary(text, offset)) return false;
  const CharacterText chars(text);
  // Comes after the legality test, so the two ends of the text pass only when isLegalBoundary
  // admits them; inner cuts go on to the phrase rules.
  if (offset < 1 || offset >= chars.count()) return true;
  const QString lraw = chars.left(offset);
  const QString rraw = chars.right(offset);
  // Both forms are kept: the trimmed sides let a rule match across a space at the cut, while some
  // rules below read the raw sides.
  const QString l = trimmed(lraw);
  const QString r = trimmed(rraw);

  // Keeps a number with its unit: "2024" before "年底" is refused because the left side ends with a
  // digit and the right side starts with 年.
  if (isNumberCharacter(lastCharacter(l)) && startsWithAny(r, unitWords())) return false;
  if (endsWithAny(l, unitWords()) && startsWithAny(r, rangeWords())) return false;
  if (endsWithAny(l, openSubordinators())) return false;
  // The character test spares most texts the regular expression. This covers what the unit rule
  // above misses, since that needs a unit at the end: "三十" before "左右" has none, yet matches the
  // pattern and is refused. An invalid pattern turns the rule off.
  if (mayEndWithNumericUnit(l) && numericUnitPattern().isValid() && numericUnitPattern().find(l)) {
    if (startsWithAny(r, rangeLinksAfterNumeral())) return false;
    if (startsWithAny(r, approximatorsAfterNumeral())) return false;
  }
  // All three conditions are needed: "如果在这种情况下" before "就" is refused, since the opening 如果 still
  // waits for its consequence.
  if (startsWithAny(r, consequenceOpeners()) && startsWithAny(l, clauseSubordinators()) &&
      endsWithAny(l, circumstanceEndings())) {
    return false;
  }
  if (endsWithAny(lraw, timeAdverbs()) && startsWithAny(rraw, opinionOpeners())) return false;
  // A left side ending in 的 normally waits for its noun, as "漂亮的" does before "房子". A pronoun or
  // connective on the right shows that no noun follows, but the later rules may still refuse the
  // cut.
  if (hasCharacterSuffix(l, QStringLiteral("的")) && !startsWithAny(r, pronounAndConnectiveOpeners())) return false;
  // The partitive word may stand anywhere on the left, not just at its end: "有的人" before "会" is
  // refused.
  if (containsAny(l, partitiveWords()) && startsWithAny(r, modalAndLocativeOpeners())) return false;
  // A bare 因 still needs its cause, whereas 原因 is a complete noun and is let through.
  if (hasCharacterSuffix(l, QStringLiteral("因")) && !hasCharacterSuffix(l, QStringLiteral("原因"))) return false;
  if (hasCharacterPrefix(rraw, QStringLiteral("前")) && endsWithAny(l, timeUnitEndings())) return false;
  if (startsWithAny(l, startingPointWords()) && startsWithAny(r, startingPointClosers())) return false;
  if (endsWithAny(l, cognitionVerbs())) return false;
  // The completeness score is computed only when the cheaper tests leave the case open. A score of
  // 2.0 or more means the left side can stand alone before the copula or modal.
  if (startsWithAny(r, copulaAndModalOpeners()) && !endsWithAny(l, sentenceFinalMarks()) &&
      clauseCompleteness(l) < 2.0) {
    return false;
  }
  if (chars.at(offset - 1) == u"、" && separatesEnumerationMembers(lraw, rraw)) return false;
  // An announcing ending skips the incomplete-ending test and all rules below it, provided the
  // right side can stand by itself. If it cannot, control falls through to the two
  // dependent-beginning rules.
  if (endsWithAny(lraw, announcingEndings())) {
    if (!hasDependentBeginning(rraw) && !startsWithDependentNominalHead(rraw)) return true;
  } else if (hasIncompleteEnding(lraw)) {
    return false;
  }
  // A right side that leans on the left is still accepted where the cut falls between coordinated
  // parts.
  if (hasDependentBeginning(rraw) && !isCoordinationBreak(lraw, rraw)) return false;
  if (startsWithDependentNominalHead(rraw)) return false;
  if (endsWithNameIntroducer(lraw)) return false;
  if (separatesVerbFromDemonstrativeObject(lraw, rraw) || separatesPredicateFromObject(lraw, rraw) ||
      separatesOpenPredicateFromVerbComplement(lraw, rraw) || separatesQuestionSubjectFromPredicate(lraw, rraw) ||
      separatesModifierFromHead(lraw, rraw) || separatesInstrumentFromFollowingPredicate(lraw, rraw)) {
    return false;
  }
  return true;
}

// Repeats one rule of isAcceptableBreak on its own, because searchLines also keeps positions that
// passed only the legality test, such as strong candidates and cuts after 、.
bool isOutsideQuantityRange(int offset, const QStringList& characters) {
  const int n = static_cast<int>(characters.size());
  if (offset <= 0 || offset >= n) return true;
  const QString l = trimmedSpacesAndTabs(joined(characters, 0, offset));
  const QString r = trimmedSpacesAndTabs(joined(characters, offset, n));
  return !(endsWithAny(l, unitWords()) && startsWithAny(r, rangeWords()));
}

bool isPreferredCommaBreak(int offset, double weight, const QStringList& characters) {
  using namespace WordBreaker;
  const auto sides = preferredCommaSides(offset, weight, characters);
  if (!sides) return false;
  const auto& [l, r] = *sides;
  if (startsWithAny(r, dependentRightOpeners())) return false;
  // An instrument phrase followed by a personal subject, such as "通过…" before "我们…", lifts only
  // the predicate-object veto; the other vetoes still apply.
  const bool waived = startsWithAny(l, instrumentOpeners()) && startsWithAny(r, personalSubjects());
  if (hasIncompleteEnding(l)) return false;
  if (!waived && separatesPredicateFromObject(l, r)) return false;
  return !separatesOpenPredicateFromVerbComplement(l, r);
}

bool isPreferredCoordinationBreak(int offset, double weight, const QStringList& characters) {
  using namespace WordBreaker;
  const auto sides = preferredCommaSides(offset, weight, characters);
  if (!sides) return false;
  const auto& [l, r] = *sides;
  bool clause = false;
  // 与 or 和 may join two nouns or open a new clause. A verb or adjective anywhere on the right
  // counts as a clause, which then excuses the dependent beginning below.
  if (hasCharacterPrefix(r, QStringLiteral("与")) || hasCharacterPrefix(r, QStringLiteral("和"))) {
    for (const auto& t : lexicalTokens(r)) {
      if (t.tag == LexicalClass::verb || t.tag == LexicalClass::adjective) {
        clause = true;
        break;
      }
    }
  }
  if (hasIncompleteEnding(l)) return false;
  if (hasDependentBeginning(r) && !clause) return false;
  return !separatesPredicateFromObject(l, r);
}

// Asks for a lower weight than the comma tests and needs no comma, but the cut must be in the
// allowed set and pass every phrase rule. The costly test comes last.
bool isStrongPreferredBreak(int offset, double weight, const QStringList& characters, const std::set<int>& allowed,
                            const QString& text) {
  const int n = static_cast<int>(characters.size());
  return weight >= 1.84 && offset >= 4 && n - offset >= 4 && allowed.count(offset) != 0 &&
         isAcceptableBreak(text, offset);
}

std::optional<int> commaBreak(int a, const QStringList& characters, const QString& text) {
  using namespace WordBreaker;
  const int n = static_cast<int>(characters.size());
  // The parameter is the index of the comma, not of the cut. At least three characters must
  // precede it and two must follow: with eight characters, indexes 3 to 5 pass.
  if (a < 3 || a >= n || !isCommaMarkAt(characters, a) || n - a - 1 < 2) return std::nullopt;
  const QString l = trimmedSpacesAndTabs(joined(characters, 0, a));
  const QString r = trimmedSpacesAndTabs(joined(characters, a + 1, n));

  const bool link = startsWithAny(r, clauseLinks());
  const bool addressed = hasCharacterSuffix(l, QStringLiteral("的")) && startsWithAny(r, addressedSubjects());
  // Length can stand in for a low score: eight characters without an open ending count as a
  // clause. In both cases the right side must not lean on the left.
  const bool complete =
      (clauseCompleteness(l) >= 1.0 || (characterCount(l) >= 8 && !hasIncompleteEnding(l))) && !hasDependentBeginning(r);
  bool concessive = false;
  for (const QString& opener : concessiveOpeners()) {
    if (hasCharacterPrefix(l, opener)) {
      // The cue is sought to the left of the comma, after the opener: "虽然他还小" has 还 and counts. In
      // "虽然很累，但…" it is the link 但 that supports the cut instead.
      concessive = containsAny(QStringView(l).mid(opener.size()), concessiveCues());
      break;
    }
  }
  // With no positive sign for the comma, the cut must at least be legal and the right side
  // independent. With one, legality is not asked here.
  if (!link && !addressed && !complete && !concessive) {
    if (!isLegalBoundary(text, a + 1) || hasDependentBeginning(r)) return std::nullopt;
  }
  // A concessive clause with its cue skips both vetoes; an addressed subject skips only the
  // incomplete ending, because its left side ends in 的 by definition.
  if (!concessive) {
    if (hasIncompleteEnding(l) && !addressed) return std::nullopt;
    if (separatesPredicateFromObject(l, r)) return std::nullopt;
  }
  if (separatesOpenPredicateFromVerbComplement(l, r)) return std::nullopt;
  // The cut falls after the comma, so the mark stays at the end of its line.
  return a + 1;
}

// The bounds are comma indexes, so a comma at to - 1 yields the cut to. An upper bound past the
// text is harmless because commaBreak refuses such indexes. The cuts come out ascending and
// distinct.
std::vector<int> commaBreaks(int from, int to, const QStringList& characters, const QString& text) {
  std::vector<int> out;
  for (int a = std::max(from, 0); a < to; ++a) {
    if (const auto cut = commaBreak(a, characters, text)) out.push_back(*cut);
  }
  return out;
}

// Takes one line at a time from the left and remembers the widest fitting cut of each quality. The
// cuts always start at 0 and end at the character count; an empty text gives no lines.
QStringList greedyLines(const QString& text, const std::set<int>& allowed, int hardMax) {
  const CharacterText chars(text);
  const int n = chars.count();
  const WordBreaker::BoundarySet words = WordBreaker::boundaries(text);
  std::vector<int> cuts = {0};
  int start = 0;
  while (start < n) {
    int lastGood = -1;
    int lastWhole = -1;  // a legal word boundary outside a tight unit and a 、-list
    int lastWord = -1;
    int lastFit = -1;
    for (int end = start + 1; end <= n; ++end) {
      if (measure(chars.mid(start, end)) > hardMax) break;
      lastFit = end;
      if (allowed.count(end) != 0 && isAcceptableBreak(text, end)) lastGood = end;
      // The end of the text is left out of the word fallbacks, since lastFit already records that
      // the whole remainder fits.
      if (end == n || words.count(end) == 0) continue;
      lastWord = end;
      if (WordBreaker::isLegalBoundary(text, end) &&
          !WordBreaker::splitsTightUnit(chars.mid(start, end), chars.right(end)) &&
          !WordBreaker::cutsEnumeration(chars.left(end), chars.right(end), hardMax)) {
        lastWhole = end;
      }
    }
    // No break the search allows fits: a word stays whole where one can,
    // and a line with no word boundary is cut at the least bad place.
    int end = lastGood > 0 ? lastGood : (lastFit == n ? n : -1);
    // Quality goes before width: if lastWhole is 6 and lastWord is 9, the line ends at 6, and 9
    // serves only when there is no whole place.
    for (const int fallback : {lastWhole, lastWord}) {
      if (end <= 0) end = fallback;
    }
    if (end <= 0 && lastFit > start) end = WordBreaker::leastBadCut(text, start, lastFit, words);
    // Forces progress of at least one character, so the loop ends even when a single character is
    // wider than hardMax.
    end = std::clamp(end, start + 1, n);
    cuts.push_back(end);
    start = end;
  }
  cuts = withoutOrphanLines(text, std::move(cuts), hardMax);
  QStringList lines;
  for (std::size_t k = 1; k < cuts.size(); ++k) lines.append(trimmed(chars.mid(cuts[k - 1], cuts[k])));
  return lines;
}

// Expects ascending cuts with both ends of the text included. The first and last entries are never
// moved or erased, so the lines still cover the whole text.
std::vector<int> withoutOrphanLines(const QString& text, std::vector<int> cuts, int hardMax) {
  if (cuts.size() < 3) return cuts;
  const CharacterText chars(text);
  const auto line = [&](int from, int to) { return chars.mid(from, to); };
  const auto fits = [&](int from, int to) { return measure(trimmed(line(from, to))) <= hardMax; };
  // Filled by the first evenCut that runs, so a text whose orphans can simply be joined never pays
  // for the word boundaries.
  std::optional<WordBreaker::BoundarySet> words;
  // The most even cut of characters from ..< to into two lines within
  // hardMax, neither an orphan, outside a tight unit and a 、-list: one the
  // search admits if there is one, else a legal one that leaves no phrase
  // open on either side, else any legal one.
  enum class Kind { admitted, phrase, legal };
  const auto evenCut = [&](int from, int to) -> std::optional<int> {
    if (!words) words = WordBreaker::boundaries(text);
    // A looser kind is tried only when the stricter one found nothing, so an uneven admitted cut
    // beats a perfectly even one that is merely legal.
    for (const Kind kind : {Kind::admitted, Kind::phrase, Kind::legal}) {
      std::optional<int> best;
      double bestShorter = -1;
      for (int c = from + 1; c < to; ++c) {
        if (words->count(c) == 0 || !fits(from, c) || !fits(c, to)) continue;
        // Without this test a new cut could just move the orphan to the other side.
        if (WordBreaker::isOrphanLine(line(from, c)) || WordBreaker::isOrphanLine(line(c, to))) continue;
        if (!WordBreaker::isLegalBoundary(text, c) || WordBreaker::splitsTightUnit(line(from, c), chars.right(c)) ||
            WordBreaker::cutsEnumeration(chars.left(c), chars.right(c), hardMax)) {
          continue;
        }
        if (kind == Kind::admitted && !isAcceptableBreak(text, c)) continue;
        if (kind == Kind::phrase &&
            (WordBreaker::hasIncompleteEnding(line(from, c)) || WordBreaker::hasDependentBeginning(line(c, to)))) {
          continue;
        }
        // Maximising the shorter line evens out the pair: widths 8 and 10 score 8 and beat 4 and
        // 14, which score 4. On a tie the earlier cut stays.
        const double shorter = std::min(measure(trimmed(line(from, c))), measure(trimmed(line(c, to))));
        if (shorter > bestShorter) {
          bestShorter = shorter;
          best = c;
        }
      }
      if (best) return best;
    }
    return std::nullopt;
  };
  for (std::size_t k = 1; k < cuts.size(); ++k) {
    if (!WordBreaker::isOrphanLine(line(cuts[k - 1], cuts[k]))) continue;
    // Joined with the line before or after it where that fits, else the two
    // shared out more evenly.
    const bool hasBefore = k >= 2;
    const bool hasAfter = k + 1 < cuts.size();
    if (hasBefore && fits(cuts[k - 2], cuts[k])) {
      cuts.erase(cuts.begin() + static_cast<std::ptrdiff_t>(k - 1));
      // Steps back to make up for the erased entry: with cuts 0, 8, 10, 18 and an orphan from 8 to
      // 10, the list becomes 0, 10, 18 and the loop goes on with the line from 10 to 18.
      --k;
    } else if (hasAfter && fits(cuts[k - 1], cuts[k + 1])) {
      cuts.erase(cuts.begin() + static_cast<std::ptrdiff_t>(k));
      // Here the merged line keeps the same index, so stepping back makes the loop test it again:
      // 0, 2, 10 becomes 0, 10, and that line is examined next.
      --k;
    } else if (const auto c = hasBefore ? evenCut(cuts[k - 2], cuts[k]) : std::nullopt) {
      // Only the shared cut moves, so the number of lines stays. If neither neighbour offers a
      // cut, the orphan is left as it is.
      cuts[k - 1] = *c;
    } else if (const auto c = hasAfter ? evenCut(cuts[k - 1], cuts[k + 1]) : std::nullopt) {
      cuts[k] = *c;
    }
  }
  return cuts;
}

namespace detail {

// A text of n characters has n + 1 cut positions, hence the extra slot. In the integer caches -1
// means not yet computed, 0 no and 1 yes. Members are initialised in declaration order, so chars_
// and legal_ must be declared before those sized from them.
Sentence::Sentence(const QString& text)
    : chars_(text),
      legal_(static_cast<std::size_t>(chars_.count() + 1), -1),
      admissible_(legal_.size(), -1),
      incomplete_(legal_.size(), -1),
      completeness_(legal_.size()) {
  characters_.reserve(chars_.count());
  for (int i = 0; i < chars_.count(); ++i) characters_.append(chars_.at(i).toString());
}

std::vector<Occurrence> Sentence::occurrences(const QString& phrase, int from) const {
  std::vector<Occurrence> out;
  // An empty phrase must be turned away: it would match without advancing, and the loop below
  // would never end.
  if (phrase.isEmpty() || from > n()) return out;
  const int length = characterCount(phrase);
  // The search runs on UTF-16 offsets while callers deal in character positions, so offsets are
  // converted on the way in and out.
  qsizetype at = chars_.utf16(std::max(from, 0));
  while ((at = text().indexOf(phrase, at)) >= 0) {
    const int pos = chars_.characterAt(static_cast<int>(at));
    out.push_back({pos, pos + length});
    // Skips the whole match, so occurrences never overlap: "哈哈" is found once in "哈哈哈".
    at += phrase.size();
  }
  return out;
}

std::optional<Occurrence> Sentence::first(const QString& phrase, int from) const {
  if (phrase.isEmpty() || from > n()) return std::nullopt;
  const qsizetype at = text().indexOf(phrase, chars_.utf16(std::max(from, 0)));
  if (at < 0) return std::nullopt;
  const int pos = chars_.characterAt(static_cast<int>(at));
  return Occurrence{pos, pos + characterCount(phrase)};
}

std::optional<Occurrence> Sentence::last(const QString& phrase) const {
  if (phrase.isEmpty()) return std::nullopt;
  const qsizetype at = text().lastIndexOf(phrase);
  if (at < 0) return std::nullopt;
  const int pos = chars_.characterAt(static_cast<int>(at));
  return Occurrence{pos, pos + characterCount(phrase)};
}

const WordBreaker::BoundarySet& Sentence::semanticBoundaries() {
  if (!semanticBoundaries_) semanticBoundaries_ = WordBreaker::semanticBoundaries(text(), 4, 4);
  return *semanticBoundaries_;
}

bool Sentence::legal(int k) {
  // Unlike admissible, this treats both ends and anything beyond them as legal without asking the
  // word breaker, which also keeps the cache index in range.
  if (k <= 0 || k >= n()) return true;
  auto& v = legal_[static_cast<std::size_t>(k)];
  if (v < 0) v = WordBreaker::isLegalBoundary(text(), k) ? 1 : 0;
  return v == 1;
}

bool isNumberMark(const QStringList& characters, int i) {
  const int n = static_cast<int>(characters.size());
  if (i < 0 || i >= n) return false;
  // At either end of the text the missing neighbour is passed as an empty string, so a mark there
  // is judged by the one neighbour it has.
  return TextUtil::numberSymbolRole(i > 0 ? characters[i - 1] : QString(), characters[i],
                                    i + 1 < n ? characters[i + 1] : QString()) != TextUtil::NumberSymbol::none;
}

bool Sentence::admissible(int k) {
  // Positions outside the text have no cache slot, so they are answered directly; 0 and n do go
  // through the cache.
  if (k < 0 || k > n()) return isAcceptableBreak(text(), k);
  auto& v = admissible_[static_cast<std::size_t>(k)];
  if (v < 0) v = isAcceptableBreak(text(), k) ? 1 : 0;
  return v == 1;
}

bool Sentence::incompleteLeft(int k) {
  k = std::clamp(k, 0, n());
  auto& v = incomplete_[static_cast<std::size_t>(k)];
  if (v < 0) v = WordBreaker::hasIncompleteEnding(left(k)) ? 1 : 0;
  return v == 1;
}

double Sentence::completenessLeft(int k) {
  k = std::clamp(k, 0, n());
  auto& v = completeness_[static_cast<std::size_t>(k)];
  // An optional marks the empty slot, because the score may be negative and no number could stand
  // for "not computed".
  if (!v) v = WordBreaker::clauseCompleteness(left(k));
  return *v;
}

}  // namespace detail

}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
