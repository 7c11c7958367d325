/*
 * Decides whether two neighbouring texts belong together, by running an ordered chain of tests in
 * shouldJoin where the first one that applies gives the answer. The other functions are the text
 * tests it draws on, built from word lists, the lexical tagger and the WordBreaker rules. Later
 * tests rely on earlier ones having ruled cases out, so reordering them changes results even when
 * no single test changes.
 */
#include "segmentation/resegmenter/span_joining.h"

#include "core/text_util.h"
#include "core/text_util_duplicates.h"
#include "platform/language/lexical_tagger.h"
#include "platform/transform/characters.h"
#include "segmentation/resegmenter/resegmenter_text.h"
#include "segmentation/resegmenter/speech_confirmation.h"
#include "segmentation/word_breaker/word_breaker.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <algorithm>
#include <cmath>

namespace vorlane::ReviewedSubtitleResegmenter {

namespace {

using detail::hasPredicateWord;
using detail::kCommaMarks;
using detail::kSentenceMarks;
using detail::personalPronouns;
using WordBreaker::detail::firstCharacter;
using WordBreaker::detail::isOneOf;
using WordBreaker::detail::lastCharacter;
using WordBreaker::detail::startsWithAny;
using WordBreaker::detail::endsWithAny;
using WordBreaker::detail::wordList;

constexpr QStringView kMeasureCharacters = u"个位名只件次条种份台部场段些";
constexpr QStringView kNumeralCharacters = u"零一二三四五六七八九十百千万两几";

const QStringList& contrastOpeners() {
  static const QStringList list = wordList(u"却 但 然而 不过 就已 但是 所以 因此");
  return list;
}
const QStringList& locativeEndings() {
  static const QStringList list = wordList(u"中 里 内 上 下 间");
  return list;
}
const QStringList& narrativeOpeners() {
  static const QStringList list = wordList(u"我们看一下 接下来 然后 但是 然而 有一天 夜里 后来");
  return list;
}
const QStringList& discourseOpeners() {
  static const QStringList list = wordList(u"然而 但是 不过 可是 却 并且 而且 记得 首先 只需要 不要说 有一天 最后");
  return list;
}
const QStringList& subjectPronouns() {
  static const QStringList list = wordList(u"我们 你们 他们 她们 它们 我 你 他 她 它");
  return list;
}
const QStringList& demonstrativePhrases() {
  static const QStringList list = wordList(u"这种 这样的 这部 这个 这些 那种 那部 那些");
  return list;
}

// Built on first use and never destroyed, so the reference stays valid even while other static
// objects are torn down at exit.
const LexicalTagger& tagger() {
  static const LexicalTagger& instance = *new LexicalTagger(LexicalTagger::withTaskWords());  // for the whole process
  return instance;
}

QString trimmed(const QString& text) { return TextUtil::strip(text); }
// Rounds up, so a text of 38.5 columns counts as 39 and fails a limit of 38.
int width(const QString& text) { return static_cast<int>(std::ceil(TextUtil::subtitleDisplayWidth(text))); }
double cc(const QString& text) { return WordBreaker::clauseCompleteness(text); }

bool isPredicateTag(std::optional<LexicalClass> tag) {
  return tag == LexicalClass::verb || tag == LexicalClass::adjective;
}

// The text after a prefix of `prefixUtf16` units, when something follows it.
std::optional<QString> following(const QString& text, qsizetype prefixUtf16) {
  // A prefix that is the whole text gives none: a subject standing alone has no predicate after
  // it.
  if (prefixUtf16 >= text.size()) return std::nullopt;
  return text.mid(prefixUtf16);
}

bool isPersonalPronoun(const QString& text) { return personalPronouns().contains(text); }

// P is exactly a personal pronoun and N, of at least 3 characters, has a predicate.
bool pronounBeforePredicate(const QString& P, const QString& N) {
  return isPersonalPronoun(P) && characterCount(N) >= 3 && hasPredicateWord(N);
}

// The tail tests that both the rules without confirmation and those without speech ask.
bool leavesDependentBehind(const QString& P, const QString& N) {
  return separatesVerbFromBareObject(P, N) || leavesPronounSubjectBehind(P, N) ||
         leavesDemonstrativeSubjectBehind(P, N);
}

bool opensClauseOfItsOwn(const QString& N) { return opensWithOwnSubject(N) || opensWithDemonstrativePredicate(N); }

}  // namespace

// Trimming touches the two ends only. "这是我昨天买的。" leaves 7 characters, ends with 的 and holds 是, so
// it passes once the tagger sees a predicate word in it.
bool isOpenShiDeFrame(const QString& text) {
  static constexpr QStringView frameTrim = u" \t\r\n。！？!?；;，,\u2063";
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && frameTrim.contains(text.at(from))) ++from;
  while (to > from && frameTrim.contains(text.at(to - 1))) --to;
  const QString core = text.mid(from, to - from);
  return characterCount(core) >= 6 && hasCharacterSuffix(core, QStringLiteral("的")) && core.contains(u'是') &&
         hasPredicateWord(core);
}

