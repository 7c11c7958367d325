// The post-recognition stage: variants, the three branches, the finishing
// clean-up and how the report's marks follow their lines across it.

#include "core/pipeline.h"

#include "core/text_util.h"
#include "pipeline/realign_marks.h"
#include "platform/language/word_dictionary.h"
#include "platform/transform/characters.h"
#include "platform/transform/chinese_script_converter.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <ostream>

// It sits in the global namespace beside QString, where GoogleTest's argument-dependent lookup
// finds it. A failed comparison then prints readable UTF-8 in quotes instead of a list of code
// units.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vorlane {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// One word per character, `step` seconds each from `start`, back to back.
std::vector<TimedWord> spoken(const QString& text, double start = 0, double step = 0.25, double confidence = 0.9) {
  // Grapheme clusters rather than QChars are the unit, so a character made of several code units
  // is still one word. Example: two characters from 4.0 at the default step give 4.0–4.25 and
  // 4.25–4.5.
  std::vector<TimedWord> out;
  double t = start;
  for (const QString& c : graphemeClusters(text)) {
    out.emplace_back(c, t, t + step, confidence);
    t += step;
  }
  return out;
}

// Joins two stretches of speech. The left side is taken by value, so the caller's vector is
// untouched. Nothing is sorted or shifted: callers pass the earlier stretch first and give the
// later one its own start time.
std::vector<TimedWord> operator+(std::vector<TimedWord> a, const std::vector<TimedWord>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `count` ideographs from U+6C00 + offset that both transforms leave alone,
// that no dictionary joins and that are neither pronouns nor numerals, so a
// script of them compares with speech character by character.
QString plainIdeographs(int count, int offset = 0) {
  // The offset counts code points, not accepted characters, so a skipped ideograph pushes the run
  // further along. Callers space their offsets wider than their counts to keep runs apart: 20
  // characters from blocks 30 apart leave room for 10 skips before neighbours overlap.
  QString out;
  for (char16_t u = 0x6C00 + static_cast<char16_t>(offset); count > 0; ++u) {
    const QString c(QChar{u});
    // A conversion that returns no value counts as leaving the character alone.
    if (ChineseScriptConverter::toSimplified(c).value_or(c) != c) continue;
    if (ChineseScriptConverter::toTraditional(c).value_or(c) != c) continue;
    if (TextUtil::isNumericCharacter(c)) continue;
    out += c;
    // Counted down only for an accepted character, so the result has exactly the requested length
    // however many are skipped.
    --count;
  }
  return out;
}

QStringList texts(const std::vector<SubtitleItem>& items) {
  QStringList out;
  for (const SubtitleItem& item : items) out.append(item.text);
  return out;
}

// Shortens the calls below by giving defaults to what most tests leave alone. The order differs
// from Pipeline::realign: here resolveRestarts comes before the ablation, and the argument between
// them there is fixed at 0.
Pipeline::Realigned realign(const QString& script, const std::vector<TimedWord>& words,
                            Pipeline::AlignMode mode = Pipeline::AlignMode::hybrid,
                            Pipeline::ZhVariant variant = Pipeline::ZhVariant::auto_,
                            std::optional<Pipeline::LineBudget> budget = std::nullopt, bool resolveRestarts = false,
                            Pipeline::Ablation ablation = Pipeline::Ablation::full) {
  return Pipeline::realign(script, words, mode, variant, budget, ablation, 0, resolveRestarts);
}

class PipelineRealignTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so that word boundaries come from the small
  // test dictionary and expected lines do not shift with the dictionary installed on the machine.
  static void SetUpTestSuite() {
    WordDictionary::setSharedPath(test::sourceDir() + QStringLiteral("/platform/language/test_dictionary.txt"));
  }
};

