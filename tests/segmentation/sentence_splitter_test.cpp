// The boundary optimizer's cascade and the sentence splitter over the
// folder's small dictionary (optimizer_words.txt).

#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/optimizer/semantic_boundary_optimizer.h"
#include "segmentation/optimizer/windowed_lines.h"
#include "segmentation/sentence_splitter/sentence_splitter.h"

#include "core/cancellation_token.h"
#include "core/text_util.h"
#include "segmentation/word_breaker/word_breaker_text.h"
#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vorlane {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }
std::string show(const QStringList& lines) { return lines.join(u'/').toStdString(); }

class SplitterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/segmentation/optimizer_words.txt"));
  }
};

TEST_F(SplitterTest, ConstructionCuts) {
  using namespace SemanticBoundaryOptimizer::detail;
  const auto cut = [](std::optional<int> (*rule)(Sentence&), const char* text) {
    Sentence s(q(text));
    return rule(s);
  };
  EXPECT_EQ(cut(fixedMarkerCut, "我们喜欢吃饭第一时间出门了吗"), std::optional<int>(6));
  EXPECT_EQ(cut(fixedMarkerCut, "第一时间我们喜欢吃饭出门了吗"), std::nullopt) << "a marker at offset 0";
  EXPECT_EQ(cut(commaBeforeTurnCut, "今天天气很好，但是我们没有出门"), std::optional<int>(7));
  EXPECT_EQ(cut(commaBeforeTurnCut, "三年前，我们没有出门"), std::nullopt) << "L has 3 characters";
  EXPECT_EQ(cut(commaBeforeTurnCut, "他们等了三年前，我们没有出门"), std::optional<int>(8));
  EXPECT_EQ(cut(contrastMarkerCut, "但是我们很好，但他们没有出门"), std::nullopt) << "only the first 但 is examined";
  EXPECT_EQ(cut(contrastMarkerCut, "我们喜欢吃饭和朋友但他们没有"), std::optional<int>(9));
  EXPECT_EQ(cut(sentenceEndCut, "他说《你好。世界》很好。我们走吧"), std::optional<int>(12))
      << "the bracketed 。 is passed over";
  EXPECT_EQ(cut(sentenceEndCut, "别说了。好"), std::nullopt);
  EXPECT_EQ(cut(sentenceEndCut, "我们没有出门因为。下雨了我们"), std::optional<int>(6)) << "the dangling 因为 moves on";
  EXPECT_EQ(cut(sentenceEndCut, "我们没有出门。"), std::nullopt) << "an ender that ends the text";

  EXPECT_EQ(cut(timeWordOrLianCut, "我们今天一起吃饭晚上他们没有出门"), std::optional<int>(8)) << "before 晚上";
  EXPECT_EQ(cut(timeWordOrLianCut, "我们今天一起吃饭连他们都没有出门"), std::optional<int>(8)) << "before 连…都";
  EXPECT_EQ(cut(timeWordOrLianCut, "我们今天一起吃饭他们没有出门"), std::nullopt);

  Sentence tail(q("我们今天一起买了个很好的苹果"));
  EXPECT_EQ(measureWordTailCut(tail, 10), std::optional<int>(6));
  Sentence narrow(q("我们今天一起买了个很好的苹果"));
  EXPECT_EQ(measureWordTailCut(narrow, 3), std::nullopt) << "the tail line would be wider than hardMax + 4";
}

TEST_F(SplitterTest, OptimizerCascade) {
  using SemanticBoundaryOptimizer::split;
  const struct {
    const char* text;
    int target;
    int hardMax;
    const char* lines;
    const char* why;
  } cases[] = {
      {"我们吃饭，但是好的", 14, 18, "我们吃饭，/但是好的", "a narrow comma before a turn still splits"},
      {"  今天天气很好 ", 14, 18, "今天天气很好", "a fitting text comes back trimmed"},
      {"", 14, 18, "", "an empty text gives one empty line"},
      {"我们喜欢吃饭他们喜欢吃饭", 14, 1, "我们喜欢吃饭他们喜欢吃饭", "hardMax below 2"},
      {"今天天气很好，但是我们没有出门", 14, 1, "今天天气很好，/但是我们没有出门", "the comma rule cuts first"},
      {"我们喜欢吃饭他们。", 14, 8, "我们喜欢吃饭他们。", "a trailing 。 does not count"},
      {"我们今天一起买了个很好的苹果", 14, 10, "我们今天一起/买了个很好的苹果", "a tail line after 了个"},
      {"他说《你好。世界》很好。我们走吧", 14, 18, "他说《你好。世界》很好。/我们走吧", "a sentence end"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(split(q(c.text), c.target, c.hardMax)), c.lines) << c.text << ": " << c.why;
  }
  EXPECT_EQ(split(q("我们喜欢吃饭他们喜欢吃饭"), 6, 6).size(), 2) << "a wide text goes to the search";
}

TEST_F(SplitterTest, FeatureRowsOfTheWrongCountAreIgnored) {
  const QString text = q("今天天气很好，但是我们没有出门");
  const SemanticBoundaryOptimizer::CharacterFeatures wrong(3, std::vector<float>(8, 0.5f));
  const SemanticBoundaryOptimizer::CharacterFeatures right(15, std::vector<float>(8, 0.5f));
  const QStringList plain = SemanticBoundaryOptimizer::split(text, 14, 18);
  EXPECT_EQ(SemanticBoundaryOptimizer::split(text, 14, 18, {}, &wrong), plain);
  EXPECT_EQ(SemanticBoundaryOptimizer::split(text, 14, 18, {}, &right), plain);
}