// Tries a pronoun, then a name, then a noun. A pronoun without a predicate after it lets the
// search go on, but a name or noun at the start with text after it gives the final answer.
bool opensWithOwnSubject(const QString& raw) {
  const QString text = trimmed(raw);
  if (characterCount(text) < 4) return false;
  // The list holds the plural forms before the single characters, and the loop stops at the first
  // match. "我们走吧" is therefore tested as 我们 + 走吧, not as 我 + 们走吧.
  for (const QString& pronoun : subjectPronouns()) {
    if (!hasCharacterPrefix(text, pronoun)) continue;
    if (const auto rest = following(text, pronoun.size()); rest && hasPredicateWord(*rest)) return true;
    break;
  }
  const auto names = tagger().nameTypes(text, true);
  if (!names.empty()) {
    const auto& first = names.front();
    if (first.token.start == 0 && first.tag.has_value()) {
      if (const auto rest = following(text, first.token.utf16Length)) return hasPredicateWord(*rest);
    }
  }
  const auto words = WordBreaker::detail::lexicalTokens(text);
  if (!words.empty()) {
    const auto& first = words.front();
    // Only a noun at the very start and of at most 6 characters counts as a subject here.
    if (first.token.start == 0 && first.tag == LexicalClass::noun && first.token.length <= 6) {
      if (const auto rest = following(text, first.token.utf16Length)) return hasPredicateWord(*rest);
    }
  }
  return false;
}

bool opensWithDemonstrativePredicate(const QString& raw) {
  const QString text = trimmed(raw);
  for (const QString& phrase : demonstrativePhrases()) {
    if (!hasCharacterPrefix(text, phrase)) continue;
    if (const auto rest = following(text, phrase.size()); rest && hasPredicateWord(*rest)) return true;
  }
  return false;
}

bool opensWithMeasurePhrase(const QString& raw) {
  const QStringList characters = graphemeClusters(trimmed(raw));
  if (characters.isEmpty()) return false;
  if (isOneOf(characters[0], kMeasureCharacters)) return true;
  if (!isOneOf(characters[0], kNumeralCharacters) || characters.size() < 2) return false;
  // Looks no further than the third character: "三十个人" passes at k = 2, while "二百五十个" doesn't, its
  // measure word being the fifth.
  for (qsizetype k = 1; k <= 2 && k < characters.size(); ++k)
    if (isOneOf(characters[k], kMeasureCharacters)) return true;
  return false;
}

// Without a comma the answer is no, and a span that is nothing but a pronoun is left to
// pronounBeforePredicate. In "他说，我" the part after the comma is 我, so the result depends on
// whether the right text opens with a verb or adjective.
bool leavesPronounSubjectBehind(const QString& left, const QString& right) {
  const qsizetype mark = [&] {
    for (qsizetype k = left.size() - 1; k >= 0; --k)
      if (kCommaMarks.contains(left.at(k))) return k;
    return qsizetype{-1};
  }();
  if (mark < 0) return false;
  if (!isPersonalPronoun(trimmed(left.mid(mark + 1)))) return false;
  return isPredicateTag(WordBreaker::detail::firstTag(right));
}

bool leavesDemonstrativeSubjectBehind(const QString& left, const QString& right) {
  const auto tokens = WordBreaker::detail::lexicalTokens(left);
  if (tokens.empty() || tokens.back().tag != LexicalClass::noun) return false;
  // The minimum keeps the iterator from going before the first token when there are fewer than
  // three. The closing noun is one of the three, and the check for 这 and 那 catches demonstratives
  // that carry some other tag.
  const bool demonstrative =
      std::any_of(tokens.end() - std::min<std::ptrdiff_t>(3, static_cast<std::ptrdiff_t>(tokens.size())), tokens.end(),
                  [](const LexicalTagger::LexicalToken& t) {
                    return t.tag == LexicalClass::pronoun || t.tag == LexicalClass::determiner ||
                           t.token.text.startsWith(u'这') || t.token.text.startsWith(u'那');
                  });
  return demonstrative && isPredicateTag(WordBreaker::detail::firstTag(right));
}

