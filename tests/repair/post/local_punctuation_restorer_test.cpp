// Local punctuation restoration over the language layer's small dictionary,
// with the segmentation services replaced where a case needs a particular
// boundary set or ending answer.

#include "repair/post/local_punctuation_restorer.h"

#include "core/text_util.h"
#include "platform/language/word_dictionary.h"
#include "platform/transform/characters.h"
#include "segmentation/segmenter/speech_segmenter.h"
#include "segmentation/word_breaker/line_edges.h"
#include "support/test_paths.h"
#include "words_support.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>

namespace vorlane {
namespace {

using LocalPunctuationRestorer::restore;
using LocalPunctuationRestorer::Services;

using test::ideographs;
using test::q;

// One word per character, 0.2 s each, back to back.
std::vector<TimedWord> perCharacter(const QString& text, double step = 0.2) {
  std::vector<TimedWord> out;
  double t = 0;
  for (const QString& ch : graphemeClusters(text)) {
    out.emplace_back(ch, t, t + step, 0.9);
    t += step;
  }
  return out;
}

QString joinedTexts(const std::vector<TimedWord>& words) {
  QString out;
  for (const TimedWord& w : words) out += w.text;
  return out;
}

bool sameWords(const std::vector<TimedWord>& a, const std::vector<TimedWord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].text != b[i].text || a[i].start != b[i].start || a[i].end != b[i].end) return false;
  }
  return true;
}

Services noBoundaries(std::function<bool(const QString&)> ending = [](const QString&) { return false; }) {
  return {[](const QString&, int, int) { return std::set<int>(); }, std::move(ending)};
}

class LocalPunctuationRestorerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt"));
  }
};

TEST_F(LocalPunctuationRestorerTest, QualificationAndExplosion) {
  struct Case {
    const char* name;
    std::vector<TimedWord> input;
    bool restored;
  };
  const QString fifty = ideographs(50);
  const QString twoTwenty = ideographs(220);
  const auto withCommas = [](const QString& text, int commas) {
    QString out = text;
    for (int i = 0; i < commas; ++i) out.insert(10 + i * 12, QStringLiteral("，"));
    return out;
  };
  const std::vector<Case> cases = {
      {"English", {TimedWord(q("hello"), 0, 1), TimedWord(q(" world"), 1, 2)}, false},
      {"50 with 2 commas", perCharacter(withCommas(fifty, 2)), false},
      {"50 with 1 comma", perCharacter(withCommas(fifty, 1)), true},
      {"220 with 3 commas", perCharacter(withCommas(twoTwenty, 3)), true},
      {"220 with 4 commas", perCharacter(withCommas(twoTwenty, 4)), false},
      {"7 characters", {TimedWord(ideographs(7), 0, 1.4)}, false},
      {"8 characters", {TimedWord(ideographs(8), 0, 1.6)}, true},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    const auto out = restore(c.input, noBoundaries());
    EXPECT_EQ(!sameWords(out, c.input), c.restored) << c.name;
  }

  // A two-character word shares its time and confidence; a lone full stop,
  // 、 and … stay on the preceding character.
  std::vector<TimedWord> words = {TimedWord(q("你好"), 1.0, 2.0, 0.7), TimedWord(q("。"), 2.0, 2.1, 0.9),
                                  TimedWord(q("我们、"), 2.1, 2.5), TimedWord(q("去…玩"), 2.5, 3.1),
                                  TimedWord(ideographs(4), 3.1, 3.5)};
  const auto out = restore(words, noBoundaries());
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[0].text, q("你"));
  EXPECT_DOUBLE_EQ(out[0].start, 1.0);
  EXPECT_DOUBLE_EQ(out[0].end, 1.5);
  EXPECT_EQ(out[1].text, q("好。")) << "the lone full stop stays";
  EXPECT_DOUBLE_EQ(out[1].start, 1.5);
  EXPECT_DOUBLE_EQ(out[1].end, 2.0);
  EXPECT_EQ(out[0].confidence, 0.7);
  EXPECT_EQ(out[1].confidence, 0.7);
  EXPECT_EQ(out[3].text, q("们、"));
  EXPECT_EQ(out[4].text, q("去…"));
  EXPECT_DOUBLE_EQ(out[5].start, 2.8);
  EXPECT_FALSE(out[2].confidence.has_value());
}

