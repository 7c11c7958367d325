#pragma once

// Spoken sentences whose lines must keep their text and marks and must not
// break inside the braced spans, one table per kind of fault, shared by the
// segmentation tests and the realign tests. Braces mark a span; square
// brackets mark a glossary term of the sentence, a span as well. Both are
// removed before the sentence is cut.

#include "core/subtitle_item.h"
#include "core/text_util.h"
#include "core/timed_word.h"
#include "platform/transform/characters.h"

#include <QString>
#include <QStringList>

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