// Crosses script variant, requested variant and mode. The speech is always Simplified, so a
// Traditional script can be anchored only if the words are converted towards it first.
TEST_F(PipelineRealignTest, WordsTakeTheScriptsVariantAndLinesTheRequestedOne) {
  const QString simplified = q("我们今天讨论电脑网络。这个问题很难。");
  const QString traditional = q("我們今天討論電腦網絡。這個問題很難。");
  const std::vector<TimedWord> said = spoken(q("我们今天讨论电脑网络这个问题很难"));
  // If this sample did not count as Traditional, the cases below would no longer exercise the
  // conversion of the words, so the test stops here.
  ASSERT_TRUE(TextUtil::isMostlyTraditional(traditional));

  struct Case {
    const char* name;
    QString script;
    Pipeline::AlignMode mode;
    Pipeline::ZhVariant variant;
    QStringList lines;
    // 1.0 means that both sentences were found in the speech. A comparison across variants would
    // lower it even if the final lines looked right.
    double anchorRatio;
  };
  const QStringList simplifiedLines = {q("我们今天讨论电脑网络"), q("这个问题很难")};
  const QStringList traditionalLines = {q("我們今天討論電腦網絡"), q("這個問題很難")};
  const std::vector<Case> cases = {
      // The words become Traditional to meet the script (every sentence is
      // found), the lines Simplified at the end.
      {"traditional script, simplified", traditional, Pipeline::AlignMode::strict, Pipeline::ZhVariant::simplified,
       simplifiedLines, 1.0},
      {"traditional script, auto", traditional, Pipeline::AlignMode::strict, Pipeline::ZhVariant::auto_,
       traditionalLines, 1.0},
      {"traditional script, simplified, hybrid", traditional, Pipeline::AlignMode::hybrid,
       Pipeline::ZhVariant::simplified, simplifiedLines, 1.0},
      {"simplified script, auto", simplified, Pipeline::AlignMode::strict, Pipeline::ZhVariant::auto_,
       simplifiedLines, 1.0},
      {"simplified script, traditional", simplified, Pipeline::AlignMode::strict, Pipeline::ZhVariant::traditional,
       traditionalLines, 1.0},
  };
  for (const Case& c : cases) {
    const auto [items, report] = realign(c.script, said, c.mode, c.variant);
    EXPECT_EQ(texts(items), c.lines) << c.name;
    EXPECT_DOUBLE_EQ(report.anchorRatio, c.anchorRatio) << c.name;
    EXPECT_FALSE(report.noScript) << c.name;
  }

  // Without a script, traditional output converts the words once, before
  // they are punctuated and cut; simplified words stay as they are.
  const auto bare = realign(QString(), said, Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::traditional);
  ASSERT_FALSE(bare.items.empty());
  // The lines are joined before comparing because without a script the cuts are the pipeline's own
  // choice. The expected text has no punctuation, so marks added along the way must not survive
  // into the lines.
  EXPECT_EQ(texts(bare.items).join(QString()), traditionalLines.join(QString()));
  const auto plain = realign(QString(), said, Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_);
  EXPECT_EQ(texts(plain.items).join(QString()), simplifiedLines.join(QString()));
}

// A script without Chinese must take the same path as an empty one. If it were aligned, nothing
// would match and the whole script would be reported as suspect; instead the ratio is 1.0 and the
// lines equal those made without a script.
TEST_F(PipelineRealignTest, ScriptWithoutChineseIsNoScript) {
  const std::vector<TimedWord> said = spoken(q("今天我们讲一个很长的故事"));
  const auto latin = realign(QStringLiteral("Hello world. This is the script."), said);
  const auto none = realign(QString(), said);
  EXPECT_TRUE(latin.report.noScript);
  EXPECT_DOUBLE_EQ(latin.report.anchorRatio, 1.0);
  EXPECT_TRUE(latin.report.suspectRanges.empty());
  EXPECT_EQ(texts(latin.items), texts(none.items));
  EXPECT_EQ(texts(latin.items).join(QString()), q("今天我们讲一个很长的故事"));
}

