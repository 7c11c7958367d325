// The phrase rules that recommend cuts to the boundary optimizer, in the
// order the optimizer runs them.

#include "platform/transform/characters.h"
#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/word_breaker/word_breaker.h"

#include <algorithm>

namespace vorlane {
namespace SemanticBoundaryOptimizer {
namespace detail {

using namespace WordBreaker::detail;

namespace {

// Each cut also enters candidates, so within these rules strongCandidates never holds a position
// that candidates lacks. Rules that insert into strongCandidates directly first call addClause for
// the same position.
void addStrong(CandidateSets& sets, int k) {
  sets.candidates.insert(k);
  sets.strongCandidates.insert(k);
}
// A position may end up both clause and strong: later rules add labels and never take one away.
void addClause(CandidateSets& sets, int k) {
  sets.candidates.insert(k);
  sets.clauseCandidates.insert(k);
}

const QStringList& personalPronouns() {
  static const QStringList list = wordList(u"我 你 他 她 它 我们 你们 他们 她们");
  return list;
}
const QStringList& interjections() {
  static const QStringList list = wordList(u"好 嗯 对 行 是 哦 啊");
  return list;
}

// The cut goes before the phrase, with at least 4 characters to its left and 5 from it to the end.
// In 他昨天说要来但我没看见他 (12 characters) 但我 starts at 6, which lies within 4 to 7, so 6 is added if
// legal. Only the first occurrence of each phrase is tried.
void contrastWithSubject(Sentence& s, CandidateSets& sets) {
  static const QStringList phrases = wordList(u"但本人 但我 但你 但他 但她 但我们 但他们");
  for (const QString& phrase : phrases) {
    const auto o = s.first(phrase);
    if (o && o->pos >= 4 && o->pos <= s.n() - 5 && s.legal(o->pos)) addStrong(sets, o->pos);
  }
}

// Applies only when the text itself opens with the condition. 如果明天下雨那么我们就不去了 has 14 characters and
// 那么 at 6, inside the range 5 to 9, so the consequence starts the right side.
void conditionalWithConsequence(Sentence& s, CandidateSets& sets) {
  static const QStringList openers = wordList(u"如果 假如 若是");
  if (!startsWithAny(s.text(), openers)) return;
  const auto passes = [&](const std::optional<Occurrence>& o) {
    return o && o->pos >= 5 && o->pos <= s.n() - 5 && s.legal(o->pos);
  };
  auto o = s.first(QStringLiteral("那么"));
  // The single 那 is tried only when the first 那么 is missing, out of range or not legal. It may
  // find an earlier position or the same one again, so passes must be asked a second time.
  if (!passes(o)) o = s.first(QStringLiteral("那"));
  if (passes(o)) addStrong(sets, o->pos);
}

// Cuts a text such as 第一名的电影我认为非常好看 before the opinion. 名 is at 2, so k is 3; 我认为 at 6 is at least
// k + 2 and leaves 7 characters, so 6 qualifies if legal. 名 must lie within the first 5
// characters.
void rankedStatement(Sentence& s, CandidateSets& sets) {
  if (!hasCharacterPrefix(s.text(), QStringLiteral("第"))) return;
  const auto ming = s.first(QStringLiteral("名"));
  if (!ming || ming->pos + 1 > 5) return;
  const int k = ming->pos + 1;
  QStringList phrases = wordList(u"很意外 很喜欢 最喜欢 我认为 我觉得");
  // Adds a phrase taken from the text itself: 很好看的这 yields 很好看, since 的这 starts 3 characters after
  // 很 and at most 4 are allowed. This is why the list is rebuilt on each call instead of being
  // static.
  if (const auto hen = s.first(QStringLiteral("很"), ming->pos)) {
    if (const auto deZhe = s.first(QStringLiteral("的这"), hen->end)) {
      if (deZhe->pos - hen->pos <= 4) phrases.append(s.mid(hen->pos, deZhe->pos));
    }
  }
  // List order decides, not text order: the first phrase that passes ends the rule, so it adds at
  // most one cut and the phrase built from the text is tried last.
  for (const QString& phrase : phrases) {
    const auto o = s.first(phrase);
    if (o && o->pos > ming->pos && o->pos >= k + 2 && s.n() - o->pos >= 5 && s.legal(o->pos)) {
      addStrong(sets, o->pos);
      return;
    }
  }
}

void erBetweenClauses(Sentence& s, CandidateSets& sets) {
  for (const Occurrence& o : s.occurrences(QStringLiteral("而"))) {
    const int pos = o.pos;
    // 反而, 从而 and 进而 are single words, and a cut before 而 would split them. The test for pos <= 0
    // must come first because s.at(pos - 1) needs a preceding character.
    if (pos <= 0 || isOneOf(s.at(pos - 1), u"反从进")) continue;
    if (pos < 8 || pos > s.n() - 6) continue;
    if (s.incompleteLeft(pos)) continue;
    // Both sides must score as clauses, so a 而 that merely joins two words inside one clause is
    // passed over when either side scores below 1.0.
    if (s.completenessLeft(pos) < 1.0 || WordBreaker::clauseCompleteness(s.right(pos)) < 1.0) continue;
    if (!s.legal(pos)) continue;
    addStrong(sets, pos);
  }
}

// Labels cuts that are already candidates and adds no new position. It therefore depends on the
// semantic boundaries and the earlier rules having run, and does not see cuts that later rules
// add.
void adverbContinuingClause(Sentence& s, CandidateSets& sets) {
  static const QStringList adverbs = wordList(u"很 也 又 还 却 再 仍 更 依然 仍然");
  const WordBreaker::BoundarySet now = sets.candidates;
  for (const int c : now) {
    // The two ends of the text are skipped because one side would be empty.
    if (c < 1 || c >= s.n()) continue;
    if (startsWithAny(s.right(c), adverbs) && !s.incompleteLeft(c) && s.completenessLeft(c) >= 2.0) {
      sets.clauseCandidates.insert(c);
    }
  }
}

void leadInBeforeYe(Sentence& s, CandidateSets& sets) {
  static const QStringList phrases = wordList(u"的他也 的她也 的他们也 的她们也");
  for (const QString& phrase : phrases) {
    for (const Occurrence& o : s.occurrences(phrase)) {
      // All these phrases end in 也, so end - 1 is the position just before it whatever the phrase
      // length: 的他也 at 3 ends at 6 and gives the cut 5. The lead-in stays on the left and 也 opens
      // the right side.
      const int j = o.end - 1;
      if (j >= 4 && j <= s.n() - 5 && s.legal(j)) {
        sets.candidates.insert(j);
        sets.headCuts.insert(j);
      }
    }
  }
}

void listAfterNaXie(Sentence& s, CandidateSets& sets) {
  const auto o = s.last(QStringLiteral("那些"));
  if (!o) return;
  const int k = o->end;
  // The cut follows 那些, so the whole list moves to the right side. Two enumeration marks mean at
  // least three items are expected, and they also guarantee that characters remain after the cut.
  if (k >= 4 && s.right(k).count(u'、') >= 2) addStrong(sets, k);
}

void introductoryTimePhrase(Sentence& s, CandidateSets& sets) {
  if (s.n() < 6) return;
  // Each prefix of 2 to 12 characters is tested, always leaving at least 3 on the right; with 8
  // characters j runs from 2 to 5. Several prefixes may match, and each adds its own cut.
  for (int j = 2; j <= std::min(s.n() - 3, 12); ++j) {
    const QString left = s.left(j);
    if (WordBreaker::isIntroductoryTimePhrase(left) || left == QStringLiteral("有一天")) addClause(sets, j);
  }
}

// Cuts before the phrase and also records the position in leadCuts. A phrase that opens the text
// fails the minimum of 4; haishiAfterRepeatedTime handles texts that begin this way.
void repeatedTime(Sentence& s, CandidateSets& sets) {
  for (const QString& phrase : repeatedTimePhrases()) {
    for (const Occurrence& o : s.occurrences(phrase)) {
      if (o.pos >= 4 && o.pos <= s.n() - 5) {
        addClause(sets, o.pos);
        sets.leadCuts.insert(o.pos);
      }
    }
  }
}

// A passing position gets both labels, clause through addClause and strong directly. Here the
// final check is admissible, where many other rules ask legal.
void demonstratives(Sentence& s, CandidateSets& sets) {
  static const QStringList phrases = wordList(u"这种 这个 那个 这些 那些");
  for (const QString& phrase : phrases) {
    for (const Occurrence& o : s.occurrences(phrase)) {
      if (o.pos >= 4 && o.pos <= s.n() - 4 && !s.incompleteLeft(o.pos) && s.completenessLeft(o.pos) >= 1.0 &&
          s.admissible(o.pos)) {
        addClause(sets, o.pos);
        sets.strongCandidates.insert(o.pos);
      }
    }
  }
}

void numeralWithClassifier(Sentence& s, CandidateSets& sets) {
  static const QStringList phrases = wordList(u"一位 一名 一个 一群 有位 有个");
  static const QStringList strongOpeners = wordList(u"一个其实 一个却 一个也 一个已经 一位其实 一名其实");
  for (const QString& phrase : phrases) {
    for (const Occurrence& o : s.occurrences(phrase)) {
      if (o.pos < 4 || o.pos > s.n() - 4 || s.incompleteLeft(o.pos) || s.completenessLeft(o.pos) < 1.0) continue;
      addClause(sets, o.pos);
      const QString right = s.right(o.pos);
      // Raises the clause cut to strong when the numeral phrase starts a clause of its own, as in
      // 一个已经, and that clause scores at least 2.0. No strong opener begins with 一群, 有位 or 有个, so
      // this rule leaves those as clause cuts.
      if (startsWithAny(right, strongOpeners) && WordBreaker::clauseCompleteness(right) >= 2.0) {
        sets.strongCandidates.insert(o.pos);
      }
    }
  }
}

void pluralPronouns(Sentence& s, CandidateSets& sets) {
  static const QStringList phrases = wordList(u"我们 你们 他们 她们 它们");
  for (const QString& phrase : phrases) {
    for (const Occurrence& o : s.occurrences(phrase)) {
      // The left side must score 2.0, twice what demonstratives asks, and the cut is still only a
      // clause cut.
      if (o.pos >= 4 && o.pos <= s.n() - 4 && !s.incompleteLeft(o.pos) && s.completenessLeft(o.pos) >= 2.0) {
        addClause(sets, o.pos);
      }
    }
  }
}

void connectives(Sentence& s, CandidateSets& sets) {
  static const QStringList phrases = wordList(
      u"有人 没有人 没人 也不能 可是 但是 然而 不过 这才 那就是 第一时间 民间却 它把 让你 而是 我看到 从而 进而 "
      u"里面有 也不用 即便 即使 虽然 尽管 无论 不管 如果 假如 只要 除非");
  static const QStringList lowThreshold = wordList(u"它把 我看到 第一时间 民间却");
  static const QStringList resultLinks = wordList(u"从而 进而");
  static const QStringList meansOpeners = wordList(u"通过 为了 依靠 借助 凭借 由于 因为 如果 虽然");
  static const QStringList subordinators = wordList(u"即便 即使 虽然 尽管 无论 不管 如果 假如 只要 除非");
  static const QStringList turnWords = wordList(u"但是 可是");
  for (const QString& phrase : phrases) {
    // Four phrases accept a left side with a score as low as -8.0; the others need at least 1.0.
    // The incompleteLeft test below still applies to them.
    const double threshold = lowThreshold.contains(phrase) ? -8.0 : 1.0;
    for (const Occurrence& o : s.occurrences(phrase)) {
      if (o.pos < 4 || o.pos > s.n() - 4) continue;
      if (s.incompleteLeft(o.pos)) continue;
      const QString left = s.left(o.pos);
      // In 通过努力学习从而 the opening 通过 leads up to the result, so the two halves belong together and
      // no cut is made before 从而 or 进而.
      if (resultLinks.contains(phrase) && startsWithAny(trimmedSpacesAndTabs(left), meansOpeners)) continue;
      // Keeps a subject with its subordinator: in 今天晚上他如果 the left side ends in 他, and a cut at 5
      // would strand the pronoun.
      if (subordinators.contains(phrase) && endsWithAny(trimmedSpacesAndTabs(left), personalPronouns())) continue;
      // Avoids leaving a bare interjection as the left side. The interjections are one character
      // long and pos is at least 4, so this matters only when commas or spaces pad the left side.
      // 但是 and 可是 are exempt.
      if (!turnWords.contains(phrase) && interjections().contains(trimmedOf(left, u"，, "))) continue;
      if (s.completenessLeft(o.pos) >= threshold && s.legal(o.pos)) addStrong(sets, o.pos);
    }
  }
}

void haishiAfterRepeatedTime(Sentence& s, CandidateSets& sets) {
  if (!startsWithAny(s.text(), repeatedTimePhrases())) return;
  const auto o = s.first(QStringLiteral("还是"));
  // 日复一日他们还是坚持跑步 has 还是 at 6 with 6 characters from there on, so it passes the length tests. With
  // 他 instead of 他们 it would stand at 5 and be refused.
  if (o && o->pos != 0 && o->pos >= 6 && s.n() - o->pos >= 4 && s.legal(o->pos)) addStrong(sets, o->pos);
}

void statementHeads(Sentence& s, CandidateSets& sets) {
  static const QStringList phrases =
      wordList(u"共同点是 原因是 问题是 关键是 结论是 结果是 基本路线是 组成部分是 组成部分分别是 组成部别是");
  for (const QString& phrase : phrases) {
    for (const Occurrence& o : s.occurrences(phrase)) {
      // The cut falls after 是, keeping the head on the left. 原因是 at the start of a text ends at 3
      // and is refused, while 主要原因是 ends at 5 and passes if at least 6 characters follow.
      if (o.end >= 5 && o.end <= s.n() - 6) addStrong(sets, o.end);
    }
  }
}

void starters(Sentence& s, CandidateSets& sets) {
  static const QStringList phrases =
      wordList(u"例如 比如 要是 只是 更不是 而不是 最后 他也 她也 它也 我也 我们也 他们也");
  for (const QString& phrase : phrases) {
    for (const Occurrence& o : s.occurrences(phrase)) {
      if (o.pos >= 4 && o.pos <= s.n() - 4 && !s.incompleteLeft(o.pos) && s.completenessLeft(o.pos) >= 1.0 &&
          s.admissible(o.pos)) {
        addStrong(sets, o.pos);
      }
    }
  }
}

void placeBeforeDirection(Sentence& s, CandidateSets& sets) {
  static const QStringList places = wordList(u"上面 里面 当中 之中 过程中");
  static const QStringList directions = wordList(u"去 来");
  for (const QString& place : places) {
    const int placeLength = characterCount(place);
    for (const QString& direction : directions) {
      for (const Occurrence& o : s.occurrences(place + direction)) {
        // Cuts between place and direction, not before the pair: 过程中来 found at 5 gives 5 + 3 = 8.
        // The length is counted in characters because positions in the sentence are too.
        const int k = o.pos + placeLength;
        if (k >= 6 && k <= s.n() - 6 && s.legal(k)) addStrong(sets, k);
      }
    }
  }
}

void questionAfterPronoun(Sentence& s, CandidateSets& sets) {
  static const QStringList particles = wordList(u"吗 呢 么 嘛");
  for (const QString& pronoun : personalPronouns()) {
    for (const Occurrence& o : s.occurrences(pronoun, 1)) {
      // The particle just before the pronoun closes a question, so the pronoun starts a new
      // clause. In 你吃饭了吗我 the pronoun is at 5 and the left side ends in 吗; at least 4 characters
      // must remain from the pronoun on.
      if (o.pos >= 4 && o.pos <= s.n() - 4 && endsWithAny(s.left(o.pos), particles) && s.admissible(o.pos)) {
        addStrong(sets, o.pos);
      }
    }
  }
}

bool isAsciiLetter(QStringView c) {
  // The size test comes first, so an empty view is never indexed and a character of several code
  // units is not taken for a letter.
  return c.size() == 1 && ((c[0] >= u'a' && c[0] <= u'z') || (c[0] >= u'A' && c[0] <= u'Z'));
}

void letteredItems(Sentence& s, CandidateSets& sets) {
  if (s.n() < 4) return;
  // Stopping at n - 2 keeps s.at(j + 1) inside the text. The cut goes before the letter, so an
  // item mark such as "B." opens the right side instead of being split.
  for (int j = 4; j <= s.n() - 2; ++j) {
    if (isAsciiLetter(s.at(j)) && s.at(j + 1) == u".") addStrong(sets, j);
  }
}

}  // namespace

const QStringList& repeatedTimePhrases() {
  static const QStringList list = wordList(u"日复一日 年复一年 一天又一天 一遍又一遍 一次又一次 长期以来 一直以来");
  return list;
}

void collectCandidatesThroughRule14(Sentence& s, CandidateSets& sets) {
  // This assignment replaces whatever candidates held, so it must come before every rule. The rule
  // order matters too: adverbContinuingClause reads what the four rules before it have added.
  sets.candidates = s.semanticBoundaries();
  contrastWithSubject(s, sets);
  conditionalWithConsequence(s, sets);
  rankedStatement(s, sets);
  erBetweenClauses(s, sets);
  adverbContinuingClause(s, sets);
  leadInBeforeYe(s, sets);
  listAfterNaXie(s, sets);
  introductoryTimePhrase(s, sets);
  repeatedTime(s, sets);
  demonstratives(s, sets);
  numeralWithClassifier(s, sets);
  pluralPronouns(s, sets);
  connectives(s, sets);
  haishiAfterRepeatedTime(s, sets);
}

// Adds to the sets without resetting them, so it has to run after collectCandidatesThroughRule14,
// whose assignment would otherwise drop these candidates.
void collectCandidatesRules15To19(Sentence& s, CandidateSets& sets) {
  statementHeads(s, sets);
  starters(s, sets);
  placeBeforeDirection(s, sets);
  questionAfterPronoun(s, sets);
  letteredItems(s, sets);
}

void collectCandidatesRule20(Sentence& s, CandidateSets& sets) {
  static const QStringList openers = wordList(u"我们看一下 我们再看 来看一下 接着看一下");
  for (const QString& opener : openers) {
    const int length = characterCount(opener);
    // The cut comes right after the opener: 接着看一下 has 5 characters, so a text of 9 or more gets a
    // clause cut at 5.
    if (hasCharacterPrefix(s.text(), opener) && s.n() - length >= 4) addClause(sets, length);
  }
}

}  // namespace detail
}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
