#include "segmentation/boundary_model/boundary_feature_protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using BoundaryFeatureProtocol::Vector;
using Row = std::vector<float>;

TimedWord word(const char* text, double start, double end, std::optional<double> confidence = std::nullopt) {
  return TimedWord(QString::fromUtf8(text), start, end, confidence);
}

Row zeros() { return Row(8, 0.0f); }

TEST(BoundaryFeatureProtocolTest, ConstantsDescribeTheRows) {
  EXPECT_EQ(BoundaryFeatureProtocol::version, 1);
  EXPECT_EQ(BoundaryFeatureProtocol::dimension, 8);
}

TEST(BoundaryFeatureProtocolTest, EncodingClampsAndScales) {
  const Vector v = BoundaryFeatureProtocol::vector(1.7, -0.2, std::numeric_limits<double>::quiet_NaN(), 27, true,
                                                   false, true, false);
  EXPECT_EQ(v, (Vector{1, 0, 0, 1, 1, 0, 1, 0}));
  const Vector w = BoundaryFeatureProtocol::vector(0.25, 0.5, 0.9, 9, false, true, false, true);
  EXPECT_EQ(w, (Vector{0.25f, 0.5f, 0.9f, 0.5f, 0, 1, 0, 1}));
  EXPECT_EQ(BoundaryFeatureProtocol::vector(0, 0, 0, -3, false, false, false, false)[3], 0.0f);
}

TEST(BoundaryFeatureProtocolTest, PlaceAfterAWord) {
  const std::vector<TimedWord> words{word("你好，", 0.0, 0.5, 0.8), word(" ", 0.5, 0.5),
                                     word(" 但是我们", 0.9, 1.4), word("走了", 1.3, 1.6)};
  // 你好， then a space: the following word is the space, which starts no discourse turn.
  std::optional<Vector> v = BoundaryFeatureProtocol::vector(words, 0, 0);
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (Vector{0, 0.5f, 0.8f, 3.0f / 18, 1, 0, 0, 0}));

  // The following word is trimmed before the prefix test.
  const std::vector<TimedWord> adjacent{word("你好，", 0.0, 0.5, 0.8), word(" 但是我们", 0.9, 1.4), word("走了", 1.3, 1.6),
                                        word("啊", 2.0, 2.1)};
  v = BoundaryFeatureProtocol::vector(adjacent, 0, 0);
  ASSERT_TRUE(v);
  EXPECT_FLOAT_EQ((*v)[0], 0.4f);
  EXPECT_EQ((*v)[4], 1.0f);
  EXPECT_EQ((*v)[7], 1.0f);

  // Overlapping times give no negative pause; the line's width counts untrimmed texts
  // ("你好， 但是我们" is 3 + 0 + 4 wide).
  v = BoundaryFeatureProtocol::vector(adjacent, 1, 0);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)[0], 0.0f);
  EXPECT_FLOAT_EQ((*v)[3], 7.0f / 18);
  EXPECT_EQ((*v)[6], 0.0f);

  v = BoundaryFeatureProtocol::vector(adjacent, 2, 2);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)[6], 1.0f) << "走了 ends in a dependent particle";
  EXPECT_FLOAT_EQ((*v)[0], 0.4f);
  EXPECT_FLOAT_EQ((*v)[3], 2.0f / 18);
}

TEST(BoundaryFeatureProtocolTest, NoPlaceWithoutAFollowingWordOrText) {
  const std::vector<TimedWord> words{word("我们", 0, 0.3), word("   ", 0.3, 0.4), word("走吧。", 0.5, 0.8)};
  struct Case {
    int at, segmentStart;
  };
  for (const Case c : {Case{2, 0}, Case{1, 0}, Case{0, 1}, Case{-1, 0}, Case{3, 0}, Case{0, -1}}) {
    SCOPED_TRACE(testing::Message() << c.at << " from " << c.segmentStart);
    EXPECT_FALSE(BoundaryFeatureProtocol::vector(words, c.at, c.segmentStart));
  }
  const std::optional<Vector> v = BoundaryFeatureProtocol::vector(words, 0, 0);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)[5], 0.0f);
}