TEST_F(PipelineRealignTest, RestartsAreResolvedOnlyWithoutAScript) {
  // 他 is normalised to 她 in every word.
  std::vector<TimedWord> said = {{q("他"), 0.0, 0.2, 0.9}, {q("他"), 0.25, 0.45, 0.9}, {q("说"), 0.5, 0.7, 0.9},
                                 {q("明天"), 0.75, 1.2, 0.9}, {q("下雨"), 1.25, 1.7, 0.9}};
  // The repeated pronoun starts 0.05 s after the first one ends. With the flag set, one of the two
  // is dropped; with the default, both stay, as the next check shows.
  EXPECT_EQ(texts(realign(QString(), said, Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_, std::nullopt,
                          true)
                      .items)
                .join(QString()),
            q("她说明天下雨"));
  EXPECT_EQ(texts(realign(QString(), said).items).join(QString()), q("她她说明天下雨"));

  const QString script = q("他说明天下雨。");
  // With a script the flag must change nothing in either mode, so lines, ratio and suspects are
  // compared between two runs that differ in that flag alone.
  for (Pipeline::AlignMode mode : {Pipeline::AlignMode::strict, Pipeline::AlignMode::hybrid}) {
    const auto with = realign(script, said, mode, Pipeline::ZhVariant::auto_, std::nullopt, true);
    const auto without = realign(script, said, mode, Pipeline::ZhVariant::auto_, std::nullopt, false);
    EXPECT_EQ(texts(with.items), texts(without.items));
    EXPECT_EQ(with.report.anchorRatio, without.report.anchorRatio);
    EXPECT_EQ(with.report.suspects, without.report.suspects);
  }
}

// With no punctuation and no pauses to cut at, the length limit alone forces the cuts. That makes
// this the hard case for the ceiling.
TEST_F(PipelineRealignTest, LinesKeepToTheBudget) {
  // A long run of speech without punctuation or pauses.
  const QString text = plainIdeographs(200);
  for (std::optional<Pipeline::LineBudget> budget :
       {std::optional<Pipeline::LineBudget>(), std::optional<Pipeline::LineBudget>(Pipeline::LineBudget{10, 12})}) {
    // The first round passes no budget and is held to the default ceiling, the second to 12. At
    // 12, 200 characters need at least 17 lines.
    const int hardMax = budget.value_or(Pipeline::defaultLineBudget).hardMax;
    const auto [items, report] = realign(QString(), spoken(text), Pipeline::AlignMode::hybrid,
                                         Pipeline::ZhVariant::auto_, budget);
    ASSERT_GT(items.size(), 1u);
    // Joining the lines must give back the input, which shows that no character is lost or doubled
    // at a cut.
    EXPECT_EQ(texts(items).join(QString()), text);
    for (const SubtitleItem& item : items) EXPECT_LE(characterCount(item.text), hardMax) << item.text.toStdString();
  }
  // The script's sentences are cut to the same budget.
  const auto strict = realign(text + q("。"), spoken(text), Pipeline::AlignMode::strict);
  ASSERT_GT(strict.items.size(), 1u);
  // No budget is passed here, and the ceiling is written out as 18. One sentence of 200 characters
  // therefore becomes at least 12 lines.
  for (const SubtitleItem& item : strict.items) EXPECT_LE(characterCount(item.text), 18) << item.text.toStdString();
}

