/*
 * Checks a linear model that scores a cut in a line of text, from its weight table up to the
 * finished score. A tag's hash picks a bucket in the table and the sign to read it with, so the
 * tests hash a list of known tags on their own and compare both the table and the model's lookup
 * with it. The later tests check which tags a cut position produces, then that the score is the
 * sum of those tags' weights. Positions count whole characters as a reader sees them, not code
 * units.
 */
#include "segmentation/boundary_model/learned_boundary_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace vorlane {
namespace {

// 64-bit FNV-1a, written out again so the table is checked against the rule itself.
uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ULL;
  // The bytes must be unsigned: the Chinese tags hold UTF-8 bytes above 127, which as signed
  // values would be sign-extended and change the upper bits of the hash.
  for (unsigned char b : bytes) {
    // FNV-1a XORs before it multiplies; the other order is FNV-1 and gives other buckets. The
    // product is meant to wrap at 64 bits.
    h ^= b;
    h *= 1099511628211ULL;
  }
  return h;
}

struct Listed {
  std::string tag;
  double weight;
};

// Builds the expected tags with their signed weights: 7 fixed ones, 11 line starters, 12 open
// endings, 40 lengths and 21 half lengths, 91 in all. Words and weights are paired by position, so
// an insertion in one array needs one at the same place in the other.
std::vector<Listed> listedWeights() {
  std::vector<Listed> list{{"BIAS", 1.2124082},          {"TOO_SHORT", -1.7970618},
                           {"READABLE_LENGTH", -0.14753013}, {"OVER_DEFAULT_LIMIT", -0.52612932},
                           {"LEFT_PUNCT", 2.3596291},    {"RIGHT_PUNCT", -2.8130554},
                           {"COMMA_BOUNDARY", 0.071654634}};
  const std::vector<std::string> starters{"然而", "但是", "不过", "可是", "并且", "而且",
                                          "有一天", "后来", "最后", "首先", "接下来"};
  const std::vector<double> starterWeights{0.502866,  -0.175918, 0.324903, -0.171369, -0.859182, -0.115752,
                                           -0.748792, -0.582639, 0.73638,  0.614354,  -0.453189};
  for (size_t i = 0; i < starters.size(); ++i) list.push_back({"RIGHT_START:" + starters[i], starterWeights[i]});
  const std::vector<std::string> open{"的", "了", "着", "和", "与", "及", "把", "被", "让", "因为", "如果", "虽然"};
  const std::vector<double> openWeights{0.101992, 1.28373,  -0.468579, 0.420079,  0.403689, 0.656586,
                                        0.371179, 0.483338, 1.11308,   -0.582639, 0.486374, 0.772769};
  for (size_t i = 0; i < open.size(); ++i) list.push_back({"LEFT_OPEN:" + open[i], openWeights[i]});
  const double len[] = {0.776664,  -0.742315, -0.602568, 0.157604,  0.40532,    -1.36866,  -1.0417,  -0.972987,
                        -0.759233, -1.08541,  -1.12452,  -1.20993,  -1.16929,   -1.37336,  -1.26704, -0.646258,
                        -1.19847,  -1.00771,  -1.35583,  -0.401189, -0.735093,  -1.40472,  -1.09044, -1.23635,
                        -0.962218, -0.98796,  -1.00809,  -0.724172, -0.841418,  -0.983933, -1.07741, -0.426651,
                        -0.215653, -0.532512, -0.685417, -0.0652814, 0.0427415, -0.686371, 0.0497875, -1.64996};
  // Lengths start at 1, so LEN:1 reads element 0.
  for (int n = 1; n <= 40; ++n) list.push_back({"LEN:" + std::to_string(n), len[n - 1]});
  const double len2[] = {-3.69061, -1.34869, -1.02573, -0.532626, -0.42054, -0.320302, -0.329978,
                         -0.59731, -1.26174, -1.59475, -2.4502,   -1.4034,  -1.21622,  -1.35436,
                         -1.24485, -1.3014,  -1.42148, -1.32712,  -1.7912,  -1.66781,  -0.917692};
  // Half lengths are rounded down and start at 0, which belongs to length 1; the longest length,
  // 40, gives 20.
  for (int n = 0; n <= 20; ++n) list.push_back({"LEN2:" + std::to_string(n), len2[n]});
  return list;
}

