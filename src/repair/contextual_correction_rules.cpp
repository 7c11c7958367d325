/*
 * Corrects misrecognised subtitle text in passes that take the lines by value, edit them and
 * return them with a record of each edit: line index, whole text before, whole text after. The
 * phrase and document passes run fixed tables of guarded replacements; the guard judges one line,
 * while a group of document rules is first switched on by the joined transcript. The neighbour
 * pass also looks one line ahead. The title pass first learns marked terms from all lines and then
 * marks bare ones. Constants built on first use are the only state the calls share.
 */
#include "repair/contextual_correction_rules.h"

#include "platform/language/word_tokenizer.h"
#include "platform/transform/characters.h"

#include <QSet>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

namespace vorlane::ContextualCorrectionRules {
namespace {

using Change = ContextualASRCorrector::Change;
using Guard = std::function<bool(const QString&)>;

// A replacement that fires only when the guard accepts the line. The guard sees the whole text and
// not the position of from, so it cannot tell one occurrence from another.
struct Rule {
  QString from;
  QString to;
  Guard guard;
};

// Answers at once, where anyOf builds a test that is stored and asked later.
bool containsAny(const QString& text, std::initializer_list<const char*> needles) {
  return std::any_of(needles.begin(), needles.end(),
                     [&](const char* needle) { return text.contains(QString::fromUtf8(needle)); });
}

// A guard "contains one of".
Guard anyOf(std::initializer_list<const char*> any) {
  // The needles are copied into strings that the returned lambda owns: the array behind an
  // initializer_list ends with the calling expression, while the guard lives on in a static table.
  QStringList needles;
  for (const char* n : any) needles << QString::fromUtf8(n);
  return [needles](const QString& text) {
    return std::any_of(needles.begin(), needles.end(), [&](const QString& n) { return text.contains(n); });
  };
}

// The second guard is asked only when the first one accepts.
Guard both(Guard a, Guard b) {
  return [a = std::move(a), b = std::move(b)](const QString& text) { return a(text) && b(text); };
}

Rule rule(const char* from, const char* to, Guard guard) {
  return Rule{QString::fromUtf8(from), QString::fromUtf8(to), std::move(guard)};
}

// Built once, on the first call. Order matters: applyPhraseTable lets each rule see the line as
// the rules above it left it.
const std::vector<Rule>& phraseRules() {
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> r;
    // The first half of the guard repeats from, the second half is the evidence: 爸爸妈对吗 is
    // rewritten, 爸爸妈来了 is not.
    r.push_back(rule("爸爸妈", "爸爸妈妈", both(anyOf({"爸爸妈"}), anyOf({"错了吗", "判断力", "对吗"}))));
    r.push_back(rule("seting", "setting", [](const QString& text) {
      return text.contains(QString::fromUtf8("屏幕"), Qt::CaseInsensitive) ||
             text.contains(QString::fromUtf8("点击"), Qt::CaseInsensitive);
    }));
    r.push_back(rule("巡赏钱", "悬赏钱", anyOf({"钱再多", "奖金", "领取"})));
    // Where the guard word is part of from, as 推荐 is here, the rule fires wherever from occurs.
    r.push_back(rule("暗头推荐", "按头推荐", anyOf({"推荐"})));
    r.push_back(rule("按头推介", "按头推荐", anyOf({"按头"})));
    r.push_back(rule("精神货必", "精神货币", anyOf({"精神", "通行全球"})));
    r.push_back(rule("精神货避", "精神货币", anyOf({"精神", "通行全球"})));
    r.push_back(rule("跑步赢百米赛跑", "跑不赢百米赛跑", anyOf({"百米赛跑"})));
    r.push_back(rule("人都爱三", "人人都爱三", anyOf({"爱三", "换位思考"})));
    r.push_back(rule("人都爱3", "人人都爱3", anyOf({"爱3", "换位思考"})));
    // 渐地 is the tail of its own replacement, so a plain replace would turn a correct 渐渐地 into
    // 渐渐渐地. The split in applyPhraseTable prevents this; 息相关 and 人都爱三 rely on it too.
    r.push_back(rule("渐地", "渐渐地",
                     both(anyOf({"渐地"}), anyOf({"变少", "减少", "消失", "改变", "变得", "增加", "加深"}))));
    r.push_back(rule("息相关", "息息相关", anyOf({"经济结构", "密切"})));
    return r;
  }();
  return rules;
}

// A document rule group: its rules are used when `enabled` holds for the
// joined transcript.
struct Group {
  std::function<bool(const QString&)> enabled;
  std::vector<Rule> rules;
};

bool hasZCue(const QString& transcript) {
  return containsAny(transcript, {"网络原生", "網路原生", "复古潮", "復古潮"});
}

// Matched against the joined transcript, so it also finds a Z that ends one line and a 时代 that
// begins the next.
const QRegularExpression& zPattern() {
  static const QRegularExpression pattern(QString::fromUtf8("[Zz](?:时代|時代|时带|時帶|世代|世代)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

Guard containsFrom(const char* from) { return anyOf({from}); }

// Once its group is enabled, such a rule rewrites from in every line, with no further evidence
// asked of the line.
Rule simple(const char* from, const char* to) { return rule(from, to, containsFrom(from)); }

// The enabling cue and the replaced text differ on purpose in reach: the cue may run across a line
// break because the texts are joined, but the replacement works within single lines.
const std::vector<Group>& documentGroups() {
  static const std::vector<Group> groups = [] {
    std::vector<Group> g;
    // Z followed by 时代 can be a plain phrase, so the group needs both a cue from hasZCue and a
    // match of the pattern somewhere in the transcript.
    g.push_back(Group{[](const QString& t) { return hasZCue(t) && zPattern().match(t).hasMatch(); },
                      {simple("Z时带", "Z世代"), simple("Z时代", "Z世代"), simple("Z時帶", "Z世代"),
                       simple("Z時代", "Z世代"), simple("z时代", "Z世代"), simple("z時代", "Z世代")}});
    // The longer phrase only enables the group. After that each 3分之2 in the transcript becomes
    // 三分之二, including those in lines without 显示有.
    g.push_back(Group{[](const QString& t) { return containsAny(t, {"显示有3分之2", "顯示有3分之2"}); },
                      {simple("3分之2", "三分之二")}});
    g.push_back(Group{[](const QString& t) { return containsAny(t, {"曾经红旗一时", "曾經紅旗一時"}); },
                      {simple("红旗一时", "红极一时"), simple("紅旗一時", "紅極一時")}});
    g.push_back(Group{[](const QString& t) { return containsAny(t, {"过去本身的向网", "過去本身的向網"}); },
                      {simple("向网", "向往"), simple("向網", "向往")}});
    g.push_back(Group{[](const QString& t) { return containsAny(t, {"底四代", "底世代"}); },
                      {simple("底四代", "Z世代"), simple("底世代", "Z世代")}});
    // The guard keeps a line that already has the full phrase from doubling 那.
    auto withoutTo = [](const char* from, const char* to) {
      // Converted once here and captured by value, since the guard outlives this call of the
      // lambda.
      const QString f = QString::fromUtf8(from);
      const QString t = QString::fromUtf8(to);
      return Rule{f, t, [f, t](const QString& text) { return text.contains(f) && !text.contains(t); }};
    };
    g.push_back(Group{[](const QString& t) { return containsAny(t, {"段应该活得", "段應該活得"}); },
                      {withoutTo("段应该活得", "那段应该活得"), withoutTo("段應該活得", "那段應該活得")}});
    return g;
  }();
  return groups;
}

// The characters of the text after its first n characters.
QString dropLeadingCharacters(const QString& text, int n) {
  // The count n is in characters but mid works in UTF-16 units; the size of the leading part
  // converts one into the other.
  return text.mid(leadingCharacters(text, n).size());
}

struct MarkPair {
  QString open;
  QString close;
};

// The order has an effect in propagateTitleMarks: if one line holds both 《三体》 and 「三体」, the later
// pair is scanned last and its marks are the ones remembered.
const std::vector<MarkPair>& titleMarkPairs() {
  static const std::vector<MarkPair> pairs = {
      {QString::fromUtf8("《"), QString::fromUtf8("》")},
      {QString::fromUtf8("「"), QString::fromUtf8("」")},
      {QString::fromUtf8("『"), QString::fromUtf8("』")},
      {QString::fromUtf8("“"), QString::fromUtf8("”")},
  };
  return pairs;
}

const QStringList& titleCueWords() {
  static const QStringList words = [] {
    QStringList w;
    for (const char* s : {"这本书", "这部书", "这部电影", "这部影片", "作品", "作者", "导演", "小说", "专辑", "影片"})
      w << QString::fromUtf8(s);
    return w;
  }();
  return words;
}

bool containsCueWord(const QString& text) {
  const QStringList& cues = titleCueWords();
  return std::any_of(cues.begin(), cues.end(), [&](const QString& cue) { return text.contains(cue); });
}

}  // namespace

PassResult applyPhraseTable(std::vector<SubtitleItem> items) {
  PassResult result;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    // A reference, so a rewrite by one rule is what the next rule's guard and search see.
    QString& text = items[i].text;
    for (const Rule& r : phraseRules()) {
      if (!r.guard(text) || !text.contains(r.from)) continue;
      // Cut at the replacement first so an occurrence of `from` that already
      // belongs to `to` stays as it is (爸爸妈妈 keeps its length).
      QStringList pieces = text.split(r.to, Qt::KeepEmptyParts);
      // Traced on 爸爸妈和爸爸妈妈对吗: the split at 爸爸妈妈 gives 爸爸妈和 and 对吗, only the first piece changes,
      // and joining gives 爸爸妈妈和爸爸妈妈对吗.
      for (QString& piece : pieces) piece.replace(r.from, r.to);
      const QString rewritten = pieces.join(r.to);
      // Reached without a change when each from was already part of a to, as in 爸爸妈妈对吗; no change
      // is reported then.
      if (rewritten == text) continue;
      // Must come before the assignment below, because text refers to the item and still holds the
      // old wording here.
      result.changes.emplace_back(i, text, rewritten);
      text = rewritten;
    }
  }
  result.items = std::move(items);
  return result;
}

PassResult applyDocumentRules(std::vector<SubtitleItem> items) {
  QString transcript;
  for (const SubtitleItem& item : items) transcript += item.text;

  std::vector<const Rule*> rules;
  for (const Group& group : documentGroups()) {
    if (!group.enabled(transcript)) continue;
    // Pointers into the static table of documentGroups, which is not modified after it is built,
    // so they stay valid.
    for (const Rule& r : group.rules) rules.push_back(&r);
  }
  PassResult result;
  // Returning early loses no split Z时代: the joined transcript matches zPattern across the break,
  // so with a cue present the Z group is enabled and the list is not empty.
  if (rules.empty()) {
    result.items = std::move(items);
    return result;
  }

  const bool zContext = hasZCue(transcript);
  static const QStringList boundaryPrefixes = {QString::fromUtf8("时带"), QString::fromUtf8("时代"),
                                               QString::fromUtf8("時帶"), QString::fromUtf8("時代")};
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const QString before = items[i].text;
    QString text = before;
    // The first line has no predecessor to end in Z.
    if (zContext && i >= 1) {
      const QString& previous = items[i - 1].text;
      if (hasCharacterSuffix(previous, QStringLiteral("Z")) || hasCharacterSuffix(previous, QStringLiteral("z"))) {
        for (const QString& prefix : boundaryPrefixes) {
          if (!hasCharacterPrefix(text, prefix)) continue;
          // Each prefix is two characters long, so two are dropped and 世代 takes their place. With
          // a previous line ending in Z, 时代的人 becomes 世代的人; the previous line itself is not
          // touched.
          text = QString::fromUtf8("世代") + dropLeadingCharacters(text, 2);
          break;
        }
      }
    }
    for (const Rule* r : rules) {
      // The guard is asked again for each rule, on the text already changed by the split repair
      // and by earlier rules.
      if (r->guard(text)) text.replace(r->from, r->to);
    }
    // Compared once after all the rules, so several replacements in one line are reported as a
    // single change.
    if (text != before) {
      result.changes.emplace_back(i, before, text);
      items[i].text = text;
    }
  }
  result.items = std::move(items);
  return result;
}

PassResult applyNeighbourRules(std::vector<SubtitleItem> items) {
  const auto u = [](const char* s) { return QString::fromUtf8(s); };
  // The next line is read as it stood before this pass.
  std::vector<QString> original;
  // A snapshot of all texts, because items is overwritten line by line in the loop below.
  original.reserve(items.size());
  for (const SubtitleItem& item : items) original.push_back(item.text);

  PassResult result;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const QString before = original[i];
    // The last line gets an empty next line, so rules that need evidence from there cannot fire on
    // it.
    const QString next = i + 1 < static_cast<int>(items.size()) ? original[i + 1] : QString();
    QString text = before;
    if (text.contains(u("放在冲击")) && next.contains(u("追捕")) && next.contains(u("审判")))
      text.replace(u("放在冲击"), u("放在通缉"));
    // 往往不完全 split over two lines, the first 往 lost.
    if (text.contains(u("影响")) && text.contains(u("判断")) && hasCharacterSuffix(text, u("往不")) &&
        hasCharacterPrefix(next, u("完全")))
      text = leadingCharacters(text, characterCount(text) - 2) + u("往往不");
    if (text.contains(u("很意爱的"))) text.replace(u("很意爱的"), u("很意外的"));
    if (text.contains(u("成年旧案")) || text.contains(u("成年就案"))) {
      text.replace(u("成年旧案"), u("陈年旧案"));
      text.replace(u("成年就案"), u("陈年旧案"));
    }
    if (text != before) {
      result.changes.emplace_back(i, before, text);
      items[i].text = text;
    }
  }
  result.items = std::move(items);
  return result;
}

