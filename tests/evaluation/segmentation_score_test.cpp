/*
 * Checks the scoring of how subtitles are cut into lines. One group of tests feeds items with text
 * and times to scoreSegmentation and looks at lengths, widths, reading speed, durations and clean
 * line ends. Another compares the cut positions of a reference and a hypothesis through
 * boundaryPositions and scoreBoundaries. Both scores leave a value empty when there is nothing to
 * compute it from, and their JSON then omits the key. The word-end checks depend on the dictionary
 * that the suite sets up before its first test.
 */
#include "evaluation/segmentation_score.h"

#include "platform/language/word_dictionary.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlane::EvalMetrics {
namespace {

// The default of two seconds gives tests about text alone a valid duration.
SubtitleItem item(const QString& text, double start = 0, double end = 2) { return SubtitleItem(text, start, end); }

// The word boundary uses the process-wide dictionary; the small test
// dictionary knows 你好, 我们, 公园, 北京 and a few more.
class Segmentation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const QString path = test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt");
    WordDictionary::setSharedPath(path);
    // Confirms that the path took effect, since the expected word ends hold for this dictionary.
    ASSERT_EQ(WordDictionary::sharedPath(), path);
  }
};

TEST_F(Segmentation, NoItems) {
  const SegmentationScore s = scoreSegmentation({}, 16);
  EXPECT_EQ(s, (SegmentationScore{.hardMax = 16}));
  const nlohmann::ordered_json j = s;
  EXPECT_EQ(j.dump(), R"({"itemCount":0,"hardMax":16,"emptyItemCount":0})");
}

TEST_F(Segmentation, LineLengthAndWidth) {
  const SegmentationScore lines = scoreSegmentation({item("你好\n我们去玩")}, 16);
  // The item's two lines have 2 and 4 characters. The result is 4, so the longer line stands for
  // the item, not the sum 6 or the mean 3.
  EXPECT_EQ(lines.charactersMedian, 4);
  EXPECT_EQ(lines.widthMedian, 4);

  const SegmentationScore latin = scoreSegmentation({item("abcde fghij")}, 16);
  // The space is not counted, and a Latin letter is half as wide as a Chinese character: 10
  // letters give width 5.
  EXPECT_EQ(latin.charactersMedian, 10);
  EXPECT_EQ(latin.widthMedian, 5);

  // hardMax 16: width 16 is within, 16.5 over; both ratios agree.
  const QString sixteen = QString(QStringLiteral("我")).repeated(16);
  const SegmentationScore limit = scoreSegmentation({item(sixteen), item(sixteen + "a")}, 16);
  EXPECT_EQ(limit.overLimitRatio, 0.5);
  EXPECT_EQ(limit.overWidthRatio, 0.5);
  // The percentile interpolates between the two widths: 16 + 0.9 * 0.5 = 16.45.
  EXPECT_EQ(limit.widthP90, 16.45);
}

TEST_F(Segmentation, DurationsAndReadingSpeed) {
  const SegmentationScore s = scoreSegmentation(
      {
          item("我我我我我我我我我我", 1.0, 1.5),  // width 10 in 0.5 s: 20 per second, too fast, too short
          item("我我我我我我", 0, 0.5),            // exactly 12 per second: not too fast
          item("我我", 0, 0.72),                   // exactly 0.72 s: not too short
          item("我", 3, 3),                        // no duration: too fast and too short, no speed
      },
      16);
  // The first and last items are too fast, 2 of 4. The first, second and last are too short, 3 of
  // 4.
  EXPECT_EQ(s.tooFastRatio, 0.5);
  EXPECT_EQ(s.tooShortDurationRatio, 0.75);
  EXPECT_DOUBLE_EQ(*s.cpsMedian, 12);  // of 20, 12 and 2.78
  EXPECT_EQ(s.itemCount, 4);

  // An end before the start is treated like a duration of zero: no speed, yet too fast and too
  // short.
  const SegmentationScore zero = scoreSegmentation({item("好", 2, 2), item("好", 3, 1)}, 16);
  EXPECT_FALSE(zero.cpsMedian);
  EXPECT_FALSE(zero.cpsP90);
  EXPECT_EQ(zero.tooFastRatio, 1);
  EXPECT_EQ(zero.tooShortDurationRatio, 1);
}

TEST_F(Segmentation, BlankItems) {
  const SegmentationScore s = scoreSegmentation({item("   "), item("\n")}, 16);
  EXPECT_EQ(s.emptyItemCount, 2);
  EXPECT_EQ(s.charactersMedian, 0);
  EXPECT_EQ(s.widthMedian, 0);
  // A blank item is not a clean break, although a lone character is.
  EXPECT_EQ(s.boundaryOnBreakRatio, 0);
}

