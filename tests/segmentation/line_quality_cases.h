#pragma once

// Spoken sentences whose lines must keep their text and marks and must not
// break inside the braced spans, one table per kind of fault, shared by the
// segmentation tests and the realign tests. Braces mark a span; square
// brackets mark a glossary term of the sentence, a span as well. Both are
// removed before the sentence is cut.

#include "core/subtitle_item.h"
#include "core/text_util.h"
#include "core/timed_word.h"
#include "platform/language/word_tokenizer.h"
#include "platform/transform/characters.h"
#include "segmentation/word_breaker/legal_boundary.h"
#include "segmentation/word_breaker/word_boundaries.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

namespace vorlane::test {

struct LineQualityCase {
  const char* kind;
  const char* marked;  // the sentence with braces around the spans
};

inline const std::vector<LineQualityCase>& lineQualityCases() {
  static const std::vector<LineQualityCase> cases = {
      {"number", "我今天量了一下体温，是{37.8度}，所以下午就请假回家好好休息了。"},
      {"number", "这个月的房贷利率下调到了{3.95%}，很多人都开始打算提前还款了。"},
      {"number", "朋友说这双鞋在国外只要{59.99美元}，比国内便宜了将近一半的价钱。"},
      {"number", "明天早上的气温会降到{-3℃}左右，大家出门的时候记得多穿一点。"},
      {"number", "我们公司去年的营收达到了{1,200万元}，比前年多了差不多三成。"},
      {"number", "比赛改到今天晚上{7:30}开始，请大家提前半个小时到场馆门口集合。"},
      {"space", "我昨天把笔记本的系统升级到了{Windows 11}，结果好几个软件都打不开了。"},
      {"space", "她一直都想换一台{Galaxy S24 Ultra}，可是价格实在是太贵了一点。"},
      {"space", "这个游戏只能在{PlayStation 5}上面玩，别的主机现在都还不支持。"},
      {"quote", "妈妈在门口喊了一声：{“快下来吃饭！”}我们几个赶紧放下了手里的游戏。"},
      {"quote", "老板看着大家问：{“这个月的目标完成了吗？”}会议室里一下子就安静了。"},
      {"quote", "“这个办法确实不错，”老张点点头说，“但是我们的预算恐怕不够用。”"},
      {"time", "这部{《二十年后》}我在大学的时候就看过了，到现在还记得里面的很多情节。"},
      {"time", "我爸在这家工厂里面已经干了{三十年多}了，厂里的每台机器我爸都很熟悉。"},
      {"time", "新的地铁线路预计{2028年年底}全线通车，到时候大家上班就方便多了。"},
      {"time", "这个项目我们必须{在三年内}全部完成，所以每个阶段都不能拖延。"},
      {"phrase", "接下来我给大家{演示一下}怎么用手机快速地把照片传到电脑上面去。"},
      {"phrase", "她一边{看着电视}一边吃饭，妈妈说了她好几次她都不听。"},
      {"phrase", "{大数据}在{金融风控}领域里面的应用已经越来越普遍了，很多银行都在用。"},
      {"phrase", "孩子们一听到下课铃声就从教室里面{跑了出来}，操场上一下子热闹了起来。"},
      {"phrase", "我刚买的这台{新电脑}运行速度特别快，打游戏的时候一点都不卡。"},
      {"phrase", "她说：“我不是不想帮你，我是真的{没有时间}。”说完就转身走了。"},
      {"phrase", "你看这张照片，{站在}最左边的那个人就是我的大学室友。"},
  };
  return cases;
}

// A line's width as the hard maximum bounds it: without the marks it ends with.
inline int lineWidth(const QString& line) {
  return TextUtil::subtitleDisplayLength(TextUtil::removingTrailingSubtitlePunctuation(line));
}

// Sentences of a small video's lines (a budget of six characters) and of
// narrow budgets: words the recogniser returns whole (识别, 翻译), short
// lists and compounds.
inline const std::vector<LineQualityCase>& narrowLineCases() {
  static const std::vector<LineQualityCase> cases = {
      {"small video", "首先，语音识别已经可以把我们说的话变成文字。"},
      {"small video", "其次，机器翻译让不同语言的人能够互相交流。"},
      {"small video", "最后，人工智能还能帮助医生更早地发现疾病。"},
      {"small video", "这段视频的分辨率只有三百二十乘一百八十。"},
      {"list", "书包里装着铅笔、橡皮、尺子和作业本。"},
      {"list", "周末我们包了饺子、馄饨、汤圆，吃得特别饱。"},
      {"list", "报名的时候要带身份证、照片、毕业证。"},
      {"compound", "这家工厂专门生产电动汽车电池，订单已经排到了明年。"},
      {"compound", "新来的实习生负责整理客户资料和会议记录。"},
      {"compound", "我们正在研究一种新的太阳能电池材料。"},
  };
  return cases;
}

// A word pair kept whole by the class the installed dictionary gives its
// words, one sentence for each pair of tags (the span in braces).
struct DictionaryClassCase {
  const char* kind;
  const char* tags;  // the dictionary's tags of the pair
  const char* marked;
};

inline const std::vector<DictionaryClassCase>& dictionaryClassCases() {
  static const std::vector<DictionaryClassCase> cases = {
      {"compound", "n vn", "下周公司安排了一次{员工考试}，大家这几天都在复习。"},
      {"compound", "ns vn", "{城市管理}部门今天上午来检查了一下，说没有什么问题。"},
      {"compound", "n vn", "我们正在招一个懂{网站设计}的人，最好能马上上班。"},
      {"compound", "n vn", "我们小组负责{产品测试}，每天都要对着电脑好几个小时。"},
      {"adverbial", "j v", "今年的出口额{同比减少}了百分之八，很多工厂都在想办法。"},
      {"adverbial", "j v", "这条街的店铺租金{环比上涨}了一成，不少老板都有点吃不消。"},
      {"adverbial", "j vn", "最近有{环保检查}，附近的几家工厂都暂时停工了。"},
      {"adverbial", "ad v", "大家都在{积极准备}下周的比赛，训练一天都没停过。"},
      {"adverbial", "vd v", "最近的气温{持续下降}，出门的时候一定要多穿点。"},
      {"time", "r t", "{那天傍晚}我们在河边散步，风吹得特别舒服。"},
      {"time", "r t", "{每天中午}我都在公司楼下的小店吃饭，老板都认识我了。"},
      {"time", "m t", "{第一天晚上}我们都没睡好，隔壁的房间实在太吵了。"},
      {"time", "r t", "{那年春天}我们搬进了新家，院子里的花都开了。"},
  };
  return cases;
}

// Four kinds of phrase a subtitler never breaks, kept whole by the classes
// of their words, each in sentences of its own (the span in braces): a time
// word and the clock time after it, a degree adverb and the adjective or
// the 地-adverbial after it, a determiner that never stands alone (各, 每)
// and the word it binds, a verb of one character and its short object.
inline const std::vector<LineQualityCase>& phraseKindCases() {
  static const std::vector<LineQualityCase> cases = {
      {"clock time", "老板临时通知我们明天{早上七点}就到公司开会，谁都不许迟到。"},
      {"clock time", "这趟航班要到{凌晨四点}才能落地，你们就别在机场等我了。"},
      {"clock time", "小区门口的超市每天{晚上十点半}关门，现在过去还来得及。"},
      {"clock time", "我们家一般都是{中午十二点}吃午饭，晚饭要稍微晚一点。"},
      {"clock time", "上个周末他一个人在家一直睡到{下午两点}才起床。"},
      {"clock time", "体育馆的那场篮球比赛改到了周六{傍晚六点}开始。"},
      {"degree adverb", "小李{非常仔细地}核对了每一张发票，一张都没有漏掉。"},
      {"degree adverb", "奶奶{特别小心地}把那只受伤的小鸟放进了纸盒里。"},
      {"degree adverb", "他{十分礼貌地}向每一位客人打招呼，大家都很喜欢他。"},
      {"degree adverb", "孩子们{很兴奋地}围着新来的老师问这问那，一刻也不停。"},
      {"degree adverb", "她{格外认真地}准备了这次的发言稿，前前后后改了好几遍。"},
      {"degree adverb", "这位司机{相当熟练地}把车停进了那个很窄的车位里。"},
      {"bound word", "这次的编程比赛吸引了{各大高校}的学生前来报名参加。"},
      {"bound word", "{各位乘客}请注意，列车马上就要到达终点站了，请带好行李。"},
      {"bound word", "{各部门}的负责人今天下午三点到三楼的会议室开会。"},
      {"bound word", "去年冬天{各地区}都采取了不同的办法来应对这场寒潮。"},
      {"bound word", "{每一位}参加活动的小朋友都能领到一份精心准备的礼物。"},
      {"bound word", "这家快递公司在{各省份}都设立了自己的分拣中心。"},
      {"short object", "我妈妈每个星期天都会带我去商场{买衣服}，一逛就是一下午。"},
      {"short object", "他一个人在宿舍里{修电脑}，修了整整一个晚上才修好。"},
      {"short object", "这几天我们实验室的同学都在忙着{做实验}，连饭都顾不上吃。"},
      {"short object", "爸爸每天下班都要先去学校{接孩子}，所以总是最后一个到家。"},
      {"short object", "我每个月月底都要去银行{交房租}，顺便把水电费也交了。"},
      {"short object", "她每天早上起来第一件事就是给自己{煮咖啡}，雷打不动。"},
  };
  return cases;
}

// Foreign names with their middle dot (in the three forms text holds it),
// lists of 不 questions, and marks the line rules have no rule for: every
// path keeps every character where it stands.
inline const std::vector<const char*>& keptMarkSentences() {
  static const std::vector<const char*> sentences = {
      "我小时候最崇拜的科学家就是玛丽·居里，她两次获得了诺贝尔奖。",
      "列奥纳多·达·芬奇不仅是画家，还是一位了不起的发明家。",
      "这次音乐会演奏的全是路德维希・凡・贝多芬的作品。",
      "我们文学课上读了欧内斯特‧海明威的小说，大家都很喜欢。",
      "奶奶每次打电话都要问我吃得饱不饱、睡得好不好、工作累不累。",
      "刚搬家的时候我最担心的是邻居好不好相处、房租贵不贵。",
      "我们团队平时用C++和C#写程序——效率高，出错也少。",
      "他在会上说了一句“慢慢来，别着急”，大家都笑了。",
  };
  return sentences;
}

// The characters of the text that the lines leave out, each as the
// character and its offset: the lines are walked over the text, a clause or
// sentence mark the lines end without, a space at a line edge and a mark a
// chain adds (，。) are no loss, nor is 他 written 她 by the chain's
// pronoun clean-up; any other character missing is.
inline std::vector<std::string> lostCharacters(const QString& text, const QStringList& lines) {
  const QStringList in = graphemeClusters(text);
  const auto lineEndMark = [](const QString& c) { return QStringLiteral("，。！？；：、…").contains(c) || c == u" "; };
  const auto same = [](const QString& a, const QString& b) { return a == b || (a == u"他" && b == u"她"); };
  std::vector<std::string> lost;
  qsizetype at = 0;
  for (const QString& line : lines) {
    for (const QString& c : graphemeClusters(line)) {
      qsizetype found = -1;
      for (qsizetype j = at; j < in.size() && j < at + 4; ++j) {
        if (same(in[j], c)) {
          found = j;
          break;
        }
      }
      if (found < 0) continue;  // a mark the chain added
      for (qsizetype j = at; j < found; ++j) lost.push_back(in[j].toStdString() + " at " + std::to_string(j));
      at = found + 1;
    }
    while (at < in.size() && lineEndMark(in[at])) ++at;
  }
  for (qsizetype j = at; j < in.size(); ++j) {
    if (!lineEndMark(in[j])) lost.push_back(in[j].toStdString() + " at " + std::to_string(j));
  }
  return lost;
}

// Recogniser-like words that follow the tokenizer's words (a recogniser
// returns 识别 and 翻译 whole), each with the punctuation after it; 0.2 s a
// character, a short pause after a clause mark and a longer one after a stop.
inline std::vector<TimedWord> wordByWord(const QString& text) {
  std::vector<TimedWord> out;
  const QStringList chars = graphemeClusters(text);
  const std::vector<WordTokenizer::Token> tokens = WordTokenizer::withTaskWords().tokenize(text);
  double t = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const int from = k == 0 ? 0 : tokens[k].start;
    const int to = k + 1 < tokens.size() ? tokens[k + 1].start : static_cast<int>(chars.size());
    const QString word = chars.mid(from, to - from).join(QString());
    out.emplace_back(word, t, t + 0.2 * tokens[k].length - 0.02, 0.9);
    t += 0.2 * tokens[k].length;
    if (word.contains(QRegularExpression(QStringLiteral("[，；：]")))) t += 0.3;
    if (word.contains(QRegularExpression(QStringLiteral("[。！？]")))) t += 0.7;
  }
  return out;
}