TEST_F(LocalPunctuationRestorerTest, PausesAndBoundaries) {
  // Ten characters with one pause after the fifth.
  const auto withPause = [](double pause) {
    std::vector<TimedWord> words = perCharacter(ideographs(10));
    for (std::size_t i = 5; i < words.size(); ++i) {
      words[i].start += pause;
      words[i].end += pause;
    }
    return words;
  };
  struct Case {
    double pause;
    const char* mark;
  };
  // A pause over 0.6 s after a complete text, and any of 0.7 s or more, ends
  // a sentence; so does the end of the words.
  for (const Case& c : {Case{0.4, ""}, Case{0.45, "，"}, Case{0.5, "，"}, Case{0.65, "。"}, Case{0.7, "。"},
                        Case{0.95, "。"}, Case{1.0, "。"}}) {
    const auto out = restore(withPause(c.pause), noBoundaries());
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(joinedTexts(out), ideographs(5) + q(c.mark) + ideographs(5, 5) + q("。")) << c.pause;
  }

  // The ending test sees the text so far, with the marks added before it; a
  // dependent ending takes no comma, but a pause for a full stop ends the
  // sentence whatever its words.
  for (const Case& c : {Case{0.5, ""}, Case{1.0, "。"}}) {
    QStringList asked;
    const auto out = restore(withPause(c.pause), noBoundaries([&](const QString& text) {
                               asked.append(text);
                               return true;
                             }));
    EXPECT_EQ(joinedTexts(out), ideographs(5) + q(c.mark) + ideographs(5, 5) + q("。")) << c.pause;
    EXPECT_EQ(asked, c.pause < 0.6 ? QStringList{ideographs(5)} : QStringList{}) << c.pause;
  }

  // A semantic boundary and a pause at one place give one mark. The
  // boundaries are asked stretch by stretch (a pause for a mark ends one),
  // each on its own: nothing after a sentence changes its marks.
  for (const Case& c : {Case{0.5, "，"}, Case{1.0, "。"}}) {
    QStringList texts;
    Services boundaryAtFive = noBoundaries();
    boundaryAtFive.semanticBoundaries = [&](const QString& text, int lead, int trail) {
      texts.append(text);
      EXPECT_EQ(lead, 4);
      EXPECT_EQ(trail, 4);
      return std::set<int>{0, 5, 10};
    };
    EXPECT_EQ(joinedTexts(restore(withPause(c.pause), boundaryAtFive)),
              ideographs(5) + q(c.mark) + ideographs(5, 5) + q("。"));
    EXPECT_EQ(texts, (QStringList{ideographs(5), ideographs(5, 5)})) << c.pause;
  }
}

TEST_F(LocalPunctuationRestorerTest, BoundaryCommasNeedAPause) {
  // Where the speaker ran on, a semantic boundary is no comma.
  Services boundaryAtFive = noBoundaries();
  boundaryAtFive.semanticBoundaries = [](const QString&, int, int) { return std::set<int>{5}; };
  struct Case {
    double gap;
    const char* mark;
  };
  for (const Case& c : {Case{0.0, ""}, Case{0.1, ""}, Case{0.16, "，"}, Case{0.3, "，"}}) {
    std::vector<TimedWord> words = perCharacter(ideographs(10));
    for (std::size_t i = 5; i < words.size(); ++i) {
      words[i].start += c.gap;
      words[i].end += c.gap;
    }
    EXPECT_EQ(joinedTexts(restore(words, boundaryAtFive)), ideographs(5) + q(c.mark) + ideographs(5, 5) + q("。"))
        << c.gap;
  }
}