TEST_F(Segmentation, CleanBreaks) {
  struct Case {
    QString text;
    bool clean;
  };
  const Case cases[] = {
      {"我们去公园。", true},   {"我们去公园…", true},  {"我们去公园，", true}, {"我们去公园 :", true},
      {"好", true},             {" ” ", true},           // fewer than two characters without spaces
      {"好 ”", false},
      {"我们去公园", true},     {"我们去公", true},      // 公 is a word of its own
      {"他说“你好”", false},  {"我们去（公园）", false}, {"我们去公园」", false},
  };
  for (const Case& c : cases) {
    // With a single item the ratio can only be 1 or 0, which makes it a yes or no for that text.
    EXPECT_EQ(scoreSegmentation({item(c.text)}, 16).boundaryOnBreakRatio, c.clean ? 1.0 : 0.0) << c.text.toStdString();
  }
  EXPECT_EQ(segmentBreakPunctuation().size(), 13);
  // Spaces around and between the words do not hide that the text ends with the word 公园.
  EXPECT_TRUE(endsAtWordBoundary(QStringLiteral(" 我们 去 公园 ")));
}

TEST_F(Segmentation, Boundaries) {
  // A position is the number of characters before the cut. The end of the last line is not a cut.
  EXPECT_EQ(boundaryPositions({"你好", "我们去玩"}), std::vector<int>({2}));
  // Punctuation and spaces are not counted: h, i, 你, 好 give 4, and 我们 brings it to 6.
  EXPECT_EQ(boundaryPositions({"Hi, 你好！", "我们", "去"}), std::vector<int>({4, 6}));
  EXPECT_TRUE(boundaryPositions({"只有一行"}).empty());

  // The cuts lie at 2 and 3, so they match with a tolerance of 1 and miss with 0. When precision
  // and recall are both 0, F1 is empty.
  const BoundaryScore tolerant = scoreBoundaries({"你好", "我们去玩"}, {"你好我", "们去玩"}, 1);
  EXPECT_EQ(tolerant, (BoundaryScore{1, 1, 1, 1.0, 1.0, 1.0}));
  const BoundaryScore strict = scoreBoundaries({"你好", "我们去玩"}, {"你好我", "们去玩"}, 0);
  EXPECT_EQ(strict, (BoundaryScore{1, 1, 0, 0.0, 0.0, std::nullopt}));

  // The reference has no cut, so recall has nothing to divide by and F1 stays empty too. Precision
  // is 0 of 1.
  const BoundaryScore single = scoreBoundaries({"你好我们去玩"}, {"你好", "我们去玩"}, 1);
  EXPECT_EQ(single.precision, 0.0);
  EXPECT_FALSE(single.recall);
  EXPECT_FALSE(single.f1);

  // Reference boundaries at 2 and 3 against one hypothesis boundary at 3:
  // the first reference boundary takes it.
  const BoundaryScore shared = scoreBoundaries({"你好", "我", "们去玩"}, {"你好我", "们去玩"}, 1);
  // A hypothesis cut can be matched once, so recall is 1 of 2 and F1 is 2 * 1 * 0.5 / 1.5 = 2/3.
  EXPECT_EQ(shared.matched, 1);
  EXPECT_EQ(shared.precision, 1.0);
  EXPECT_EQ(shared.recall, 0.5);
  EXPECT_DOUBLE_EQ(*shared.f1, 2.0 / 3);
}

TEST_F(Segmentation, RecordsJSON) {
  // One item with text and a duration fills the optional values, so the full set of keys is
  // written.
  const SegmentationScore s = scoreSegmentation({item("我们去公园。", 0, 1)}, 16);
  const nlohmann::ordered_json j = s;
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"itemCount", "charactersMedian", "charactersP90", "overLimitRatio",
                                            "overWidthRatio", "widthMedian", "widthP90", "hardMax",
                                            "boundaryOnBreakRatio", "emptyItemCount", "cpsMedian", "cpsP90",
                                            "tooFastRatio", "tooShortDurationRatio"}));
  // Read back through the sorted json type, so reading must not depend on key order.
  EXPECT_EQ(nlohmann::json::parse(j.dump()).get<SegmentationScore>(), s);

  const BoundaryScore b{1, 1, 0, 0.0, 0.0, std::nullopt};
  const nlohmann::ordered_json bj = b;
  EXPECT_EQ(bj.dump(), R"({"referenceCount":1,"hypothesisCount":1,"matched":0,"precision":0.0,"recall":0.0})");
  EXPECT_EQ(nlohmann::json::parse(bj.dump()).get<BoundaryScore>(), b);
}

}  // namespace
}  // namespace vorlane::EvalMetrics