TEST(LearnedBoundaryModelTest, FixedTagsGetTheirListedWeightsThroughTheHash) {
  const auto& table = LearnedBoundaryModel::weights();
  const std::vector<Listed> listed = listedWeights();
  ASSERT_EQ(listed.size(), 91u);
  std::set<uint64_t> buckets;
  for (const Listed& l : listed) {
    SCOPED_TRACE(l.tag);
    const uint64_t h = fnv1a(l.tag);
    const double stored = table[h % 8192];
    // The low bits of the hash choose one of 8192 buckets and the top bit gives the sign. A tag of
    // weight -1.8 whose top bit is set is therefore stored as 1.8.
    EXPECT_DOUBLE_EQ((h >> 63) ? -stored : stored, l.weight);
    EXPECT_DOUBLE_EQ(LearnedBoundaryModel::tagWeight(l.tag), l.weight);
    buckets.insert(h % 8192);
  }
  // The two tags that share a bucket both have the weight -0.582639, so one stored value serves
  // both. Changing one of them would change the other.
  EXPECT_EQ(buckets.size(), 90u) << "后来 and 因为 share a bucket";
  const double leading[] = {-1.824162, -0.13992589, -0.13085929, -0.19450769, 0.73098669};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(table[i], leading[i]);
  // No trained values ship for the n-gram buckets.
  int set = 0;
  for (double w : table) set += w != 0.0;
  // The 90 buckets of the listed tags and the 5 leading ones make 95; any further weight in the
  // table fails here.
  EXPECT_EQ(set, 95);
}

TEST(LearnedBoundaryModelTest, TagsOfACutAfterAComma) {
  // Cut 3 leaves "你好，" on the left and "我们走吧" on the right. The left side has only three
  // characters, so there is an R4 tag but no L4. The lists are compared whole, so the order of the
  // tags counts too.
  const QStringList expected{
      QStringLiteral("BIAS"),        QStringLiteral("LEN:3"),        QStringLiteral("LEN2:1"),
      QStringLiteral("TOO_SHORT"),   QStringLiteral("L1:，"),        QStringLiteral("R1:我"),
      QStringLiteral("L2:好，"),     QStringLiteral("R2:我们"),      QStringLiteral("L3:你好，"),
      QStringLiteral("R3:我们走"),   QStringLiteral("R4:我们走吧"),  QStringLiteral("X1:，|我"),
      QStringLiteral("X2:好，|我们"), QStringLiteral("LEFT_PUNCT"),   QStringLiteral("COMMA_BOUNDARY")};
  EXPECT_EQ(LearnedBoundaryModel::tags(QStringLiteral("你好，我们走吧"), 3, 0), expected);
}