TEST_F(LocalPunctuationRestorerTest, NumberSymbolsAndSpacesBetweenWordsSurvive) {
  struct Case {
    std::vector<const char*> words;
    const char* kept;
  };
  const std::vector<Case> cases = {
      {{"我昨天晚上发烧到了", "38", ".", "6", "度今天早上去医院看了病"}, "38.6度"},
      {{"这个季度我们的销售额增长了", "12.5%", "大家的努力没有白费呀"}, "12.5%"},
      {{"明天早上的最低气温会降到", "-", "3", "℃大家出门记得多穿衣服"}, "-3℃"},
      {{"我的电脑刚刚升级到了", " Windows", " 11", "感觉开机速度比以前快了不少真的很开心"}, "Windows 11"},
      {{"她一直都想换一台新手机", "Galaxy", " S24", " Ultra", "可是价格实在是太贵了我们两个人商量了很久最后还是决定不买了"}, "Galaxy S24 Ultra"},
  };
  for (const Case& c : cases) {
    std::vector<TimedWord> words;
    double t = 0;
    for (const char* w : c.words) {
      const QString text = q(w);
      const double length = 0.2 * characterCount(TextUtil::strip(text));
      words.emplace_back(text, t, t + length, 0.9);
      t += length;
    }
    const auto out = restore(words);
    ASSERT_GT(out.size(), words.size()) << c.kept;
    QString text = joinedTexts(out);
    text.remove(u'，');
    text.remove(u'。');
    EXPECT_TRUE(text.contains(q(c.kept))) << text.toStdString();
  }
}

TEST_F(LocalPunctuationRestorerTest, EveryMarkStaysWhereItStands) {
  // No pause and no boundary: the restorer only ends the words with a full
  // stop, and every mark of the words is in its place, whether it comes
  // inside a word or as a word of its own.
  const std::vector<std::vector<const char*>> cases = {
      {"我们今天学习了", "玛丽·居里", "的故事和她的贡献"},
      {"我们今天学习了玛丽", "·", "居里的故事和她的贡献"},
      {"博物馆展出了", "列奥纳多·达·芬奇", "的几份手稿"},
      {"历史课讲了艾萨克", "・", "牛顿的生平大家听得很认真"},
      {"这本书讲的是查尔斯‧狄更斯", "年轻时候的经历写得非常感人"},
      {"家长们最担心的是孩子吃得饱不饱", "、", "睡得好不好"},
      {"我最近在看", "《", "三体", "》", "这本小说写得很好"},
      {"我们平时都用它们", "——", "效率很高而且很方便"},
      {"他最喜欢的编程语言是", "C#", "平时写代码都用它"},
      {"他一进门就大声说", "\"", "我回来了", "\"", "然后就进屋去了"},
      {"“", "这个问题很难回答”他想了很久才说出来"},
  };
  for (const auto& texts : cases) {
    std::vector<TimedWord> words;
    QString input;
    double t = 0;
    for (const char* w : texts) {
      const QString text = q(w);
      const double length = 0.2 * std::max(1, TextUtil::alignmentLen(text));
      words.emplace_back(text, t, t + length, 0.9);
      input += text;
      t += length;
    }
    const auto out = restore(words, noBoundaries());
    ASSERT_GT(out.size(), words.size()) << input.toStdString();
    EXPECT_EQ(joinedTexts(out), input + q("。"));
  }

  // A boundary and a pause right after a middle dot give no comma there:
  // the dot joins the parts of one name.
  std::vector<TimedWord> words = perCharacter(q("我们学习玛丽·居里的故事和贡献"));
  for (std::size_t i = 7; i < words.size(); ++i) {
    words[i].start += 0.5;
    words[i].end += 0.5;
  }
  Services boundaryAfterTheDot = noBoundaries();
  boundaryAfterTheDot.semanticBoundaries = [](const QString&, int, int) { return std::set<int>{6}; };
  EXPECT_EQ(joinedTexts(restore(words, boundaryAfterTheDot)), q("我们学习玛丽·居里的故事和贡献。"));
}