TEST_F(PipelineRealignTest, StrictBranchGivesOneLinePerSentenceAndTheCoverageReport) {
  // Lengths 12, 10 and 8 at offsets 40 apart, so the sentences share no characters and one cannot
  // be matched by another's speech.
  const QString a = plainIdeographs(12), b = plainIdeographs(10, 40), c = plainIdeographs(8, 80);
  const QString script = a + q("。") + b + q("！") + c + q("。");
  // The second sentence is not said at all.
  const std::vector<TimedWord> said = spoken(a) + spoken(c, 6.0);
  const auto [items, report] = realign(script, said, Pipeline::AlignMode::strict);
  // The unsaid middle sentence still gets its line: strict mode keeps the script whole and reports
  // the gap instead of leaving the sentence out. The sentence-ending marks are gone from the
  // lines.
  ASSERT_EQ(texts(items), (QStringList{a, b, c}));
  EXPECT_DOUBLE_EQ(items[0].start, 0.0);
  // The first sentence ends at 3.0 and the third is said from 6.0. The tolerance is less than one
  // 0.25 s character, so a start placed one character late would fail.
  EXPECT_NEAR(items[2].start, 6.0, 0.2);
  for (const SubtitleItem& item : items) {
    EXPECT_EQ(item.track, 2);
    EXPECT_FALSE(item.isOverlay);
    EXPECT_FALSE(item.styleOverride);
  }

  // The strict report must agree with the coverage report computed directly from the same
  // sentences and words. Two of three sentences are found, hence 2/3.
  const Pipeline::QualityReport coverage = Pipeline::scriptCoverageReport({a + q("。"), b + q("！"), c + q("。")}, said);
  EXPECT_EQ(report.suspectRanges, coverage.suspectRanges);
  EXPECT_DOUBLE_EQ(report.anchorRatio, coverage.anchorRatio);
  EXPECT_NEAR(report.anchorRatio, 2.0 / 3.0, 1e-9);
  // These lists stay empty in strict mode even though a sentence is missing; the gap shows up in
  // suspectRanges.
  EXPECT_TRUE(report.suspects.empty());
  EXPECT_TRUE(report.insertions.empty());
  EXPECT_TRUE(report.skippedScript.isEmpty());
  EXPECT_FALSE(report.noScript);
}

TEST_F(PipelineRealignTest, HybridDropThresholdFollowsThePreAlignmentRatio) {
  // 100 sentences of 20 characters; the first `found` are said as written,
  // the next with 6 of its 20 characters (ratio 0.3) and 真的 inside, the
  // rest not at all.
  const auto run = [](int found) {
    QStringList sentences;
    // Blocks of 30 code points for 20 characters each, so sentences stay distinct and the weak one
    // can match no other.
    for (int k = 0; k < 100; ++k) sentences.append(plainIdeographs(20, 30 * k));
    std::vector<TimedWord> said;
    double t = 0;
    for (int k = 0; k < found; ++k) {
      said = said + spoken(sentences[k], t);
      // Each full sentence lasts 5.0 s, followed by a 0.3 s pause, so with 44 found the weak
      // sentence starts at about 233.2 s.
      t += 20 * 0.25 + 0.3;
    }
    // The sentence right after the found ones, so found must stay below 100. Its speech is 8
    // characters, 6 of them its own, and lasts 8 × 0.15 = 1.2 s.
    const QString weak = sentences[found];
    // Said quickly, so the uncovered speech is too short for an inserted line.
    said = said + spoken(weak.left(5) + q("真的") + weak.mid(5, 1), t, 0.15);
    // join puts a full stop between sentences, so the last one is added by hand. The budget of 20
    // and 22 lets a 20-character sentence stay on one line.
    const auto result = realign(sentences.join(q("。")) + q("。"), said, Pipeline::AlignMode::hybrid,
                                Pipeline::ZhVariant::auto_, Pipeline::LineBudget{20, 22});
    return std::make_tuple(result, sentences, weak);
  };

  // The two runs bracket the switch: with 44 sentences said in full, a match of 0.3 is still
  // placed; with 45 the stricter threshold drops it.
  for (const auto& [found, placed] : {std::pair{44, true}, std::pair{45, false}}) {
    const auto [result, sentences, weak] = run(found);
    QStringList splitSentences;
    for (const QString& s : sentences) splitSentences.append(s + q("。"));
    const std::vector<TimedWord> words;
    const auto& [items, report] = result;
    // The skipped text is accepted with or without its full stop, so the check depends on the
    // decision and not on how the sentence is stored.
    EXPECT_EQ(report.skippedScript.contains(weak + q("。")) || report.skippedScript.contains(weak), !placed)
        << found;
    // The weak sentence is suspect where it is placed.
    EXPECT_EQ(!report.suspects.empty(), placed) << found;
    // Unspoken sentences are skipped either way.
    EXPECT_GE(report.skippedScript.size(), 54) << found;
    // The weak sentence does not count as found even when it is placed: the ratio is 0.44 in the
    // first run and 0.45 in the second.
    EXPECT_NEAR(report.anchorRatio, found / 100.0, 1e-9) << found;
    EXPECT_FALSE(report.suspectRanges.empty()) << found;
    // Ranges count sentences from 1 and include their end, so the unsaid tail closes at 100.
    EXPECT_EQ(report.suspectRanges.back().second, 100) << found;
  }
}