// The breaks between the lines that fall inside a word of the text (a
// dictionary word or a glossary term of the thread's task words) although
// a legal cut at a word boundary ends the line within hardMax: each as the
// word and the lines. Lines are walked over the text's letters, digits and
// ideographs, so marks a chain added or dropped do not count.
inline std::vector<std::string> cutsInsideWords(const QString& text, const QStringList& lines, int hardMax) {
  const QStringList chars = graphemeClusters(text);
  const auto tokens = WordTokenizer::withTaskWords().tokenize(text);
  const WordBreaker::BoundarySet boundaries = WordBreaker::boundaries(text);
  static const QString pronouns = QStringLiteral("他她它");
  const auto same = [&](const QString& a, const QString& b) {
    return a == b || (pronouns.contains(a) && pronouns.contains(b));
  };
  const auto width = [&](int from, int to) { return lineWidth(chars.mid(from, to - from).join(QString())); };
  std::vector<std::string> out;
  int at = 0;
  for (qsizetype li = 0; li < lines.size(); ++li) {
    int first = -1;
    for (const QString& ch : graphemeClusters(lines[li])) {
      if (!TextUtil::containsSubtitleContent(ch)) continue;
      for (int j = at; j < chars.size() && j < at + 6; ++j) {
        if (!same(chars[j], ch)) continue;
        if (first < 0) first = j;
        at = j + 1;
        break;
      }
    }
    if (li + 1 == lines.size() || first < 0) continue;
    const auto word = std::find_if(tokens.begin(), tokens.end(), [&](const auto& t) { return t.start < at && at < t.end(); });
    if (word == tokens.end()) continue;
    const bool legalCutFits = std::any_of(boundaries.begin(), boundaries.end(), [&](int p) {
      return p > first && width(first, p) <= hardMax && (p == chars.size() || WordBreaker::isLegalBoundary(text, p));
    });
    if (legalCutFits) {
      out.push_back(word->text.toStdString() + " in " + lines.join(QStringLiteral(" / ")).toStdString());
    }
  }
  return out;
}

