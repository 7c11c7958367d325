// The passes after the cut: joining Latin fragments across source lines and
// absorbing one- to four-letter lines.

#include "segmentation/resegmenter/fragment_joining.h"

#include "resegmenter_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace vorlane::test {
namespace {

namespace R = ReviewedSubtitleResegmenter;

class FragmentJoiningTest : public ResegmenterTest {};

// The two source values index into the reviewed lines, and gap is the silence in seconds between
// the left piece's end and the right piece's start. Every row with joined false changes what the
// first row allows, or the length of the Latin run, so a failure points at one condition.
struct JoinCase {
  const char* name;
  const char* left;
  const char* right;
  int leftSource;
  int rightSource;
  const char* reviewedLeft;  // the reviewed source line of the left piece
  double gap;
  std::set<int> protectedIndices;
  bool joined;
};

TEST_F(FragmentJoiningTest, JoinsLatinFragmentsAcrossSourceLinesOnly) {
  const JoinCase cases[] = {
      {"capitals then Chinese", "我们买了AB", "电影很好看", 0, 1, "我们买了AB", 0.3, {}, true},
      {"four letters then Chinese", "我们买了ABCD", "电影很好看", 0, 1, "我们买了ABCD", 0.3, {}, false},
      {"Chinese then digit and letter", "我们喜欢看电影", "1a", 0, 1, "我们喜欢看电影", 0.3, {}, true},
      {"Chinese then four capitals", "我们喜欢看电影", "ABCD", 0, 1, "我们喜欢看电影", 0.3, {}, false},
      {"same source line", "我们买了AB", "电影很好看", 1, 1, "我们买了AB", 0.3, {}, false},
      {"source line ends a sentence", "我们买了AB", "电影很好看", 0, 1, "我们买了AB。", 0.3, {}, false},
      {"gap of 0.5 s", "我们买了AB", "电影很好看", 0, 1, "我们买了AB", 0.5, {}, true},
      {"gap of 0.51 s", "我们买了AB", "电影很好看", 0, 1, "我们买了AB", 0.51, {}, false},
      {"script sentence end between", "我们买了AB", "电影很好看", 0, 1, "我们买了AB", 0.3, {0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The left piece ends at 2.0, so the right one starts at 2.0 + gap: a gap of 0.5 puts it at
    // 2.5 and still joins, while 0.51 does not. The right piece ends at 3.5, so a gap in this
    // table has to stay below 1.5 for it to keep a positive duration.
    const std::vector<SubtitleItem> lines{{q(c.left), 1.0, 2.0}, {q(c.right), 2.0 + c.gap, 3.5}};
    // Both slots are filled first because only the left piece's slot is overwritten next. In the
    // "same source line" row that slot is 1, so the reviewed text of the left piece has to land
    // there and not in slot 0.
    std::vector<SubtitleItem> reviewed(2, SubtitleItem(q("电影很好看"), 2.0, 3.5));
    reviewed[static_cast<std::size_t>(c.leftSource)] = SubtitleItem(q(c.reviewedLeft), 1.0, 2.0);
    const auto [out, sources] = R::joinCrossSourceFragments(lines, {c.leftSource, c.rightSource}, reviewed, {}, 20,
                                                            false, c.protectedIndices);
    if (c.joined) {
      ASSERT_EQ(out.size(), 1u);
      // A joined line is plain concatenation with no space added, spans from the left start to the
      // right end, and keeps only the left piece's source index.
      EXPECT_EQ(out[0].text, q(c.left) + q(c.right));
      EXPECT_DOUBLE_EQ(out[0].start, 1.0);
      EXPECT_DOUBLE_EQ(out[0].end, 3.5);
      EXPECT_EQ(sources, std::vector<int>{c.leftSource});
    } else {
      ASSERT_EQ(out.size(), 2u);
      EXPECT_EQ(sources, (std::vector<int>{c.leftSource, c.rightSource}));
    }
  }
}

TEST_F(FragmentJoiningTest, LeavesLinesAloneWhenBoundariesArePreservedOrTooWide) {
  const std::vector<SubtitleItem> lines{{q("我们买了AB"), 1.0, 2.0}, {q("电影很好看"), 2.1, 3.0}};
  const std::vector<int> sources{0, 1};
  // This is the pair of the table's first row with a gap of 0.1 s, which would join; the flag set
  // to true is what keeps the two lines apart.
  auto preserved = R::joinCrossSourceFragments(lines, sources, lines, {}, 20, true, {});
  EXPECT_EQ(preserved.first.size(), 2u);
  // The joined text has 11 characters, which fits a hard maximum of 20 but not one of 8.
  auto narrow = R::joinCrossSourceFragments(lines, sources, lines, {}, 8, false, {});
  EXPECT_EQ(narrow.first.size(), 2u);
}

// Absorption with junction probabilities looked up by the pair's texts.
R::LinesWithSources absorb(const std::vector<SubtitleItem>& lines, const std::map<QString, double>& junctions,
                           double threshold = 0.715, int hardMax = 20) {
  std::vector<int> sources;
  for (std::size_t i = 0; i < lines.size(); ++i) sources.push_back(static_cast<int>(i));
  return R::detail::absorbShortFragments(lines, sources, hardMax, threshold,
                                         [&](const SubtitleItem& l, const SubtitleItem& r) -> std::optional<double> {
                                           // The key uses the texts as they stand at the time of
                                           // the call. After a merge the lookup needs the merged
                                           // text, so a test that expects a second merge must list
                                           // that key as well.
                                           const auto it = junctions.find(l.text + u'|' + r.text);
                                           if (it == junctions.end()) return std::nullopt;
                                           return it->second;
                                         });
}

TEST_F(FragmentJoiningTest, AbsorbsShortLinesWhereTheModelSeesNoBreak) {
  struct Case {
    const char* name;
    double gapBefore;
    double previousP;
    double nextP;
    std::vector<QString> texts;
    std::vector<int> sources;
  };
  // The default threshold is 0.715, so 0.72 and 0.9 both count as breaks and the letter stays
  // alone. In the two gap rows the next junction is 0.9, which leaves the previous junction as the
  // only way to merge.
  const Case cases[] = {
      {"equal junctions go to the previous line", 0.2, 0.2, 0.2, {q("我们都喜欢A"), q("电影很好看")}, {0, 2}},
      {"the less likely break wins", 0.2, 0.5, 0.1, {q("我们都喜欢"), q("A电影很好看")}, {0, 1}},
      {"both at or above the threshold", 0.2, 0.72, 0.9, {q("我们都喜欢"), q("A"), q("电影很好看")}, {0, 1, 2}},
      {"gap of 0.79 s still a candidate", 0.79, 0.2, 0.9, {q("我们都喜欢A"), q("电影很好看")}, {0, 2}},
      {"gap of 0.8 s is none", 0.8, 0.2, 0.9, {q("我们都喜欢"), q("A"), q("电影很好看")}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SubtitleItem> lines{
        {q("我们都喜欢"), 0.0, 1.0}, {q("A"), 1.0 + c.gapBefore, 2.0}, {q("电影很好看"), 2.85, 4.0}};
    std::map<QString, double> junctions{{q("我们都喜欢|A"), c.previousP}, {q("A|电影很好看"), c.nextP}};
    // The next junction is 0.85 s away in every case: give it a closer line.
    std::vector<SubtitleItem> input = lines;
    // The short line ends at 2.0, so the next junction becomes 0.3 s wide. At 0.85 s it would be
    // past the limit that the 0.8 s row shows, and the row that merges into the next line could
    // not pass.
    input[2].start = 2.3;
    const auto [out, sources] = absorb(input, junctions);
    std::vector<QString> texts;
    for (const auto& line : out) texts.push_back(line.text);
    EXPECT_EQ(texts, c.texts);
    // A merged line takes the source of its first part: "A" joined to the line after it keeps
    // source 1, and joined to the line before it gives source 0.
    EXPECT_EQ(sources, c.sources);
  }
}

TEST_F(FragmentJoiningTest, MergedLinesAreExaminedAgain) {
  // Still short after the merge: absorbs its next neighbour too.
  const std::vector<SubtitleItem> shortLines{{q("A。"), 0.0, 0.5}, {q("B"), 0.6, 1.0}, {q("CDEFGH"), 1.1, 2.0}};
  // The first merge drops the full stop at the junction, so "A。" and "B" become "AB" and the
  // second key is "AB|CDEFGH". Two letters are still short, so the line grows again and ends up
  // covering 0.0 to 2.0.
  const auto [grown, grownSources] = absorb(shortLines, {{q("A。|B"), 0.1}, {q("AB|CDEFGH"), 0.1}});
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_EQ(grown[0].text, q("ABCDEFGH"));
  EXPECT_DOUBLE_EQ(grown[0].start, 0.0);
  EXPECT_DOUBLE_EQ(grown[0].end, 2.0);
  EXPECT_EQ(grownSources, std::vector<int>{0});
  // Five letters after the merge: left alone.
  const std::vector<SubtitleItem> lines{{q("AB。"), 0.0, 0.5}, {q("CDE"), 0.6, 1.0}, {q("我们都喜欢看"), 1.1, 2.0}};
  // The second junction is also 0.1, well under the threshold, so it is the length of "ABCDE" that
  // stops another merge and not a missing or high probability.
  const auto [out, sources] = absorb(lines, {{q("AB。|CDE"), 0.1}, {q("ABCDE|我们都喜欢看"), 0.1}});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text, q("ABCDE"));
  EXPECT_EQ(sources, (std::vector<int>{0, 2}));
}

TEST_F(FragmentJoiningTest, AbsorptionNeedsTheModel) {
  // The variable is seen by the whole process, so it is removed at the end to keep it from later
  // tests. The check in between is an EXPECT, which lets the cleanup run even when it fails.
  qputenv("VORL_ENABLE_BOUNDARY_MODEL", "0");
  const std::vector<SubtitleItem> lines{{q("我们喜欢"), 0.0, 1.0}, {q("A"), 1.1, 1.5}};
  // One letter 0.1 s after its neighbour would be a candidate for absorption, but with the model
  // switched off there is no junction probability to merge on.
  const auto [out, sources] = R::absorbShortFragments(lines, {0, 1}, {}, 20);
  EXPECT_EQ(out.size(), 2u);
  qunsetenv("VORL_ENABLE_BOUNDARY_MODEL");
}

TEST_F(FragmentJoiningTest, FindsPunctuationHeardBetweenTheLines) {
  const SubtitleItem left{q("我们喜欢"), 0.0, 1.0};
  const SubtitleItem right{q("电影"), 1.3, 2.0};
  // The comma at 1.0 to 1.1 falls in the pause between the lines, and the words around it match
  // the end of the left text and the start of the right one.
  const std::vector<TimedWord> words{{q("喜欢"), 0.5, 1.0}, {q("，"), 1.0, 1.1}, {q("电影"), 1.3, 2.0}};
  EXPECT_EQ(R::recognizedPunctuationToken(left, right, words), q("，"));
  const std::vector<TimedWord> quoted{{q("喜欢"), 0.5, 1.0}, {q("“"), 1.0, 1.1}, {q("电影"), 1.3, 2.0}};
  EXPECT_EQ(R::recognizedPunctuationToken(left, right, quoted), QString());
  // The comma is in the same place, but "喜爱" does not match the "喜欢" that ends the left line, so
  // the words cannot be tied to this junction and no mark is returned.
  const std::vector<TimedWord> otherLetters{{q("喜爱"), 0.5, 1.0}, {q("，"), 1.0, 1.1}, {q("电影"), 1.3, 2.0}};
  EXPECT_EQ(R::recognizedPunctuationToken(left, right, otherLetters), QString());
  // The letter, the digit and the Chinese character count, and the two punctuation marks do not.
  EXPECT_EQ(R::alphanumericCount(q("a1，中!")), 3);
}

}  // namespace
}  // namespace vorlane::test