// P is the whole span so far and N the next line, both stripped. The early tests are mostly
// reasons to keep the two apart, and they outrank the reasons to join that follow. An empty side
// never joins.
bool shouldJoin(const SemanticSpan& span, const SubtitleItem& line, const std::vector<TimedWord>& words) {
  const QString P = trimmed(span.text);
  const QString N = trimmed(line.text);
  if (P.isEmpty() || N.isEmpty()) return false;
  // A pause of exactly 0.8 s, or an overlap, goes on to the language tests.
  if (line.start - span.end > 0.8) return false;
  if (std::any_of(P.begin(), P.end(), [](QChar c) { return kCommaMarks.contains(c); }) &&
      startsWithAny(N, contrastOpeners()))
    return false;
  const QString lastOfP = lastCharacter(P);
  // Must come before the rule for 在 with a locative ending, which would otherwise join "在《红楼梦》中"
  // to a line that opens with a comma.
  if (P.contains(u'》') && lastOfP == u"中" && isOneOf(firstCharacter(N), u"，,")) return false;
  if (isOpenShiDeFrame(P) && opensWithOwnSubject(N)) return false;
  const QString PN = P + N;
  // Counted in characters, not UTF-16 units, because isLegalBoundary and boundaries are asked
  // about positions in characters.
  const int seam = characterCount(P);
  if (!WordBreaker::isLegalBoundary(PN, seam)) return true;
  // The text before a closing comma or colon is judged without the mark. If it is at least 8
  // columns wide and a complete clause, the mark is taken as a good place to stop.
  if (isOneOf(lastOfP, u"，,：:")) {
    const QString Q = P.left(P.size() - lastOfP.size());
    if (width(Q) >= 8 && !WordBreaker::hasIncompleteEnding(Q) && cc(Q) >= 2.0) return false;
  }
  const bool complete = !WordBreaker::hasIncompleteEnding(P) && cc(P) >= 2.0;
  // A locative phrase such as 在…中 leads into what follows, so it joins even when it would count as
  // complete.
  if (hasCharacterPrefix(P, QStringLiteral("在")) && endsWithAny(P, locativeEndings())) return true;
  // An opener of this kind keeps the lines apart only when the span is complete. When it isn't,
  // the list test below is skipped and the later rules decide.
  if (opensClauseOfItsOwn(N) || startsWithAny(N, narrativeOpeners())) {
    if (complete) return false;
  } else if (complete && N.contains(u'、')) {
    int adjectives = 0;
    // After a complete span, a line with 、 and two adjectives is taken as a list of its own.
    // Counting stops at the second.
    for (const auto& t : WordBreaker::detail::lexicalTokens(N))
      if (t.tag == LexicalClass::adjective && ++adjectives == 2) return false;
  }

  // Every path in this block returns, so the width limit further down applies only when there are
  // no words.
  if (!words.empty()) {
    // When the speech confirms the seam, only a close grammatical tie across it can still join the
    // lines, or a repetition: the last return joins if removing recognition duplicates changes the
    // joined text.
    if (boundaryHoldsInSpeech(P, N, words, span.end, line.start)) {
      if (separatesVerbFromBareObject(P, N) || WordBreaker::separatesPredicateFromObject(P, N) ||
          WordBreaker::separatesOpenPredicateFromVerbComplement(P, N) || WordBreaker::separatesModifierFromHead(P, N))
        return true;
      return TextUtil::removingAdjacentRecognitionDuplicates(PN) != PN;
    }
    // Looser than complete above, since an open 是…的 frame may end a span even if its ending is
    // judged incomplete.
    const bool mayEnd = !WordBreaker::hasIncompleteEnding(P) || isOpenShiDeFrame(P);
    const double completeness = cc(P);
    if (mayEnd && completeness >= 2.0 && startsWithAny(N, discourseOpeners())) return false;
    if (hasCharacterPrefix(P, QStringLiteral("在")) && endsWithAny(P, personalPronouns()) && completeness < 1.0)
      return true;
    if (mayEnd && completeness >= 2.0) {
      // For a complete span this was already answered above, so the test matters here for 是…的
      // frames alone.
      if (opensClauseOfItsOwn(N)) return false;
      if (WordBreaker::isIntroductoryTimePhrase(leadingCharacters(N, 8))) return false;
    }
    // These ties are asked only after the reasons to stay apart, so a complete span followed by a
    // discourse opener or a new clause isn't pulled back together by them.
    if (WordBreaker::hasIncompleteEnding(P) || WordBreaker::hasDependentBeginning(N) || opensWithMeasurePhrase(N) ||
        leavesDependentBehind(P, N))
      return true;
    if (pronounBeforePredicate(P, N)) return true;
    if (WordBreaker::separatesPredicateFromObject(P, N) || WordBreaker::separatesOpenPredicateFromVerbComplement(P, N))
      return true;
    return WordBreaker::separatesModifierFromHead(P, N);
  }

  // Without speech.
  if (width(PN) > 38) return false;
  // A sentence mark settles the seam before the joining rules below can link two finished
  // sentences.
  if (isOneOf(lastOfP, kSentenceMarks)) return false;
  // A short line of up to 8 characters after a comma, 、 or colon is treated as the rest of the
  // same phrase.
  if (isOneOf(lastOfP, u"，,、：:") && characterCount(N) <= 8) return true;
  // A seam that isn't among the word boundaries of the joined text would split a word, so the two
  // sides are joined.
  if (!WordBreaker::boundaries(PN).contains(seam)) return true;
  if (WordBreaker::hasIncompleteEnding(P) || opensWithMeasurePhrase(N) || leavesDependentBehind(P, N)) return true;
  return pronounBeforePredicate(P, N);
}

}  // namespace vorlane::ReviewedSubtitleResegmenter
