// Re-cutting settled lines: spans, cuts, timing, the joining passes and the
// content check, over the folder's small dictionary.

#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"

#include "segmentation/boundary_model/boundary_feature_protocol.h"

#include "resegmenter_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace vorlane::test {
namespace {

namespace R = ReviewedSubtitleResegmenter;

// Adds nothing to the base, whose suite setup selects the small dictionary. It only gives these
// tests a suite name of their own.
class ReviewedSubtitleResegmenterTest : public ResegmenterTest {};

// One word per character, each 0.2 s, starting at `start`.
std::vector<TimedWord> characterWords(const QString& text, double start) {
  // Each word ends exactly where the next starts, as both times come from the same addition, so
  // there are no pauses. Seven characters from 1.0 reach 2.4. The loop goes by UTF-16 unit, so a
  // character outside the basic plane would be torn in two.
  std::vector<TimedWord> words;
  for (const QChar c : text) {
    words.emplace_back(QString(c), start, start + 0.2, 0.9);
    start += 0.2;
  }
  return words;
}

std::vector<QString> textsOf(const std::vector<SubtitleItem>& lines) {
  std::vector<QString> texts;
  for (const auto& line : lines) texts.push_back(line.text);
  return texts;
}

// The lines and their source indices are parallel lists, and both must be empty here.
TEST_F(ReviewedSubtitleResegmenterTest, NoLinesGiveNothing) {
  const auto result = R::split({}, {}, 12, 16, {}, true, QString());
  EXPECT_TRUE(result.items.empty());
  EXPECT_TRUE(result.sourceIndices.empty());
}

TEST_F(ReviewedSubtitleResegmenterTest, OneLineWithoutWordsIsCutAndTimedInItsTimes) {
  const std::vector<SubtitleItem> input{
      {q("我们今天去北京看电影，但是天气很好所以大家一起去公园吃饭了"), 10.0, 16.0}};
  const auto result = R::split(input, {}, 10, 14, {}, false, QString());
  // The text has 28 letters and the hard maximum is 14, so at least two lines are needed. The
  // exact cuts are left open, and only what must hold for any cut is checked.
  ASSERT_GE(result.items.size(), 2u);
  EXPECT_EQ(result.sourceIndices, std::vector<int>(result.items.size(), 0));
  EXPECT_DOUBLE_EQ(result.items.front().start, 10.0);
  EXPECT_DOUBLE_EQ(result.items.back().end, 16.0);
  // Without words there are no pauses to show, so the pieces fill the 6 seconds of the input
  // without a gap.
  for (std::size_t i = 1; i < result.items.size(); ++i)
    EXPECT_DOUBLE_EQ(result.items[i].start, result.items[i - 1].end);
  EXPECT_TRUE(R::preservesContent(input, result.items));

  // A line that fits keeps its times, yet it still loses its closing full stop.
  const std::vector<SubtitleItem> shortLine{{q("我们去看电影。"), 1.0, 2.0}};
  const auto one = R::split(shortLine, {}, 10, 14, {}, false, QString());
  ASSERT_EQ(one.items.size(), 1u);
  EXPECT_EQ(one.items[0].text, q("我们去看电影"));
  EXPECT_DOUBLE_EQ(one.items[0].start, 1.0);
  EXPECT_DOUBLE_EQ(one.items[0].end, 2.0);
}

// The input has a style override, a styled character span, the overlay flag and track 5. Even a
// line that comes through uncut is built anew as a plain one on track 2.
TEST_F(ReviewedSubtitleResegmenterTest, OutputLinesCarryNoStyle) {
  SubtitleItem styled(q("我们去看电影"), 1.0, 2.0, FCPXMLGenerator::Style{}, true, 5);
  styled.charStyles.push_back(CharStyleSpan{});
  const auto result = R::split({styled}, {}, 10, 14, {}, true, QString());
  ASSERT_EQ(result.items.size(), 1u);
  EXPECT_FALSE(result.items[0].styleOverride.has_value());
  EXPECT_FALSE(result.items[0].isOverlay);
  EXPECT_EQ(result.items[0].track, 2);
  EXPECT_TRUE(result.items[0].charStyles.empty());
}

TEST_F(ReviewedSubtitleResegmenterTest, LongPauseSplitKeepsTheReviewedWording) {
  // The whole line fits the limit of 24, so the cut comes from the pause of 1.3 s between 1.4 and
  // 2.7, not from the width. The words lack the capital P, the comma and the percent sign. The
  // result takes its spelling from the line and drops the comma at the cut.
  const std::vector<SubtitleItem> input{{q("我们买了 iPhone，增长了50%"), 0.0, 3.6}};
  const std::vector<TimedWord> words{{q("我们"), 0.0, 0.4, 0.9}, {q("买了"), 0.4, 0.8, 0.9},
                                     {q("iphone"), 0.8, 1.4, 0.9}, {q("增长了"), 2.7, 3.2, 0.9},
                                     {q("50"), 3.2, 3.6, 0.9}};
  const auto result = R::split(input, words, 20, 24, {}, true, QString());
  EXPECT_EQ(textsOf(result.items), (std::vector<QString>{q("我们买了 iPhone"), q("增长了50%")}));
  ASSERT_EQ(result.items.size(), 2u);
  // Both bounds leave 0.1 s around the words beside the pause, so the silence between them belongs
  // to neither line.
  EXPECT_LE(result.items[0].end, 1.5);
  EXPECT_GE(result.items[1].start, 2.6);
  EXPECT_EQ(result.sourceIndices, (std::vector<int>{0, 0}));

  // Words that spell other letters: no split.
  std::vector<TimedWord> misheard = words;
  // One differing letter is enough to stop the split, since the words then no longer show where in
  // the line the pause falls.
  misheard[3].text = q("增加了");
  EXPECT_EQ(R::split(input, misheard, 20, 24, {}, true, QString()).items.size(), 1u);
}

TEST_F(ReviewedSubtitleResegmenterTest, SpansWithoutDurationOrLettersGiveOneLine) {
  const QString longText = q("我们今天去北京看电影，但是天气很好所以大家一起去公园吃饭了");
  // The text is twice the hard maximum but stays whole, comma included: a span of zero length has
  // no time to share among pieces.
  const auto instant = R::split({{longText, 5.0, 5.0}}, {}, 10, 14, {}, true, QString());
  ASSERT_EQ(instant.items.size(), 1u);
  EXPECT_EQ(instant.items[0].text, longText);
  // A line of marks alone keeps its place as a line with empty text instead of vanishing.
  const auto marks = R::split({{q("……"), 1.0, 2.0}}, {}, 10, 14, {}, true, QString());
  ASSERT_EQ(marks.items.size(), 1u);
  EXPECT_EQ(marks.items[0].text, QString());
}

TEST_F(ReviewedSubtitleResegmenterTest, LatinWordsJoinedIntoASpanKeepTheirSpace) {
  // The lines are 0.05 s apart and fit together in 30. A space goes between "iPhone" and "Pro",
  // where two Latin words meet, while the Chinese text beside them gets none.
  const std::vector<SubtitleItem> input{{q("我们买了iPhone"), 0.0, 1.0}, {q("Pro Max很好"), 1.05, 2.0}};
  const auto result = R::split(input, {}, 30, 34, {}, false, QString());
  ASSERT_EQ(result.items.size(), 1u);
  EXPECT_EQ(result.items[0].text, q("我们买了iPhone Pro Max很好"));
}

TEST_F(ReviewedSubtitleResegmenterTest, PreservedBoundariesNeverJoinTwoInputLines) {
  // Joined, the lines have 11 characters, within the hard maximum of 14, and the gap is 0.1 s.
  // Only the flag or the script can therefore keep them apart.
  const std::vector<SubtitleItem> input{{q("我们买了AB"), 0.0, 1.0}, {q("电影很好看"), 1.1, 2.0}};
  const auto preserved = R::split(input, {}, 10, 14, {}, true, QString());
  EXPECT_EQ(textsOf(preserved.items), (std::vector<QString>{q("我们买了AB"), q("电影很好看")}));
  EXPECT_EQ(preserved.sourceIndices, (std::vector<int>{0, 1}));
  const auto joined = R::split(input, {}, 10, 14, {}, false, QString());
  ASSERT_EQ(joined.items.size(), 1u);
  // A line made from several inputs names the first of them as its source.
  EXPECT_EQ(joined.sourceIndices, std::vector<int>{0});
  // A script sentence end between them keeps them apart.
  const auto scripted = R::split(input, {}, 10, 14, {}, false, q("我们买了AB。电影很好看。"));
  EXPECT_EQ(scripted.sourceIndices, (std::vector<int>{0, 1}));
}

TEST_F(ReviewedSubtitleResegmenterTest, WordAlignedTimingAndItsFallbacks) {
  const QStringList pieces{q("我们喜欢"), q("看电影")};
  struct Case {
    const char* name;
    std::vector<TimedWord> words;
    std::vector<std::pair<double, double>> times;
  };
  // The fallback shares the span by letters: the first piece has 4 of 7, so it ends at 2.0 · 4 /
  // 7, about 1.143.
  const auto proportional = std::vector<std::pair<double, double>>{{0.0, 2.0 * 4 / 7}, {2.0 * 4 / 7, 2.0}};
  // With aligned words the last line ends at 1.6, the end of its last word, not at the span's 2.0.
  // A small gap is closed by extending the earlier line, from 0.8 to 0.92. A pause of 1.0 s stays
  // when it is silent, but the extra 了 heard inside it sends all pieces back to the proportional
  // times.
  const Case cases[] = {
      {"gap of 0.12 s closed",
       {{q("我们"), 0.0, 0.4}, {q("喜欢"), 0.4, 0.8}, {q("看"), 0.92, 1.2}, {q("电影"), 1.2, 1.6}},
       {{0.0, 0.92}, {0.92, 1.6}}},
      {"gap of 0.13 s kept",
       {{q("我们"), 0.0, 0.4}, {q("喜欢"), 0.4, 0.8}, {q("看"), 0.93, 1.2}, {q("电影"), 1.2, 1.6}},
       {{0.0, 0.8}, {0.93, 1.6}}},
      {"non-conservative revision",
       {{q("他们"), 0.0, 0.4}, {q("讨厌"), 0.4, 0.8}, {q("吃"), 0.92, 1.2}, {q("米饭"), 1.2, 1.6}},
       proportional},
      {"spoken word in a gap over 0.8 s",
       {{q("我们"), 0.0, 0.4}, {q("喜欢"), 0.4, 0.8}, {q("了"), 1.1, 1.3}, {q("看"), 1.8, 1.95}, {q("电影"), 1.95, 2.0}},
       proportional},
      {"silent gap over 0.8 s",
       {{q("我们"), 0.0, 0.4}, {q("喜欢"), 0.4, 0.8}, {q("看"), 1.8, 1.95}, {q("电影"), 1.95, 2.0}},
       {{0.0, 0.8}, {1.8, 2.0}}},
      {"no words", {}, proportional},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = R::detail::timePieces(pieces, c.words, 0.0, 2.0);
    ASSERT_EQ(lines.size(), c.times.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, pieces[static_cast<qsizetype>(i)]);
      EXPECT_NEAR(lines[i].start, c.times[i].first, 1e-9);
      EXPECT_NEAR(lines[i].end, c.times[i].second, 1e-9);
    }
  }
}