struct MarkedSentence {
  QString text;
  QStringList chars;
  std::vector<std::pair<int, int>> spans;  // [from, to) in characters
  QStringList glossary;                    // the terms in square brackets
};

inline MarkedSentence unmark(const char* marked) {
  MarkedSentence s;
  int open = 0;
  for (const QString& ch : graphemeClusters(QString::fromUtf8(marked))) {
    if (ch == u"{" || ch == u"[") {
      open = static_cast<int>(s.chars.size());
    } else if (ch == u"}" || ch == u"]") {
      s.spans.emplace_back(open, static_cast<int>(s.chars.size()));
      if (ch == u"]") s.glossary.append(s.chars.mid(open).join(QString()));
    } else {
      s.chars.append(ch);
    }
  }
  s.text = s.chars.join(QString());
  return s;
}

// Recogniser-like words: one to three ideographs, an ASCII run whole with the
// space before it, punctuation attached to the word before; 0.22 s a
// character, a short pause after a clause mark and a longer one after a stop.
inline std::vector<TimedWord> recognisedWords(const QString& text, double t = 0) {
  std::vector<TimedWord> out;
  QString word;
  int cycle = 0;
  const auto flush = [&] {
    if (word.isEmpty()) return;
    const int n = std::max(1, characterCount(TextUtil::strip(word)));
    out.emplace_back(word, t, t + 0.22 * n - 0.02, 0.9);
    t += 0.22 * n;
    word.clear();
  };
  const auto ascii = [](const QString& c) { return c.size() == 1 && c[0].unicode() < 0x80 && c[0].isLetterOrNumber(); };
  QString previous;
  for (const QString& ch : graphemeClusters(text)) {
    if (ch == u" ") {
      flush();
      word = QStringLiteral(" ");
    } else if (!TextUtil::containsSubtitleContent(ch)) {
      word += ch;
      if (QStringLiteral("，。！？；：").contains(ch)) {
        flush();
        t += QStringLiteral("。！？").contains(ch) ? 0.7 : 0.3;
      }
    } else if (ascii(ch) && ascii(previous) && !word.isEmpty()) {
      word += ch;
    } else {
      if (!TextUtil::strip(word).isEmpty() &&
          (ascii(ch) || ascii(previous) || characterCount(TextUtil::strip(word)) >= 1 + cycle % 3)) {
        flush();
        ++cycle;
      }
      word += ch;
    }
    previous = ch;
  }
  flush();
  return out;
}