TEST(BoundaryFeatureProtocolTest, RowsAnchorEachWordAtItsLastContentCharacter) {
  const QString text = QStringLiteral("我们走吧。然后呢");
  const std::vector<TimedWord> words{word("我们", 0.0, 0.4, 0.9), word("走吧", 0.6, 1.0, 0.7),
                                     word("然后呢", 1.5, 2.0)};
  const auto rows = BoundaryFeatureProtocol::rows(text, words);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[1], (Row{0.2f, 0.4f, 0.9f, 2.0f / 18, 0, 0, 0, 0}));
  EXPECT_EQ(rows[3], (Row{0.5f, 0.4f, 0.7f, 4.0f / 18, 0, 1, 0, 0}));
  EXPECT_EQ(rows[7], (Row{0, 0.5f, 0, 3.0f / 18, 0, 0, 0, 0})) << "the length restarts after the full stop";
  for (int i : {0, 2, 4, 5, 6}) EXPECT_EQ(rows[i], zeros()) << i;
}

TEST(BoundaryFeatureProtocolTest, RowsSkipWordsTheyCannotPlace) {
  const QString text = QStringLiteral("你好，但是我们走了");
  // 您好 was rewritten to 你好: not found, the cursor stays and 但是 is still found.
  // A comma word has no content characters and anchors nothing.
  const std::vector<TimedWord> words{word("您好", 0.0, 0.4), word("，", 0.4, 0.5), word("但是", 0.5, 0.8),
                                     word("我们", 0.8, 1.1), word("走了", 1.1, 1.5)};
  const auto rows = BoundaryFeatureProtocol::rows(text, words);
  ASSERT_EQ(rows.size(), 9u);
  for (int i : {0, 1, 2, 3, 5, 7}) EXPECT_EQ(rows[i], zeros()) << i;
  EXPECT_FLOAT_EQ(rows[4][3], 2.0f / 18);
  EXPECT_EQ(rows[4][7], 0.0f) << "我们 follows 但是";
  EXPECT_FLOAT_EQ(rows[6][3], 4.0f / 18);
  EXPECT_EQ(rows[8][6], 1.0f) << "走了 ends in a dependent particle";
  EXPECT_EQ(rows[8][0], 0.0f) << "no word follows the last one";

  // The word before 但是 sees the discourse starter; a comma after a word is its mark.
  const auto withComma = BoundaryFeatureProtocol::rows(text, {word("你好", 0.0, 0.4), word("但是", 0.5, 0.8)});
  EXPECT_EQ(withComma[1][4], 1.0f);
  EXPECT_EQ(withComma[1][7], 1.0f);
  EXPECT_FLOAT_EQ(withComma[1][0], 0.1f);
}

TEST(BoundaryFeatureProtocolTest, RowsTakeTheFollowingWordInArrayOrder) {
  // The first word of the array that starts after this one ends, not the nearest in time.
  const std::vector<TimedWord> words{word("我们", 1.0, 1.4), word("但是", 2.0, 2.4), word("好的", 1.5, 1.9),
                                     word("走", 0.2, 0.3)};
  const auto rows = BoundaryFeatureProtocol::rows(QStringLiteral("我们但是好的走"), words);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_FLOAT_EQ(rows[1][0], 0.6f);
  EXPECT_EQ(rows[1][7], 1.0f) << "但是 follows";
  EXPECT_EQ(rows[3][0], 0.0f) << "nothing starts after 2.4";
  EXPECT_FLOAT_EQ(rows[5][0], 0.1f) << "但是 at 2.0 comes first in the array";
  EXPECT_FLOAT_EQ(rows[6][0], 0.7f) << "我们 at 1.0";
}

TEST(BoundaryFeatureProtocolTest, RowsOfNothing) {
  EXPECT_TRUE(BoundaryFeatureProtocol::rows(QString(), {word("我们", 0, 1)}).empty());
  EXPECT_TRUE(BoundaryFeatureProtocol::rows(QStringLiteral("我们"), {}).empty());
  // Characters, not UTF-16 units: an emoji and a combined é are one row each.
  EXPECT_EQ(BoundaryFeatureProtocol::rows(QStringLiteral("e\u0301😀好"), {word("好", 0, 1)}).size(), 3u);
}

}  // namespace
}  // namespace vorlane