TEST(LearnedBoundaryModelTest, LengthClassesAndWordTags) {
  // 42 characters holding every word the tags look for.
  const QString text = QStringLiteral("我们今天去了公园然后但是大家都很开心的了因为如果虽然接下来有一天后来首先最后不过可是");
  struct Case {
    // The line's length is cut minus lineStart, so cut 10 with lineStart 3 has to give LEN:7.
    int cut, lineStart;
    QStringList present, absent;
  };
  // Lengths 5 and 6 lie on either side of the too-short limit, 18 is readable, 22 is in no class
  // and 26 is over the default limit. Words count only on their own side of the cut: "因为" is an
  // open ending, so it gives no tag when it starts the right side at cut 20. In the last row the
  // length is capped at 40, and with one character left on the right no two-character tag is made
  // there.
  const std::vector<Case> cases{
      {5, 0, {"LEN:5", "LEN2:2", "TOO_SHORT", "L4:们今天去", "X2:天去|了公"}, {"LEFT_OPEN:了", "READABLE_LENGTH"}},
      {6, 0, {"LEN:6", "LEN2:3", "LEFT_OPEN:了", "L4:今天去了", "R4:公园然后"}, {"TOO_SHORT", "READABLE_LENGTH"}},
      {10, 3, {"LEN:7", "RIGHT_START:但是"}, {"TOO_SHORT", "READABLE_LENGTH", "OVER_DEFAULT_LIMIT"}},
      {20, 2, {"LEN:18", "LEN2:9", "READABLE_LENGTH", "LEFT_OPEN:了"}, {"LEFT_OPEN:的", "RIGHT_START:因为"}},
      {22, 0, {"LEN:22", "LEN2:11", "LEFT_OPEN:因为"}, {"READABLE_LENGTH", "OVER_DEFAULT_LIMIT"}},
      {26, 0, {"LEN:26", "LEFT_OPEN:虽然", "RIGHT_START:接下来", "OVER_DEFAULT_LIMIT"}, {}},
      {29, 0, {"RIGHT_START:有一天"}, {"RIGHT_START:后来"}},
      {32, 0, {"RIGHT_START:后来"}, {}},
      {34, 0, {"RIGHT_START:首先"}, {}},
      {36, 0, {"RIGHT_START:最后"}, {}},
      {38, 0, {"RIGHT_START:不过"}, {}},
      {40, 0, {"RIGHT_START:可是", "X2:不过|可是"}, {}},
      {41, -5, {"LEN:40", "LEN2:20", "R1:是", "L1:可", "X1:可|是"}, {"R2:可是", "X2:过可|是"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    const QStringList tags = LearnedBoundaryModel::tags(text, c.cut, c.lineStart);
    for (const QString& t : c.present) EXPECT_TRUE(tags.contains(t)) << t.toStdString();
    for (const QString& t : c.absent) EXPECT_FALSE(tags.contains(t)) << t.toStdString();
  }
}

TEST(LearnedBoundaryModelTest, LinearScoreSumsTheTagWeights) {
  const QString text = QStringLiteral("我们走了大家好");
  const QStringList tags = LearnedBoundaryModel::tags(text, 4, 0);
  ASSERT_TRUE(tags.contains(QStringLiteral("LEFT_OPEN:了")));
  double withoutOpen = 0;
  for (const QString& t : tags) {
    if (t != QStringLiteral("LEFT_OPEN:了")) withoutOpen += LearnedBoundaryModel::tagWeight(t.toStdString());
  }
  // Both sides use the same tag weights, so n-gram tags that happen to hit a filled bucket cancel
  // out. What remains must be the listed weight of the one tag left out; a tag skipped, counted
  // twice or added on top would show. The tolerance covers rounding from a different order of
  // addition.
  EXPECT_NEAR(LearnedBoundaryModel::linearScore(text, 4, 0) - withoutOpen, 1.28373, 1e-12);

  // Only lineStart < cut < character count scores.
  for (auto [cut, lineStart] : {std::pair{7, 0}, std::pair{0, 0}, std::pair{3, 3}, std::pair{2, 5}, std::pair{9, 0}}) {
    // These are a cut at the end, at the start, on the line's own start, before it and past the
    // text. No tags are made, so not even BIAS adds its 1.2124082 and the score is exactly zero.
    EXPECT_EQ(LearnedBoundaryModel::linearScore(text, cut, lineStart), 0.0) << cut << " " << lineStart;
    EXPECT_TRUE(LearnedBoundaryModel::tags(text, cut, lineStart).isEmpty());
  }
  EXPECT_EQ(LearnedBoundaryModel::linearScore(QString(), 0, 0), 0.0);

  // Tags are made of whole characters: 了 with a combining accent is not 了.
  const QStringList accented = LearnedBoundaryModel::tags(QStringLiteral("我们走了\u0301大家"), 4, 0);
  // The accent belongs to the character before it, so cut 4 falls after the accent and not between
  // it and "了". Comparing code units would still find the plain word.
  EXPECT_FALSE(accented.contains(QStringLiteral("LEFT_OPEN:了")));
  EXPECT_TRUE(accented.contains(QStringLiteral("L1:了\u0301")));
  EXPECT_TRUE(accented.contains(QStringLiteral("X1:了\u0301|大")));
  const QStringList right = LearnedBoundaryModel::tags(QStringLiteral("我后来\u0301了"), 1, 0);
  EXPECT_FALSE(right.contains(QStringLiteral("RIGHT_START:后来")));
  EXPECT_TRUE(right.contains(QStringLiteral("R2:后来\u0301")));
  // The same text without the accent does get the tag, which shows that the accent alone
  // suppressed it above.
  EXPECT_TRUE(LearnedBoundaryModel::tags(QStringLiteral("我后来了"), 1, 0).contains(QStringLiteral("RIGHT_START:后来")));
}

}  // namespace
}  // namespace vorlane