inline QStringList lineTexts(const std::vector<SubtitleItem>& items) {
  QStringList out;
  for (const SubtitleItem& item : items) out.append(item.text);
  return out;
}

// The spans of s that a break between the lines falls inside, found by
// walking the lines' characters over the sentence's (marks a chain dropped
// or added are skipped); empty when every span stays whole.
inline std::vector<std::string> brokenSpans(const MarkedSentence& s, const QStringList& lines) {
  std::vector<std::string> broken;
  int at = 0;
  for (qsizetype li = 0; li + 1 < lines.size(); ++li) {
    for (const QString& ch : graphemeClusters(lines[li])) {
      for (int j = at; j < s.chars.size() && j < at + 6; ++j) {
        if (s.chars[j] == ch) {
          at = j + 1;
          break;
        }
      }
    }
    for (const auto& [from, to] : s.spans) {
      if (from < at && at < to) {
        broken.push_back(s.chars.mid(from, to - from).join(QString()).toStdString() + " in " +
                         lines.join(QStringLiteral(" / ")).toStdString());
      }
    }
  }
  return broken;
}

// Quotation marks and brackets of the text, in order.
inline QString quotationMarks(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (QStringView(u"“”‘’《》「」『』（）").contains(c)) out += c;
  }
  return out;
}

// The sentence as a recogniser without punctuation gives it: its Chinese
// marks removed, its spans moved along.
inline MarkedSentence withoutPunctuation(const MarkedSentence& s) {
  MarkedSentence out;
  out.glossary = s.glossary;
  std::vector<int> at;
  for (const QString& ch : s.chars) {
    at.push_back(static_cast<int>(out.chars.size()));
    if (!QStringLiteral("，。！？；：、“”‘’《》（）").contains(ch)) out.chars.append(ch);
  }
  at.push_back(static_cast<int>(out.chars.size()));
  for (const auto& [from, to] : s.spans) out.spans.emplace_back(at[static_cast<std::size_t>(from)], at[static_cast<std::size_t>(to)]);
  out.text = out.chars.join(QString());
  return out;
}

// A line that begins with a closing mark or ends with an opening one.
inline bool hasStrandedMark(const QString& line) {
  const QString t = TextUtil::strip(line);
  return !t.isEmpty() && (QStringView(u"”’》」』）").contains(t.front()) || QStringView(u"“‘《「『（").contains(t.back()));
}

}  // namespace vorlane::test