PassResult applyRegularExpressionRewrite(std::vector<SubtitleItem> items) {
  // The optional 其实 is captured apart so that it stays outside the marks. The classes exclude
  // sentence punctuation and 《》, so a match stays within one clause, and 《红楼梦、西游记》的作者 is not
  // wrapped again because 》 stands directly before 的作者.
  static const QRegularExpression pattern(
      QString::fromUtf8("(其实)?([^，。！？《》]{1,12}、[^，。！？《》]{1,12})的作者"),
      QRegularExpression::UseUnicodePropertiesOption);
  PassResult result;
  // With an unusable pattern the lines are returned unchanged and no change is reported.
  if (!pattern.isValid()) {
    result.items = std::move(items);
    return result;
  }
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const QString& before = items[i].text;
    QString rewritten;
    qsizetype last = 0;
    auto matches = pattern.globalMatch(before);
    while (matches.hasNext()) {
      const QRegularExpressionMatch m = matches.next();
      rewritten += before.mid(last, m.capturedStart() - last);
      // When 其实 is absent, captured(1) is an empty string and adds nothing.
      rewritten += m.captured(1) + QString::fromUtf8("《") + m.captured(2) + QString::fromUtf8("》的作者");
      last = m.capturedEnd();
    }
    // Zero can only mean that nothing matched: a match contains at least 、 and 的作者, so its end is
    // above zero.
    if (last == 0) continue;  // no match
    rewritten += before.mid(last);
    if (rewritten == before) continue;
    // before refers to the item's own text, so the change is recorded ahead of the assignment that
    // overwrites it.
    result.changes.emplace_back(i, before, rewritten);
    items[i].text = rewritten;
  }
  result.items = std::move(items);
  return result;
}