TEST_F(LocalPunctuationRestorerTest, SpacesBetweenLatinWordsSurvive) {
  const std::vector<TimedWord> words = {TimedWord(q("我们今天下午一起用"), 0, 1.8, 0.9),
                                        TimedWord(q(" New"), 1.8, 2.1, 0.9), TimedWord(q(" York"), 2.1, 2.5, 0.9),
                                        TimedWord(q(" 的数据来做这个研究分析"), 2.5, 4.5, 0.9)};
  const auto out = restore(words);
  ASSERT_GT(out.size(), words.size());
  int spaces = 0;
  for (const TimedWord& w : out) {
    if (w.text.contains(u' ')) {
      ++spaces;
      EXPECT_EQ(w.text, q(" Y"));
    }
  }
  EXPECT_EQ(spaces, 1);
  QString lines;
  for (const SubtitleItem& item : SpeechSegmenter::segment(out)) lines += item.text + u'|';
  EXPECT_TRUE(lines.contains(q("New York"))) << lines.toStdString();
}

// A long generated transcript: the prefix built step by step asks the same
// questions as joining the texts before each pause, the letters and digits
// come through in order, and times never decrease.
TEST_F(LocalPunctuationRestorerTest, GeneratedTranscripts) {
  std::mt19937 random(7);
  const QStringList pieces = {q("我们"), q("北京大学"), q("研究"), q("的"), q("去"), q("公园"), q("玩"),
                              q("这个"), q("问题"), q("分析"), q("很"), q("可以"), q("量子计算"), q("了"),
                              q("T恤"), q("三"), q("个")};
  for (int round = 0; round < 20; ++round) {
    std::vector<TimedWord> words;
    double t = 0;
    const int count = 40 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
      const QString& piece = pieces[static_cast<qsizetype>(random() % pieces.size())];
      const double length = 0.15 * characterCount(piece);
      words.emplace_back(piece, t, t + length, 0.9);
      t += length + (random() % 3 == 0 ? 0.1 * static_cast<double>(random() % 12) : 0.0);
    }
    const QString input = joinedTexts(words);
    Services plain = Services::wordBreaker();
    std::vector<QString> prefixes;
    plain.hasIncompleteEnding = [&](const QString& text) {
      prefixes.push_back(text);
      const bool open = WordBreaker::hasIncompleteEnding(text);
      EXPECT_EQ(open, WordBreaker::detail::hasIncompleteEndingOfWholeText(text)) << text.toStdString();
      return open;
    };
    const auto out = restore(words, plain);
    if (!TextUtil::containsCJK(input)) continue;
    ASSERT_GT(out.size(), words.size() / 2) << "generated input qualifies";
    EXPECT_EQ(TextUtil::alignmentText(joinedTexts(out)), TextUtil::alignmentText(input));
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_GE(out[i].start, out[i - 1].start);

    // Replay: each question is the final text of its sentence up to some
    // character j, without the mark that j itself then took; questions come
    // in text order. The generated words carry no marks: every 。 ends a
    // sentence the restorer found.
    std::size_t asked = 0;
    QString before;
    for (std::size_t j = 0; j + 1 < out.size() && asked < prefixes.size(); ++j) {
      if (j > 0 && out[j - 1].text.endsWith(u'。')) before.clear();
      before += out[j].text;
      const QString& p = prefixes[asked];
      if (p == before || p + q("，") == before || p + q("。") == before) ++asked;
    }
    EXPECT_EQ(asked, prefixes.size());
  }

  // Inputs that do not qualify come back unchanged.
  const std::vector<TimedWord> english = perCharacter(q("the quick brown fox jumps"));
  EXPECT_TRUE(sameWords(restore(english), english));
}

}  // namespace
}  // namespace vorlane
