#include "segmentation/word_breaker/semantic_cut_predicates.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/word_breaker/legal_boundary.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/phrase_cut_predicates.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <QStringList>

#include <algorithm>

namespace vorlane {
namespace WordBreaker {

using namespace detail;

namespace {

constexpr QStringView kEdgePunctuation = u"，。！？；：、,.!?;: ";
constexpr QStringView kApproximationCharacters = u"多余来个";
constexpr QStringView kCountCharacters = u"个位名件条种部套只张些";
constexpr QStringView kQuantityUnits = u"个位名件条种部套颗本只张次台座份段所家朵棵辆集季期届号章节层场篇首幅双对批群类级倍成岁年月日天周";
constexpr QStringView kNonCountUnits = u"年月日天周岁成倍";

const QStringList& coordinatingOpeners() {
  static const QStringList list = wordList(u"和 与 及 以及 或 或者");
  return list;
}

const QStringList& nameIntroducingNouns() {
  static const QStringList list =
      wordList(u"男生 女生 男孩 女孩 男人 女人 人物 角色 同学 朋友 同事 老师 学生 医生 导演 演员 作者 作家 歌手 主持人 记者 "
               u"律师 教授 校长 母亲 父亲 妈妈 爸爸 妻子 丈夫 女友 男友 女士 先生 权谋家 哲学家 经济学家 科学家 思想家");
  return list;
}

const QStringList& dependentNominalHeads() {
  static const QStringList list =
      wordList(u"团队 人员 群体 人群 军人 工人 机关 平台 系统 工具 大侠 先生 女士 老师 医生 教授 导演 这点 这个 那个 这些 "
               u"那些 同一");
  return list;
}

const QStringList& dependentClauseStarters() {
  static const QStringList list = wordList(u"然而 但是 不过 可是 因此 所以 并且 而且 却");
  return list;
}

const QStringList& timeEndings() {
  static const QStringList list =
      wordList(u"年代 世纪 时期 时代 阶段 时候 当时 年 月 日 年前 年后 之后 以后 以前 以来");
  return list;
}

const QStringList& timeOpeners() {
  static const QStringList list = wordList(u"到 到了 在 进入 从 直到 等到 截至 当");
  return list;
}

const QStringList& countedTimeEndings() {
  static const QStringList list = wordList(u"年代 世纪 年前 年后 年 月 日");
  return list;
}

bool endsWithClausePunctuation(const QString& text) { return isOneOf(lastCharacter(text), clausePunctuationSet()); }

}  // namespace

bool breaksSemanticUnit(const QString& rawLeft, const QString& rawRight) {
  const QString left = trimmed(rawLeft);
  const QString right = trimmed(rawRight);
  if (left.isEmpty() || right.isEmpty()) return false;
  if (endsWithClausePunctuation(left)) return false;
  if (!isLegalBoundaryBetween(left, right)) return true;
  if (separatesPredicateFromObject(left, right) || separatesOpenPredicateFromVerbComplement(left, right) ||
      separatesModifierFromHead(left, right) || separatesQuestionSubjectFromPredicate(left, right) ||
      separatesVerbFromDemonstrativeObject(left, right)) {
    return true;
  }
  if (separatesSubjectFromPredicateForCalibration(left, right)) return true;
  if (leavesQuantityPhraseOpen(left, right)) return true;
  return separatesAdverbFromVerb(left, right);
}

bool breaksSemanticUnitUnconditionally(const QString& rawLeft, const QString& rawRight) {
  const QString left = trimmed(rawLeft);
  const QString right = trimmed(rawRight);
  if (left.isEmpty() || right.isEmpty()) return false;
  if (endsWithClausePunctuation(left)) return false;
  return leavesDisposalConstructionOpen(left, right);
}

bool leavesDisposalConstructionOpen(const QString& left, const QString& right) {
  const QString clause = lastClause(left);
  if (right.isEmpty() || !isCJKIdeographCharacter(firstCharacter(right))) return false;
  const auto words = lexicalTokens(clause);
  if (words.empty()) return false;
  auto marker = std::find_if(words.rbegin(), words.rend(), [](const LexicalTagger::LexicalToken& w) {
    return (w.token.text == u"把" || w.token.text == u"将") && w.tag == LexicalClass::preposition;
  });
  if (marker == words.rend()) return false;
  int content = 0;
  for (auto it = marker.base(); it != words.end(); ++it) {
    if (it->tag == LexicalClass::number || it->tag == LexicalClass::classifier ||
        it->tag == LexicalClass::determiner || it->tag == LexicalClass::particle) {
      continue;
    }
    const CharacterText chars(it->token.text);
    bool allCounting = true;
    for (int k = 0; k < chars.count() && allCounting; ++k) {
      allCounting = isNumeral(chars.at(k)) || isOneOf(chars.at(k), kCountCharacters);
    }
    if (!allCounting) ++content;
  }
  return content < 2;
}

bool leavesQuantityPhraseOpen(const QString& left, const QString& right) {
  if (left.isEmpty() || right.isEmpty()) return false;
  const QString first = firstCharacter(right);
  if (isNumeral(lastCharacter(left)) && (isOneOf(first, kQuantityUnits) || isNumeral(first))) return true;
  const CharacterText c(lastClause(left));
  const int n = c.count();
  int k = n - 1;
  while (k >= 1 && !(isOneOf(c.at(k), kQuantityUnits) && isNumeral(c.at(k - 1)))) --k;
  if (k < 1) return false;
  const int d = n - 1 - k;
  if (d > 4) return false;
  for (int i = k + 1; i < n; ++i) {
    if (isOneOf(c.at(i), clausePunctuationSet())) return false;
  }
  if (isOneOf(c.at(k), kNonCountUnits)) return false;
  if (d > 0 && c.at(n - 1) != u"的") return false;
  if (!isCJKIdeographCharacter(first)) return false;
  return firstTag(right) != LexicalClass::verb;
}

bool separatesEnumerationMembers(const QString& left, const QString& right) {
  if (!hasCharacterSuffix(trimmedSpacesAndTabs(left), QStringLiteral("、"))) return false;
  if (characterCount(right) >= 12 && right.contains(QStringLiteral("以及"))) return false;
  const auto a = edgeLexicalClass(left, true);
  const auto b = edgeLexicalClass(right, false);
  // Names are nouns in the lexical scheme.
  return a == LexicalClass::noun && b == LexicalClass::noun;
}

bool cutsEnumeration(const QString& left, const QString& right, int hardMax) {
  if (!left.contains(u'、') && !right.contains(u'、')) return false;
  // The clause around the cut.
  const CharacterText lc(left);
  const CharacterText rc(right);
  int from = lc.count();
  while (from > 0 && !isOneOf(lc.at(from - 1), clausePunctuationSet())) --from;
  if (from == lc.count()) return false;  // the cut follows a clause mark
  int to = 0;
  while (to < rc.count() && !isOneOf(rc.at(to), clausePunctuationSet())) ++to;
  const CharacterText clause(lc.mid(from, lc.count()) + rc.mid(0, to));
  const int cut = lc.count() - from;
  std::vector<int> commas;
  for (int k = 0; k < clause.count(); ++k) {
    if (clause.at(k) == u"、") commas.push_back(k);
  }
  if (commas.empty()) return false;
  const auto& tokens = lexicalTokens(clause.text());
  int start = std::max(0, commas.front() - 1);
  for (const auto& t : tokens) {
    if (t.token.end() == commas.front()) start = t.token.start;
  }
  const int before = commas.size() > 1 ? commas[commas.size() - 2] : start - 1;
  int end = std::min(clause.count(), commas.back() + 1 + std::max(1, commas.back() - before - 1));
  for (const auto& t : tokens) {
    if (t.token.start < end && t.token.end() > end) end = t.token.end();
  }
  if (cut <= start || cut >= end) return false;
  if (TextUtil::subtitleDisplayLength(clause.mid(start, end)) <= hardMax) return true;
  // A wider list: between its items, and inside an item only one wider than a line.
  int itemFrom = start;
  int itemTo = end;
  for (const int k : commas) {
    if (k < cut) itemFrom = k + 1;
    if (k >= cut && itemTo == end) itemTo = k;
  }
  return cut != itemFrom && TextUtil::subtitleDisplayLength(clause.mid(itemFrom, itemTo)) <= hardMax;
}

std::optional<LexicalClass> edgeLexicalClass(const QString& text, bool last) {
  const QString inner = trimmedOf(text, kEdgePunctuation);
  if (inner.isEmpty()) return std::nullopt;
  return last ? lastTag(inner) : firstTag(inner);
}

bool isCoordinationBreak(const QString& rawLeft, const QString& rawRight) {
  const QString left = trimmed(rawLeft);
  const QString right = trimmed(rawRight);
  if (!left.contains(u'、')) return false;
  if (!startsWithAny(right, coordinatingOpeners())) return false;
  return !hasCharacterPrefix(right, QStringLiteral("或许"));
}

bool endsWithNameIntroducer(const QString& text) { return endsWithAny(trimmed(text), nameIntroducingNouns()); }

bool startsWithDependentNominalHead(const QString& text) {
  return startsWithAny(trimmed(text), dependentNominalHeads());
}

bool startsWithDependentClauseStarter(const QString& text) {
  return startsWithAny(trimmed(text), dependentClauseStarters());
}

bool startsWithProtectedModifier(const QString& text) {
  const CharacterText t(trimmed(text));
  if (t.count() < 2) return false;
  if (!isLetter(t.at(0)) && !isNumberCharacter(t.at(0))) return false;
  return isOneOf(t.at(1), suffixCharacterSet());
}

bool isIntroductoryTimePhrase(const QString& text) {
  const QString t = trimmed(text);
  const CharacterText chars(t);
  const int m = chars.count();
  if (m < 3 || m > 12) return false;
  if (!endsWithAny(t, timeEndings())) return false;
  if (startsWithAny(t, timeOpeners()) && m > 3) return true;
  for (const QString& ending : countedTimeEndings()) {
    if (!hasCharacterSuffix(t, ending)) continue;
    QString head = t.left(t.size() - ending.size());
    while (isOneOf(lastCharacter(head), kApproximationCharacters)) head.chop(1);
    if (head.isEmpty()) return false;
    return isNumeral(lastCharacter(head));
  }
  for (int k = 0; k < m; ++k) {
    if (isNumeral(chars.at(k))) return true;
  }
  return false;
}

namespace {

constexpr int kTightContext = 8;  // characters either side that the tight-unit test reads
constexpr std::size_t kLongestUnknownWord = 4;  // single characters in a row that may still be one word
constexpr QStringView kPrefixCharacters = u"老小第初阿副总非超准反半全新大高低长短旧";
// The last character of a pronoun or numeral that names a period of time.
constexpr QStringView kPeriodCharacters = u"天年晚夜日月周";
// Verbs of posture and placement that take 在 and a place as their complement.
constexpr QStringView kPlacingVerbs = u"站坐住躺蹲跪靠睡躲藏放摆挂贴停留落写印刻种埋";

const QStringList& complements() {
  static const QStringList list = wordList(
      u"一下 一遍 一次 一会儿 下来 下去 出来 出去 起来 过来 上来 上去 进来 进去 回来 回去 完 好");
  return list;
}

const QStringList& tightOpeners() {
  static const QStringList list = wordList(
      u"今天 明天 昨天 早上 上午 中午 下午 晚上 最后 后来 然后 结果 其实 现在 当时 那时 这时 同时 首先 其次");
  return list;
}

bool isContentClass(LexicalClass c) {
  return c == LexicalClass::noun || c == LexicalClass::verb || c == LexicalClass::adjective ||
         c == LexicalClass::otherWord;
}

bool isSingleIdeograph(const LexicalTagger::LexicalToken& t) {
  return t.token.length == 1 && isCJKIdeographCharacter(t.token.text);
}

// A noun the dictionary tags as a time word (明天, 上午, 年底, 周五).
bool isTimeWord(const LexicalTagger::LexicalToken& t) {
  if (t.tag != LexicalClass::noun || t.token.length < 2) return false;
  const std::string tag = dictionary().tagOf(t.token.text);
  return !tag.empty() && tag.front() == 't';
}

// A pronoun or a numeral that names a day, a night, a week, a month or a
// year (每天, 那天, 那年, 每周, 第二天, 一天): the dictionary files these as
// pronouns and numerals, yet before a time word they open one time phrase
// (每天早上, 第二天上午) as a time word does.
bool namesAPeriod(const LexicalTagger::LexicalToken& t) {
  if (t.token.length < 2) return false;
  if (t.tag != LexicalClass::pronoun && t.tag != LexicalClass::number && t.tag != LexicalClass::determiner) return false;
  return isOneOf(lastCharacter(t.token.text), kPeriodCharacters);
}

// A verb the dictionary also files as a noun (工作, 管理, 讨论).
bool isVerbalNoun(const LexicalTagger::LexicalToken& t) {
  return t.tag == LexicalClass::verb && t.token.length >= 2 && dictionary().tagOf(t.token.text) == "vn";
}

// Words that modify a verb as adverbs do although the dictionary files them
// elsewhere (基本完成), the degree words among them as numerals, a noun and
// a pronoun (十分认真, 有点累, 多么美).
const QStringList& adverbialWords() {
  static const QStringList list = wordList(u"基本 十分 万分 有点 多么");
  return list;
}

// Determiners that never stand alone: they bind the word after them (各大城市, 每一位, 某地).
constexpr QStringView kBoundDeterminers = u"各每某诸";
// Verbs of one character that take no object of their own: a copula, an
// auxiliary or a verb of saying before the clause it introduces.
constexpr QStringView kNoObjectVerbs = u"是在有要会能说";
// What follows a clock time and belongs to it (四点半, 三点一刻, 五点多).
const QStringList& clockFractions() {
  static const QStringList list = wordList(u"半 一刻 三刻 多 整 钟");
  return list;
}

// A number that tells the time of day (七点, 九点半, 六点钟), alone or before
// the 点 the tokenizer keeps apart from a digit run (7 点).
bool isClockTime(const std::vector<LexicalTagger::LexicalToken>& tokens, std::size_t k) {
  const auto& t = tokens[k];
  if (t.tag != LexicalClass::number || !isNumeral(firstCharacter(t.token.text))) return false;
  if (t.token.text.contains(u'点')) return true;
  return k + 1 < tokens.size() && tokens[k + 1].token.start == t.token.end() && tokens[k + 1].token.text == u"点";
}

// A time word, or a word that ends in one (今天下午, 每天晚上, 下周一, which the
// dictionary files as a name, an idiom, a fixed expression).
bool endsWithTimeWord(const LexicalTagger::LexicalToken& t) {
  if (isTimeWord(t)) return true;
  if (t.token.length <= 2) return false;
  const std::string tag = dictionary().tagOf(lastCharacters(t.token.text, 2));
  return !tag.empty() && tag.front() == 't';
}

}  // namespace

bool splitsTightUnit(const std::vector<LexicalTagger::LexicalToken>& tokens, int b,
                     const std::function<bool(int)>& startsName) {
  std::size_t prevIndex = tokens.size();
  std::size_t nextIndex = tokens.size();
  // Tokens are in text order and do not overlap: only the ones around b matter.
  const auto first = std::partition_point(tokens.begin(), tokens.end(),
                                          [&](const LexicalTagger::LexicalToken& t) { return t.token.end() < b; });
  for (auto it = first; it != tokens.end() && it->token.start <= b; ++it) {
    const auto k = static_cast<std::size_t>(it - tokens.begin());
    if (it->token.start < b && it->token.end() > b) return true;  // inside a word
    if (it->token.end() == b) prevIndex = k;
    if (it->token.start == b && nextIndex == tokens.size()) nextIndex = k;
  }
  // Only words that touch: punctuation or a space between them is a seam of its own.
  if (prevIndex == tokens.size() || nextIndex == tokens.size()) return false;
  const auto& prev = tokens[prevIndex];
  const auto& next = tokens[nextIndex];
  const auto touching = [&](std::size_t a) { return tokens[a].token.end() == tokens[a + 1].token.start; };
  const LexicalTagger::LexicalToken* beforePrev =
      prevIndex > 0 && touching(prevIndex - 1) ? &tokens[prevIndex - 1] : nullptr;

  // A verb, or a verb with its aspect particle (摔了一下, 听着音乐).
  const bool aspect = isOneOf(prev.token.text, u"了着过") && beforePrev != nullptr &&
                      beforePrev->tag == LexicalClass::verb;
  if ((prev.tag == LexicalClass::verb || aspect) && startsWithAny(next.token.text, complements())) return true;
  // A verb of posture or placement and the 在 that places it (站在最左边, 放在桌上).
  if (prev.tag == LexicalClass::verb && prev.token.length == 1 && isOneOf(prev.token.text, kPlacingVerbs) &&
      hasCharacterPrefix(next.token.text, QStringLiteral("在"))) {
    return true;
  }
  // Two time words name one time (明天上午, 去年年底, 周五下午), and so does a
  // word that names a day or a year before one (每天早上, 第二天上午).
  if (isTimeWord(next) && (endsWithTimeWord(prev) || namesAPeriod(prev))) return true;
  // A time word and the clock time after it name one time (晚上七点, 凌晨两点,
  // 半夜一点), and a clock time keeps its fraction (四点半).
  if (isClockTime(tokens, nextIndex) && (endsWithTimeWord(prev) || namesAPeriod(prev))) return true;
  if (isClockTime(tokens, prevIndex) && containsWord(clockFractions(), next.token.text)) return true;
  // An adverb stays with the verb or adjective it modifies (逐步回落, 同比增长,
  // 十分认真), and with the word it makes an adverbial of with 地 (很耐心地,
  // 相当熟练地, which the dictionary takes for nouns).
  const bool adverb =
      prev.tag == LexicalClass::adverb || containsWord(adverbialWords(), prev.token.text) || isAdverbialWord(prev);
  if (adverb && (next.tag == LexicalClass::verb || next.tag == LexicalClass::adjective)) return true;
  if (adverb && next.token.text != u"地" &&
      (hasCharacterSuffix(next.token.text, QStringLiteral("地")) ||
       (nextIndex + 1 < tokens.size() && touching(nextIndex) && tokens[nextIndex + 1].token.text == u"地"))) {
    return true;
  }
  // An A-not-A question is one word (吃得饱 | 不饱, 方便 | 不方便), and a verb
  // keeps the complement its 得 opens (穿得 | 暖, 跑得 | 快).
  if (hasCharacterPrefix(next.token.text, QStringLiteral("不"))) {
    const QString after = next.token.length > 1 ? next.token.text.mid(1, 1)
                          : nextIndex + 1 < tokens.size() && touching(nextIndex)
                              ? firstCharacter(tokens[nextIndex + 1].token.text)
                              : QString();
    if (!after.isEmpty() &&
        (after == firstCharacter(prev.token.text) || after == lastCharacter(prev.token.text))) {
      return true;
    }
  }
  if (prev.token.text == u"得" && beforePrev != nullptr && beforePrev->tag == LexicalClass::verb &&
      (next.tag == LexicalClass::adjective || next.tag == LexicalClass::verb)) {
    return true;
  }
  // A determiner that never stands alone binds the word after it (各 | 大城市,
  // 每 | 一位), and so does one made of it before a noun (各位 | 家长, 每个 | 孩子).
  if (prev.tag == LexicalClass::determiner && isOneOf(firstCharacter(prev.token.text), kBoundDeterminers) &&
      (prev.token.length == 1 || next.tag == LexicalClass::noun)) {
    return true;
  }
  // A verb of one character keeps its short object, a noun, a pronoun or a
  // verbal noun (写 | 报告, 陪 | 你, 做 | 实验): it never ends a line alone. An
  // object that opens a compound (懂 | 网站设计) is no short one.
  if (prev.tag == LexicalClass::verb && isSingleIdeograph(prev) && !isOneOf(prev.token.text, kNoObjectVerbs) &&
      (next.tag == LexicalClass::noun || next.tag == LexicalClass::pronoun || isVerbalNoun(next)) &&
      next.token.length <= 2) {
    const bool compound = nextIndex + 1 < tokens.size() && touching(nextIndex) &&
                          (tokens[nextIndex + 1].tag == LexicalClass::noun || isVerbalNoun(tokens[nextIndex + 1]));
    if (!compound) return true;
  }
  // A noun and the verbal noun after it name one activity (用户调查, 经济发展).
  if (prev.tag == LexicalClass::noun && isVerbalNoun(next)) return true;
  if (startsWithAny(next.token.text, tightOpeners())) return false;
  // An abbreviation before its verb opens the predicate (利润 | 同比增长): it is
  // no noun of a compound with the noun before it.
  if (next.tag == LexicalClass::noun && !opensPredicate(tokens, nextIndex) && !(startsName && startsName(b))) {
    if (prev.tag == LexicalClass::noun) return true;
    // A verbal noun after 的 or a noun names a kind of thing (多年的工作经验); after
    // anything else it may be the verb of its object (讨论 | 电动汽车).
    if (isVerbalNoun(prev) && beforePrev != nullptr &&
        (beforePrev->token.text == u"的" || beforePrev->tag == LexicalClass::noun)) {
      return true;
    }
    if (prev.token.length == 1 &&
        (prev.tag == LexicalClass::adjective || isOneOf(prev.token.text, kPrefixCharacters))) {
      return true;
    }
    if (aspect && prev.token.text != u"过") return true;
  }
  // A short run of single characters that no dictionary word covers stands
  // for one word the dictionary lacks (风控); a long run is no word at all.
  const auto single = [&](std::size_t k) {
    const auto& t = tokens[k];
    return isSingleIdeograph(t) && isContentClass(t.tag) && !isOneOf(t.token.text, u"是在有要会能说");
  };
  if (!single(prevIndex) || !single(nextIndex)) return false;
  std::size_t from = prevIndex;
  while (from > 0 && touching(from - 1) && single(from - 1)) --from;
  std::size_t to = nextIndex;
  while (to + 1 < tokens.size() && touching(to) && single(to + 1)) ++to;
  return to - from + 1 <= kLongestUnknownWord;
}

bool splitsTightUnit(const QString& left, const QString& right) {
  const QString l = lastCharacters(left, kTightContext);
  const QString r = firstCharacters(right, kTightContext);
  if (l.isEmpty() || r.isEmpty()) return false;
  const int b = characterCount(l);
  return splitsTightUnit(lexicalTokens(l + r), b, [&](int at) {
    for (const auto& t : nameTokens(l + r)) {
      if (t.token.start == at && t.tag == NameType::personalName) return true;
    }
    return false;
  });
}

}  // namespace WordBreaker
}  // namespace vorlane
