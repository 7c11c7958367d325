// The construction rules of the boundary optimizer: fixed markers, a comma
// before a turn, contrast markers, a verb with 了 and a measure word, a time
// word or 连 after a semantic boundary, and a sentence end inside the text.

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/word_breaker/word_breaker.h"

#include <vector>

namespace vorlane {
namespace SemanticBoundaryOptimizer {
namespace detail {

using namespace WordBreaker::detail;

namespace {

constexpr QStringView kCommaMarks = u"，,";
constexpr QStringView kEnders = u"。！？!?；;";

// Counts only letters and digits, so a stretch made of punctuation or spaces counts as empty in
// sentenceEndCut.
int letterOrDigitCount(const QString& text) {
  int count = 0;
  forEachScalar(text, [&](char32_t c) { count += TextUtil::isAlphanumericScalar(c) ? 1 : 0; });
  return count;
}

const CompiledPattern& lianPattern() {
  // 连小孩子都 matches with three characters between; 连我也 alone does not, as the gap needs at least
  // two.
  static const CompiledPattern pattern(QStringLiteral("^连.{2,12}(?:也|都)"));
  return pattern;
}

// The closing mark of an opening bracket, or nothing.
QChar closingOf(QStringView c) {
  // Openers sit at even indexes, each followed by its closer, so new pairs must keep this order
  // for the step of 2.
  static constexpr QStringView pairs = u"《》（）()【】[]「」『』“”‘’";
  if (c.size() != 1) return {};
  for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
    if (pairs[i] == c.front()) return pairs[i + 1];
  }
  return {};
}

}  // namespace

std::optional<int> fixedMarkerCut(Sentence& s) {
  // 第一时间 takes precedence even when 民间却 comes earlier in the text.
  for (const char16_t* marker : {u"第一时间", u"民间却"}) {
    const auto o = s.first(QString::fromUtf16(marker));
    if (o && o->pos != 0 && o->pos >= 6 && s.n() - o->pos >= 6) return o->pos;
  }
  return std::nullopt;
}

std::optional<int> commaBeforeTurnCut(Sentence& s) {
  static const QStringList turns = wordList(u"就已 因此 所以 但是 然而 不过 很多人");
  static const QStringList timeEnds = wordList(u"年前 之后 以来");
  for (int i = 0; i < s.n(); ++i) {
    if (!isOneOf(s.at(i), kCommaMarks) || isNumberMark(s.characters(), i)) continue;
    const QString l = s.left(i);
    const QString r = s.right(i + 1);
    const bool qualifies = startsWithAny(r, turns) || endsWithAny(l, timeEnds) ||
                           (lastCharacter(l) == QStringLiteral("中") && l.contains(u'》'));
    // Both sides are counted without the comma: with i = 4 and n = 9 each has 4 characters.
    // Returning i + 1 keeps the comma on the left.
    if (qualifies && i >= 4 && s.n() - i - 1 >= 4) return i + 1;
  }
  return std::nullopt;
}

std::optional<int> contrastMarkerCut(Sentence& s) {
  // Markers are tried in list order, so a passing 却 wins over an earlier 但. If a marker's first
  // occurrence fails, the next marker is tried, not its next occurrence.
  for (const QString& marker : wordList(u"却 但 然而 不过 就已")) {
    const auto o = s.first(marker);
    if (!o || o->pos == 0) continue;
    if (TextUtil::cnLen(s.left(o->pos)) >= 8 && TextUtil::cnLen(s.right(o->pos)) >= 4 && !s.incompleteLeft(o->pos)) {
      return o->pos;
    }
  }
  return std::nullopt;
}

// Looks for a verb, 了 and a measure word, with a later particle 的 and a noun ending the text, and
// cuts before the verb.
std::optional<int> measureWordTailCut(Sentence& s, int hardMax) {
  static const QStringList measureWords = wordList(u"个 位 名 件 部 套");
  const auto tokens = lexicalTokens(s.text());
  const int count = static_cast<int>(tokens.size());
  if (count < 6 || tokens.back().tag != LexicalClass::noun) return std::nullopt;
  // Stopping four short keeps tokens i + 1 and i + 2 in range and leaves room for 的 and the final
  // noun.
  for (int i = 0; i < count - 4; ++i) {
    const int start = tokens[i].token.start;
    if (tokens[i].tag != LexicalClass::verb || start < 6) continue;
    if (tokens[i + 1].token.text != u"了" || !measureWords.contains(tokens[i + 2].token.text)) continue;
    bool de = false;
    for (int j = i + 3; j < count && !de; ++j) {
      de = tokens[j].token.text == u"的" && tokens[j].tag == LexicalClass::particle;
    }
    if (!de || !s.legal(start)) continue;
    // The tail may exceed the limit a little: with hardMax 30, a width of 34 passes and 35 does
    // not.
    if (TextUtil::subtitleDisplayWidth(s.right(start)) > hardMax + 4) continue;
    return start;
  }
  return std::nullopt;
}

std::optional<int> timeWordOrLianCut(Sentence& s) {
  static const QStringList timeWords = wordList(u"早晨 清晨 中午 下午 傍晚 晚上");
  // The first boundary that passes wins; the rule never proposes a position outside the semantic
  // boundaries.
  for (const int b : s.semanticBoundaries()) {
    const QString r = s.right(b);
    // The 连 pattern is anchored at its first character.
    if (!startsWithAny(r, timeWords) && !(r.startsWith(u'连') && lianPattern().lookingAt(r))) continue;
    if (!s.incompleteLeft(b) && s.legal(b)) return b;
  }
  return std::nullopt;
}

std::optional<int> sentenceEndCut(Sentence& s) {
  static const QStringList prohibitions = wordList(u"别 不要 不能 不许");
  static const QStringList interjections = wordList(u"好 嗯 对 行 是 哦 啊");
  static const QStringList openPrepositions = wordList(u"把 被 让 将 向 对 从 为");
  static const QStringList structuralParticles = wordList(u"的 地 得");
  static const QStringList restarts = wordList(
      u"好了 好吧 但是 可是 然而 不过 所以 因此 然后 接着 另外 我 你 他 她 它 我们 你们 他们 她们 有人 没有人 这 那 这些 "
      u"那些 这个 那个");
  static const QStringList loneWords = wordList(u"地 得 着 了 过 把 被");
  static const QStringList conjunctions =
      wordList(u"因为 由于 如果 假如 只要 除非 虽然 尽管 即使 即便 无论 不管 为了 以便");
  const int n = s.n();
  if (n < 5) return std::nullopt;

  // Collected in ascending order, which lower_bound below relies on. Marks inside brackets are
  // included, so they also delimit prev and next.
  std::vector<int> enders;
  for (int i = 0; i < n; ++i) {
    if (isOneOf(s.at(i), kEnders)) enders.push_back(i);
  }
  std::vector<QChar> expected;
  for (int i = 0; i < n; ++i) {
    const QStringView c = s.at(i);
    if (const QChar closing = closingOf(c); !closing.isNull()) {
      // An opener counts only if its closer appears later; otherwise one unclosed bracket would
      // hide every later sentence end.
      if (i + 1 < n && s.right(i + 1).contains(closing)) expected.push_back(closing);
      continue;
    }
    // While a bracket is open everything is skipped except its closer, so no cut falls inside a
    // quotation or title.
    if (!expected.empty()) {
      if (c.size() == 1 && c.front() == expected.back()) expected.pop_back();
      continue;
    }
    if (!isOneOf(c, kEnders) || i + 1 >= n) continue;

    // Position i is itself in enders, so at points to it. With enders 4 and 9 and i = 9, prev
    // starts at 5 and next runs to n.
    const auto at = std::lower_bound(enders.begin(), enders.end(), i);
    const int prevStart = at == enders.begin() ? 0 : *(at - 1) + 1;
    const int nextEnd = at + 1 == enders.end() ? n : *(at + 1);
    const QString prev = s.mid(prevStart, i);
    const QString next = s.mid(i + 1, nextEnd);

    for (const QString& conjunction : conjunctions) {
      if (!hasCharacterSuffix(prev, conjunction)) continue;
      // Moves the cut before a conjunction that the mark separates from its clause: 我没去因为。 has i =
      // 5, so d = 3. With too few letters on either side, the tests below decide instead.
      const int d = i - characterCount(conjunction);
      if (letterOrDigitCount(s.mid(prevStart, d)) >= 2 && letterOrDigitCount(next) >= 2) return d;
      break;
    }

    const int prevLetters = letterOrDigitCount(prev);
    const int nextLetters = letterOrDigitCount(next);
    // Keeps a short follow-up with its prohibition: 别说了！快走 has 2 letters after the mark, so it is
    // not cut here.
    if (startsWithAny(prev, prohibitions) && hasCharacterSuffix(prev, QStringLiteral("了")) && nextLetters >= 1 &&
        nextLetters <= 8) {
      continue;
    }
    if (prevLetters == 0 || nextLetters == 0) continue;
    // 对 is both an interjection and a preposition; standing alone it counts as the interjection
    // and does not block the cut.
    if (!interjections.contains(trimmedSpacesAndTabs(prev)) && endsWithAny(prev, openPrepositions)) continue;
    if (endsWithAny(prev, structuralParticles) && !startsWithAny(next, restarts)) continue;
    // A leading 的 attaches to what precedes the mark, but 的确 is a word that can open a sentence.
    if (hasCharacterPrefix(next, QStringLiteral("的")) && !hasCharacterPrefix(next, QStringLiteral("的确"))) continue;
    if (loneWords.contains(next)) continue;
    if (WordBreaker::endsWithNameIntroducer(prev)) continue;
    return i + 1;
  }
  return std::nullopt;
}

}  // namespace detail
}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