// The windows of a long text: each window's lines that end at least the
// margin before its end are kept, the next window starts after the last one
// kept, and the windows' lines together are the text, nothing doubled.
TEST(CutInWindows, KeepsTheLinesBeforeTheMarginAndStartsTheNextWindowAfterThem) {
  using SemanticBoundaryOptimizer::cutInWindows;
  struct Case {
    const char* name;
    QString text;
    int window;
    int margin;
    // The lines of one window, from its text.
    std::function<QStringList(const QString&)> cut;
    QStringList lines;
    QStringList windows;
  };
  const auto pairs = [](const QString& w) {
    QStringList out;
    for (qsizetype i = 0; i < w.size(); i += 2) out.append(w.mid(i, 2));
    return out;
  };
  const std::vector<Case> cases = {
      {"two characters a line", q("甲乙丙丁戊己庚辛壬癸"), 6, 2, pairs, {q("甲乙"), q("丙丁"), q("戊己"), q("庚辛"), q("壬癸")},
       {q("甲乙丙丁戊己"), q("戊己庚辛壬癸")}},
      {"the first line always", q("甲乙丙丁戊己庚辛"), 4, 3,
       [](const QString& w) {
         QStringList out{w.left(3)};
         if (w.size() > 3) out.append(w.mid(3));
         return out;
       },
       {q("甲乙丙"), q("丁戊己"), q("庚辛")}, {q("甲乙丙丁"), q("丁戊己庚"), q("庚辛")}},
      {"windows trimmed, left-out marks passed over", q("甲乙，丙丁 戊己庚辛壬癸"), 6, 1,
       [&](const QString& w) { return pairs(QString(w).remove(u'，')); },
       {q("甲乙"), q("丙丁"), q("戊己"), q("庚辛"), q("壬癸")}, {q("甲乙，丙丁"), q("戊己庚辛壬"), q("壬癸")}},
      {"lines not of the window taken as they are", q("甲乙丙丁戊己庚辛"), 4, 1,
       [](const QString& w) { return QStringList{q("子") + w}; }, {q("子甲乙丙丁"), q("子戊己庚辛")},
       {q("甲乙丙丁"), q("戊己庚辛")}},
  };
  for (const Case& c : cases) {
    QStringList windows;
    const WordBreaker::detail::CharacterText chars(c.text);
    const QStringList lines = cutInWindows(c.text, c.window, c.margin, [&](int from, int to) {
      windows.append(chars.mid(from, to));
      return c.cut(chars.mid(from, to));
    });
    EXPECT_EQ(show(lines), show(c.lines)) << c.name;
    EXPECT_EQ(show(windows), show(c.windows)) << c.name;
  }
  const auto cancelled = CancellationToken::create();
  cancelled->cancel();
  EXPECT_THROW(cutInWindows(q("甲乙"), 4, 1, [](int, int) { return QStringList(); }, cancelled), CancellationError);
}

TEST_F(SplitterTest, SentenceSplitterCases) {
  using SentenceSplitter::split;
  EXPECT_TRUE(split(QString(), 14, 18).isEmpty());
  EXPECT_TRUE(split(q(" \n\t "), 14, 18).isEmpty());
  EXPECT_TRUE(split(q("。，！？"), 14, 18).isEmpty());
  EXPECT_EQ(show(split(q("你好"), 14, 18)), "你好");
  EXPECT_EQ(show(split(q("你好？！"), 14, 18)), "你好？") << "！ is a sentence of its own, then dropped";
  EXPECT_EQ(show(split(q("这个问题很重要，但是我们没有时间讨论"), 14, 18)), "这个问题很重要，/但是我们没有时间讨论");
  EXPECT_EQ(show(split(q("好的，但是我们没有时间讨论"), 14, 18)), "好的，但是我们没有时间讨论")
      << "fewer than 6 before 但: packed";
  EXPECT_EQ(show(split(q("我们喜欢吃饭，"), 14, 6)), "我们喜欢吃饭，") << "fits without its comma";
  EXPECT_EQ(show(split(q("所以，我们喜欢吃饭和朋"), 8, 8)), "所以，我们喜欢吃饭和朋") << "a short-lead line of hardMax + 4";
  EXPECT_EQ(show(split(q("第一句话。第二句话！第三句话"), 14, 18)), "第一句话。/第二句话！/第三句话");

  for (int hardMax : {0, 1, 3}) {
    const QStringList lines = split(q("我们喜欢吃饭，他们喜欢吃饭和朋友。"), 14, hardMax);
    EXPECT_FALSE(lines.isEmpty()) << hardMax;
    EXPECT_EQ(TextUtil::alignmentText(lines.join(QString())), TextUtil::alignmentText(q("我们喜欢吃饭他们喜欢吃饭和朋友")));
  }
  const QStringList below = split(q("我们喜欢吃饭他们喜欢吃饭和朋友我们喜欢吃饭"), 20, 6);
  for (const QString& line : below) {
    EXPECT_LE(TextUtil::subtitleDisplayLength(line), 6) << show(below) << ": hardMax below target still binds";
  }
}

}  // namespace
}  // namespace vorlane