TEST_F(PipelineRealignTest, HybridSuspectRangesComeFromTheCoverageReport) {
  // Four sentences of 14 characters, one of them said with an insertion and one left out, so that
  // the two ways of measuring coverage disagree.
  const QString a = plainIdeographs(14), b = plainIdeographs(14, 40), c = plainIdeographs(14, 80),
                d = plainIdeographs(14, 120);
  const QStringList sentences = {a + q("。"), b + q("。"), c + q("。"), d + q("。")};
  // b is said with one character more in its middle: the coverage report,
  // comparing position by position, finds half of it; the hybrid aligner
  // finds all of it. c is not said.
  const std::vector<TimedWord> said =
      spoken(a) + spoken(b.left(7) + plainIdeographs(1, 400) + b.mid(7), 4.0) + spoken(d, 10.0);
  const auto [items, report] = realign(sentences.join(QString()), said, Pipeline::AlignMode::hybrid);
  const Pipeline::QualityReport coverage = Pipeline::scriptCoverageReport(sentences, said);
  // Sentences 2 and 3, counted from 1. After the extra character the second half of b is off by
  // one position, so only 7 of its 14 characters line up.
  EXPECT_EQ(coverage.suspectRanges, (std::vector<std::pair<int, int>>{{2, 3}}));
  EXPECT_EQ(report.suspectRanges, coverage.suspectRanges);
  EXPECT_DOUBLE_EQ(coverage.anchorRatio, 0.5);
  // The hybrid ratio counts a, b and d, three of four, while coverage counts a and d. The report
  // thus pairs its own ratio with the coverage report's ranges.
  EXPECT_DOUBLE_EQ(report.anchorRatio, 0.75);
  EXPECT_EQ(report.skippedScript, QStringList{c + q("。")});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, a);
  EXPECT_EQ(items[2].text, d);
}

TEST_F(PipelineRealignTest, IndexMapPairsEqualTimesInOrder) {
  std::vector<SubtitleItem> before;
  // Line i runs from 2i to 2i + 1.5, so no two lines share their times and a pair can be
  // recognised by time alone.
  for (int i = 0; i < 10; ++i) before.emplace_back(QString::number(i), i * 2.0, i * 2.0 + 1.5);
  std::vector<SubtitleItem> after = before;
  after.erase(after.begin() + 2);
  after[4].end += 0.0004;  // within the tolerance

  const std::map<int, int> map = Pipeline::itemIndexMap(before, after);
  EXPECT_EQ(map, (std::map<int, int>{{0, 0}, {1, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}}));

  // One moved by the tolerance breaks the pairing from there on.
  after[4].end += 0.0002;
  EXPECT_EQ(Pipeline::itemIndexMap(before, after), (std::map<int, int>{{0, 0}, {1, 1}, {3, 2}, {4, 3}}));
  EXPECT_TRUE(Pipeline::itemIndexMap({}, after).empty());
  EXPECT_TRUE(Pipeline::itemIndexMap(before, {}).empty());

  // The corrector's marks across the drop of item 2 of 10.
  std::vector<SubtitleItem> lines = before;
  lines[6].text = q("大约3.5元");
  const auto changes = RealignMarks::remappedChanges(
      {{4, q("公圆"), q("公园")}, {2, q("在"), q("再")}, {9, q("的"), q("得")}}, map);
  EXPECT_EQ(changes, (std::vector<ContextualASRCorrector::Change>{{3, q("公圆"), q("公园")}, {8, q("的"), q("得")}}));
  EXPECT_EQ(RealignMarks::remappedSuspects({2, 7}, lines, map), (std::vector<int>{5, 6}));
}

