// The boundary optimizer's cascade and the sentence splitter over the
// folder's small dictionary (optimizer_words.txt).

#include "segmentation/optimizer/optimizer_sentence.h"
#include "segmentation/optimizer/semantic_boundary_optimizer.h"
#include "segmentation/sentence_splitter/sentence_splitter.h"

#include "core/text_util.h"
#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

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