TEST_F(ReviewedSubtitleResegmenterTest, PreservesContentComparesLettersAndDigitsOnly) {
  // The two texts are compared as one run of letters and digits, so neither the place of the line
  // break nor the space before 15 matters.
  const std::vector<SubtitleItem> original{{q("我们买了iPhone 15，"), 0, 1}, {q("很好。"), 1, 2}};
  struct Case {
    const char* name;
    std::vector<SubtitleItem> other;
    bool same;
  };
  const Case cases[] = {
      {"punctuation, space and case", {{q("我们买了 IPHONE15"), 0, 1}, {q("很好！"), 1, 2}}, true},
      {"line division", {{q("我们买了"), 0, 1}, {q("iPhone 15很好"), 1, 2}}, true},
      {"a lost digit", {{q("我们买了iPhone 1，很好。"), 0, 2}}, false},
      {"a changed letter", {{q("我们买了iPhane 15很好"), 0, 2}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(R::preservesContent(original, c.other), c.same);
  }
  // Nothing compared with nothing counts as preserved, which matches a split of no lines.
  EXPECT_TRUE(R::preservesContent({}, {}));
}

TEST_F(ReviewedSubtitleResegmenterTest, SpanFeatureRowsComeFromTheSpansOwnWords) {
  const QString text = q("我们喜欢看电影");
  // These early words spell the same letters with a low confidence. If they were matched instead
  // of the span's own, the rows would differ.
  std::vector<TimedWord> words = characterWords(text, 1.0);
  for (auto& w : words) w.confidence = 0.3;
  const std::vector<TimedWord> own = characterWords(text, 5400.0);
  words.insert(words.end(), own.begin(), own.end());
  // This word starts 0.6 s after the span ends at 5401.4 and is still expected among the words
  // used, so the selection reaches somewhat past the end.
  words.emplace_back(q("了"), 5402.0, 5402.2, 0.9);
  std::vector<TimedWord> expectedWords = own;
  expectedWords.push_back(words.back());
  const auto rows = R::detail::spanFeatureRows(text, words, 5400.0, 5401.4);
  EXPECT_EQ(rows, BoundaryFeatureProtocol::rows(text, expectedWords));
  // Shows that the choice of words matters: with all of them the rows come out different, so the
  // equality above cannot hold by chance.
  EXPECT_NE(rows, BoundaryFeatureProtocol::rows(text, words));
}

// Reviewed lines made of dictionary words, one recognised word per
// dictionary word, with pauses of varied length.
struct Generated {
  std::vector<SubtitleItem> lines;
  std::vector<TimedWord> words;
  QString script;
};

Generated generate(unsigned seed, int count) {
  static const QStringList vocabulary{q("我们"), q("今天"), q("去"),   q("北京"), q("看"),   q("电影"), q("很"),
                                      q("高兴"), q("但是"), q("天气"), q("好"),   q("大家"), q("一起"), q("吃饭"),
                                      q("买"),   q("书"),   q("iPhone"), q("5G"), q("回家"), q("喜欢")};
  static const QStringList marks{QString(), q("，"), q("。"), q("？")};
  // The standard fixes the output of this generator, and the code takes plain remainders instead
  // of library distributions, so a seed gives the same lines on every platform.
  std::mt19937 rng(seed);
  Generated g;
  double t = 0.5;
  for (int i = 0; i < count; ++i) {
    // Between 2 and 13 words, so the lines range from ones that fit the limit to ones that need
    // several cuts.
    const int n = 2 + static_cast<int>(rng() % 12);
    QString text;
    const double start = t;
    for (int k = 0; k < n; ++k) {
      const QString& w = vocabulary[static_cast<qsizetype>(rng() % vocabulary.size())];
      text += w;
      // Longer words last longer: 我们 takes 0.25 s and iPhone 0.45 s.
      const double duration = 0.15 + 0.05 * w.size();
      g.words.emplace_back(w, t, t + duration, 0.8);
      // About one pause in ten lasts 1.3 s. The others run from 0 to 0.2 s in steps of 0.05.
      t += duration + (rng() % 10 == 0 ? 1.3 : 0.05 * (rng() % 5));
      // No comma follows the last word, because a closing mark may be added there.
      if (k + 1 < n && rng() % 6 == 0) text += q("，");
    }
    text += marks[static_cast<qsizetype>(rng() % marks.size())];
    // The end includes the pause after the last word, so a line can last up to 1.3 s beyond its
    // speech.
    g.lines.emplace_back(text, start, t);
    // The extra full stop comes at random and may follow a mark already there, so the script ends
    // a sentence after some lines and not after others.
    g.script += text + (rng() % 2 ? q("。") : QString());
    t += 0.05 * (rng() % 20);
  }
  return g;
}

TEST_F(ReviewedSubtitleResegmenterTest, KeepsContentOrderAndSourcesOnGeneratedLines) {
  const Generated g = generate(7, 200);
  for (const bool preserve : {true, false}) {
    for (const QString& script : {QString(), g.script}) {
      SCOPED_TRACE(testing::Message() << "preserve " << preserve << ", script " << !script.isEmpty());
      const auto result = R::split(g.lines, g.words, 12, 16, {}, preserve, script);
      EXPECT_TRUE(R::preservesContent(g.lines, result.items));
      // The loop reads both lists by one index, so a difference in length has to stop the test
      // here.
      ASSERT_EQ(result.items.size(), result.sourceIndices.size());
      for (std::size_t i = 0; i < result.items.size(); ++i) {
        EXPECT_GE(result.sourceIndices[i], 0);
        EXPECT_LT(result.sourceIndices[i], static_cast<int>(g.lines.size()));
        if (i == 0) continue;
        EXPECT_GE(result.items[i].start, result.items[i - 1].start) << i;
        // Equal neighbours are allowed, since a line cut in three gives its index three times. A
        // smaller index would mean that the output left the input order.
        EXPECT_GE(result.sourceIndices[i], result.sourceIndices[i - 1]) << i;
      }
    }
  }
}

}  // namespace
}  // namespace vorlane::test