TEST_F(PipelineRealignTest, HybridMarksFollowTheirLinesAcrossTheCleanUp) {
  // The aligner's lines, the second of them only punctuation.
  const std::vector<SubtitleItem> aligned = {{q("今天天气好"), 0, 1}, {q("……"), 1, 2}, {q("我们出去"), 2, 3},
                                             {q("走走吧"), 3, 4}, {q("好的"), 4, 5}};
  const std::vector<SubtitleItem> finished = Pipeline::finalizeItems(aligned, Pipeline::ZhVariant::simplified, false);
  ASSERT_EQ(finished.size(), 4u);
  const std::map<int, int> map = Pipeline::itemIndexMap(aligned, finished);
  // Suspects 2 (the dropped line), 3 and 5 become 2 and 4; insertion 4 becomes 3.
  EXPECT_EQ(RealignMarks::remappedPositions({2, 3, 5}, map), (std::vector<int>{2, 4}));
  // Positions count from 1, unlike the zero-based indices of the map: position 4 is index 3, which
  // maps to index 2 and so becomes position 3.
  EXPECT_EQ(RealignMarks::remappedPositions({4}, map), (std::vector<int>{3}));
  EXPECT_EQ(finished[1].text, q("我们出去"));
}

TEST_F(PipelineRealignTest, NumericRisk) {
  struct Case {
    const char* text;
    bool numeric;
    bool audioReview;
  };
  // Single digits and a lone numeral before 点 carry no risk, while decimals, two digits and longer
  // numerals do. Spaces around the point and other scripts' digits make no difference. 慢地走 is the
  // one row where the two checks differ: it needs listening to without being numeric.
  for (const Case& c : {Case{"3.5元", true, true}, Case{"3 . 5", true, true}, 
                        Case{"٣.٥", true, true}, Case{"12点", true, true}, Case{"5元", false, false},
                        Case{"第1", false, false}, Case{"三点四五六", true, true}, Case{"三点", false, false},
                        Case{"两百块", true, true}, Case{"今天很好", false, false}, Case{"慢地走", false, true},
                        Case{"", false, false}}) {
    EXPECT_EQ(Pipeline::containsNumericRisk(q(c.text)), c.numeric) << c.text;
    EXPECT_EQ(Pipeline::containsLocalAudioReviewRisk(q(c.text)), c.audioReview) << c.text;
  }
}

TEST_F(PipelineRealignTest, FinalizeItemsCleansAndRebuildsEveryLine) {
  FCPXMLGenerator::Style style;
  // The first and third lines carry tracks and styling that the clean-up must reset; the middle
  // one is punctuation and must vanish.
  std::vector<SubtitleItem> items = {
      SubtitleItem(q("嗯，今天天气很好啊。"), 0, 1, style, true, 5, {CharStyleSpan(0, 2)}),
      SubtitleItem(q("？！"), 1, 2),
      SubtitleItem(q("我們走吧！"), 2, 3, std::nullopt, false, 3),
  };
  // The last argument says that the words already are in the requested variant. It does not hold
  // back the change to Simplified: 我們 still becomes 我们 here.
  const std::vector<SubtitleItem> out = Pipeline::finalizeItems(items, Pipeline::ZhVariant::simplified, true);
  ASSERT_EQ(out.size(), 2u);
  // The filler before the comma goes; the particle is not last until the
  // full stop is gone, so it stays.
  EXPECT_EQ(out[0].text, q("今天天气很好啊"));
  EXPECT_EQ(out[1].text, q("我们走吧"));
  // The surviving line keeps its own start; the time of the dropped line is not handed to a
  // neighbour.
  EXPECT_DOUBLE_EQ(out[1].start, 2);
  for (const SubtitleItem& item : out) {
    EXPECT_EQ(item.track, 2);
    EXPECT_FALSE(item.isOverlay);
    EXPECT_FALSE(item.styleOverride);
    EXPECT_TRUE(item.charStyles.empty());
  }
  // No conversion when the words already are in the requested variant.
  EXPECT_EQ(Pipeline::finalizeItems(items, Pipeline::ZhVariant::traditional, true)[1].text, q("我們走吧"));
  EXPECT_EQ(Pipeline::finalizeItems(items, Pipeline::ZhVariant::traditional, false)[0].text, q("今天天氣很好啊"));
}