namespace {

// Marks every occurrence of `inner` that is a whole word of the line and not
// already inside a pair of marks; the others stay as they are (三体育馆 is no
// 三体, and 「三体」 is quoted already).
QString markingWholeWords(const QString& text, const QString& inner, const QString& markedTerm,
                          const WordTokenizer& tokenizer) {
  // Token positions count characters while indexOf counts UTF-16 units; this table maps a
  // character index to its unit offset, with one extra entry for the end of the text.
  const std::vector<int> units = graphemeBoundaries(text);
  const int n = static_cast<int>(units.size()) - 1;
  // Both ends of the line count as word boundaries whatever the tokenizer returns.
  QSet<int> boundaries{0, static_cast<int>(text.size())};
  for (const WordTokenizer::Token& token : tokenizer.tokenize(text)) {
    if (token.start >= 0 && token.start <= n) boundaries.insert(units[size_t(token.start)]);
    if (token.end() >= 0 && token.end() <= n) boundaries.insert(units[size_t(token.end())]);
  }
  QString out;
  qsizetype from = 0;
  // The search advances by the length of inner, so inner must not be empty or the loop would not
  // move. The caller only passes terms of two or more characters.
  for (qsizetype at = text.indexOf(inner); at >= 0; at = text.indexOf(inner, at + inner.size())) {
    const qsizetype end = at + inner.size();
    // Only the two edges are tested, so a term that the tokenizer cuts into several words still
    // qualifies.
    if (!boundaries.contains(int(at)) || !boundaries.contains(int(end))) continue;
    const QStringView before = QStringView(text).left(at);
    const QStringView after = QStringView(text).mid(end);
    // Judged on the input text and not on out, so marks added for an earlier occurrence in this
    // call do not make a later one look enclosed.
    const bool enclosed = std::any_of(titleMarkPairs().begin(), titleMarkPairs().end(), [&](const MarkPair& pair) {
      return before.contains(pair.open) && after.contains(pair.close);
    });
    // A skipped occurrence needs no copying here: from stays put, and the next copy takes it along
    // with the text around it.
    if (enclosed) continue;
    out += QStringView(text).mid(from, at - from);
    out += markedTerm;
    from = end;
  }
  // from moves only when something was marked, and then to an offset above zero.
  if (from == 0) return text;
  out += QStringView(text).mid(from);
  return out;
}

}  // namespace