TEST_F(PipelineRealignTest, EmptyWords) {
  const QString script = plainIdeographs(10) + q("。") + plainIdeographs(10, 40) + q("。");
  for (Pipeline::AlignMode mode : {Pipeline::AlignMode::strict, Pipeline::AlignMode::hybrid}) {
    const auto [items, report] = realign(script, {}, mode);
    // With a script but no speech, both sentences are suspect and the ratio is 0.0. With neither,
    // at the end of this test, the ratio is 1.0 because there is nothing to find.
    EXPECT_EQ(report.suspectRanges, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_DOUBLE_EQ(report.anchorRatio, 0.0);
    EXPECT_FALSE(report.noScript);
    if (mode == Pipeline::AlignMode::strict) {
      // The strict aligner's fixed slots.
      ASSERT_EQ(items.size(), 2u);
      // With no word times to go by, the second line starts 3 s in.
      EXPECT_DOUBLE_EQ(items[1].start, 3.0);
    }
  }
  const auto [items, report] = realign(QString(), {});
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(report.noScript);
  EXPECT_DOUBLE_EQ(report.anchorRatio, 1.0);
}

TEST_F(PipelineRealignTest, SameInputsSameResultAndNoRunFields) {
  const std::vector<TimedWord> said = spoken(q("今天我们去公园散步然后回家吃饭"));
  // Covers both the path without a script and the hybrid one.
  for (const QString& script : {QString(), q("今天我们去公园散步。然后回家吃饭。")}) {
    const auto first = realign(script, said);
    const auto second = realign(script, said);
    EXPECT_EQ(texts(first.items), texts(second.items));
    ASSERT_EQ(first.items.size(), second.items.size());
    for (size_t i = 0; i < first.items.size(); ++i) {
      // Times are compared exactly, since a tolerance would hide a result that varies from run to
      // run.
      EXPECT_EQ(first.items[i].start, second.items[i].start);
      EXPECT_EQ(first.items[i].end, second.items[i].end);
    }
    EXPECT_EQ(first.report.semanticSuspects, second.report.semanticSuspects);
    EXPECT_EQ(first.report.semanticCorrections, second.report.semanticCorrections);
    // realign leaves the engine, the completed stages and the failed stage unset; a caller that
    // needs them has to fill them in itself.
    EXPECT_FALSE(first.report.asrEngine);
    EXPECT_TRUE(first.report.completedStages.empty());
    EXPECT_FALSE(first.report.failedStage);
  }
}

TEST_F(PipelineRealignTest, ContextualCorrectorFollowsTheAblation) {
  // A numeral line is suspect only when the corrector runs.
  const std::vector<TimedWord> said = spoken(q("这件衣服三百二十五元")) + spoken(q("我们明天再来看看"), 4.0);
  const auto on = realign(QString(), said);
  Pipeline::Ablation off = Pipeline::Ablation::full;
  // One switch is turned off in a copy of the full setting, so any difference between the two runs
  // comes from the corrector.
  off.contextualCorrector = false;
  const auto without = realign(QString(), said, Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_,
                               std::nullopt, false, off);
  ASSERT_FALSE(on.items.empty());
  EXPECT_EQ(on.report.semanticSuspects, std::vector<int>{0});
  EXPECT_TRUE(without.report.semanticSuspects.empty());
  EXPECT_TRUE(without.report.semanticCorrections.empty());
  EXPECT_TRUE(without.report.noScript);
}

}  // namespace
}  // namespace vorlane