PassResult propagateTitleMarks(std::vector<SubtitleItem> items) {
  // Marked terms: inner term → the inner term inside its marks; a later
  // finding of the same inner term wins.
  QHash<QString, QString> marked;
  for (const SubtitleItem& item : items) {
    const QStringList chars = graphemeClusters(item.text);
    const int n = static_cast<int>(chars.size());
    for (const MarkPair& pair : titleMarkPairs()) {
      int k = 0;
      while (k < n) {
        if (chars[k] != pair.open) {
          ++k;
          continue;
        }
        int l = k + 1;
        while (l < n && chars[l] != pair.close) ++l;
        // An opening mark that is never closed, or that encloses nothing, is stepped over by one
        // character.
        if (l >= n || l == k + 1) {
          ++k;
          continue;
        }
        // Single-character terms are not learned, since one character turns up in too many
        // ordinary words.
        if (l - k - 1 >= 2) {
          const QString inner = chars.mid(k + 1, l - k - 1).join(QString());
          marked.insert(inner, pair.open + inner + pair.close);
        }
        k = l + 1;
      }
    }
  }

  // A term inside a longer known term is dropped: the longer one is marked instead.
  const QStringList collected = marked.keys();
  for (const QString& term : collected) {
    const int length = characterCount(term);
    // Compared with the full snapshot, including terms already removed, so the outcome does not
    // depend on hash order. After 《夏天的风》 and 《夏天》 only 夏天的风 remains, and a bare 夏天 stays unmarked.
    const bool nested = std::any_of(collected.begin(), collected.end(), [&](const QString& other) {
      return characterCount(other) > length && other.contains(term);
    });
    if (nested) marked.remove(term);
  }

  PassResult result;
  if (marked.isEmpty() || items.empty()) {
    result.items = std::move(items);
    return result;
  }

  // Longest terms first; equal lengths in code-unit order, so runs are reproducible.
  std::vector<std::pair<QString, QString>> terms;
  for (auto it = marked.cbegin(); it != marked.cend(); ++it) terms.emplace_back(it.key(), it.value());
  std::sort(terms.begin(), terms.end(), [](const auto& a, const auto& b) {
    const int la = characterCount(a.first);
    const int lb = characterCount(b.first);
    return la != lb ? la > lb : a.first < b.first;
  });

  const bool transcriptHasCue =
      std::any_of(items.begin(), items.end(), [](const SubtitleItem& item) { return containsCueWord(item.text); });
  const WordTokenizer tokenizer;
  const QString de = QString::fromUtf8("的");

  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    QString text = items[i].text;
    for (const auto& [inner, markedTerm] : terms) {
      const qsizetype dePos = inner.indexOf(de);
      if (dePos >= 0) {
        // Repairs a mark closed too early. For 夏天的风 the first 的 is at 2, so the variant is 《夏天》的风
        // and becomes 《夏天的风》. This step needs no cue word, and it looks for 《》 even if the term
        // was learned with other marks.
        const QString variant = QString::fromUtf8("《") + inner.left(dePos) + QString::fromUtf8("》") + de +
                                inner.mid(dePos + de.size());
        if (text.contains(variant)) {
          const QString before = text;
          text.replace(variant, markedTerm);
          if (text != before) result.changes.emplace_back(i, before, text);
        }
      }
      // From here on the tests concern the whole line: if it already holds the marked term, or its
      // first bare hit is enclosed, this term leaves the line alone.
      if (text.contains(markedTerm)) continue;
      if (!text.contains(inner)) continue;
      if (isEnclosedInQuoteMarks(inner, text)) continue;
      if (!transcriptHasCue && !containsCueWord(text)) continue;
      const QString before = text;
      text = markingWholeWords(text, inner, markedTerm, tokenizer);
      // Recorded per term, so one line can report several changes, each starting from the text the
      // previous one left.
      if (text != before) result.changes.emplace_back(i, before, text);
    }
    items[i].text = text;
  }
  result.items = std::move(items);
  return result;
}

bool isEnclosedInQuoteMarks(const QString& needle, const QString& text) {
  const qsizetype at = text.indexOf(needle);
  // An empty needle would be found at offset 0, so it is refused explicitly.
  if (needle.isEmpty() || at < 0) return false;
  const QString before = text.left(at);
  const QString after = text.mid(at + needle.size());
  return std::any_of(titleMarkPairs().begin(), titleMarkPairs().end(), [&](const MarkPair& pair) {
    return before.contains(pair.open) && after.contains(pair.close);
  });
}

}  // namespace vorlane::ContextualCorrectionRules
