/*
 * Checks how sentences get their times from recognised words, how bad times are mended, and how
 * finished items are cleaned. Aligner::align places sentences on matching words as anchors,
 * interpolates those it cannot find and keeps the result before the end of the speech; without any
 * recognised letters it hands out fixed slots instead. Aligner::finalizeTimings is then tested
 * alone with overlapping, empty and late items, and Aligner::postprocess with texts, styling and
 * short gaps. Expected lists go through expectItems, so the order of items matters as well as
 * their times.
 */
#include "repair/aligner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

struct Expected {
  QString text;
  double start;
  double end;
};

void expectItems(const std::vector<SubtitleItem>& items, const std::vector<Expected>& expected) {
  // A size mismatch ends this helper before the loop can index past the shorter list. It does not
  // end the calling test, which goes on with its next statement.
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "item " << i);
    EXPECT_EQ(items[i].text, expected[i].text);
    EXPECT_NEAR(items[i].start, expected[i].start, 1e-9);
    EXPECT_NEAR(items[i].end, expected[i].end, 1e-9);
  }
}

// One word per character, each lasting one second from `from` on.
std::vector<TimedWord> wordPerSecond(const QString& text, double from = 0) {
  // The text is cut by UTF-16 unit, so it must hold only characters that take a single unit. With
  // `from` left at 0, the third character lasts from 2 to 3.
  std::vector<TimedWord> words;
  for (int i = 0; i < text.size(); ++i) words.emplace_back(text.mid(i, 1), from + i, from + i + 1);
  return words;
}

TEST(AlignerAlign, WithoutRecognisedLettersEverySentenceGetsAFixedSlot) {
  const QStringList sentences = {QStringLiteral("你好。"), QStringLiteral("——"), QStringLiteral("再见")};
  // Slot k starts at k * 3.0 and lasts 2.5 s, so the third runs from 6.0 to 8.5. Even the sentence
  // that is only a dash gets one here, unlike when there is speech.
  const std::vector<Expected> slots = {
      {QStringLiteral("你好。"), 0.0, 2.5}, {QStringLiteral("——"), 3.0, 5.5}, {QStringLiteral("再见"), 6.0, 8.5}};
  expectItems(Aligner::align(sentences, {}), slots);
  // Words made only of punctuation count as no speech, and the timing pass is
  // not applied even though they carry an end time.
  expectItems(Aligner::align(sentences, {TimedWord(QStringLiteral("，"), 0.0, 0.5),
                                         TimedWord(QStringLiteral("…"), 0.5, 1.0)}),
              slots);
}

TEST(AlignerAlign, SentenceWithoutLettersYieldsNoItemWhenThereIsSpeech) {
  const auto items = Aligner::align({QStringLiteral("今天"), QStringLiteral("——！"), QStringLiteral("天气")},
                                    {TimedWord(QStringLiteral("今天天气"), 0.0, 2.0)});
  // Four characters share 2 s, 0.5 s each, so each two-character sentence gets 1 s. The dash
  // sentence between them takes neither an item nor any time.
  expectItems(items, {{QStringLiteral("今天"), 0.0, 1.0}, {QStringLiteral("天气"), 1.0, 2.0}});
}

TEST(AlignerAlign, WordTimeIsSharedByItsScalars) {
  expectItems(Aligner::align({QStringLiteral("今天天气。")}, {TimedWord(QStringLiteral("今天天气"), 0.0, 2.0)}),
              {{QStringLiteral("今天天气。"), 0.0, 2.0}});
  // Punctuation inside a word takes no time; case is ignored; text is kept as written.
  expectItems(Aligner::align({QStringLiteral(" Hello World! ")},
                             {TimedWord(QStringLiteral("hello,"), 1.0, 3.5), TimedWord(QStringLiteral("WORLD"), 3.5, 6.0)}),
              {{QStringLiteral(" Hello World! "), 1.0, 6.0}});
}

// The word's 3 s are split over three characters, so 嗯 takes 0 to 1 and the sentence starts inside
// the word, at 1.
TEST(AlignerAlign, FillerBeforeTheSentenceIsSkipped) {
  // The candidate at the expected start 0 scores nothing; the one at 1 scores 2.
  expectItems(Aligner::align({QStringLiteral("你好")}, {TimedWord(QStringLiteral("嗯你好"), 0.0, 3.0)}),
              {{QStringLiteral("你好"), 1.0, 3.0}});
}

// The two windows span 0 to 3 and 3 to 6, so the expected start of 0 shows which one wins the tie.
TEST(AlignerAlign, EqualScoresKeepTheEarlierStart) {
  // 你甲好 and 你乙好 both agree with 你们好 in two positions.
  expectItems(Aligner::align({QStringLiteral("你们好")}, wordPerSecond(QStringLiteral("你甲好你乙好"))),
              {{QStringLiteral("你们好"), 0.0, 3.0}});
}

TEST(AlignerAlign, OverlappingAnchorMovesBehindItsPredecessor) {
  const auto items = Aligner::align(
      {QStringLiteral("今天天气"), QStringLiteral("很好"), QStringLiteral("再见")},
      {TimedWord(QStringLiteral("今天天气"), 3.0, 5.0), TimedWord(QStringLiteral("很好"), 4.8, 5.2),
       TimedWord(QStringLiteral("再见"), 8.0, 9.0)});
  // 很好 is heard from 4.8, before its predecessor ends at 5.0, so its start moves to 5.0. Keeping
  // its own end of 5.2 would leave 0.2 s; the item is expected to last 0.5 s instead. 再见 has room
  // and keeps its times.
  expectItems(items, {{QStringLiteral("今天天气"), 3.0, 5.0},
                      {QStringLiteral("很好"), 5.0, 5.5},
                      {QStringLiteral("再见"), 8.0, 9.0}});
}

TEST(AlignerAlign, UnfoundSentencesAreInterpolatedBetweenAnchors) {
  const auto items = Aligner::align(
      {QStringLiteral("开始"), QStringLiteral("甲乙丙丁戊己庚辛壬癸"), QStringLiteral("子丑寅"), QStringLiteral("结束")},
      {TimedWord(QStringLiteral("开始"), 0.0, 2.0), TimedWord(QStringLiteral("结束"), 8.0, 10.0)});
  // The gap from 2.0 to 8.0 is split into three steps of 2 s for two unfound sentences, which puts
  // their starts at 4.0 and 6.0. Ten characters at 0.16 s last 1.6 s; three would last 0.48 s and
  // are raised to the 1 s minimum.
  expectItems(items, {{QStringLiteral("开始"), 0.0, 2.0},
                      {QStringLiteral("甲乙丙丁戊己庚辛壬癸"), 4.0, 5.6},
                      {QStringLiteral("子丑寅"), 6.0, 7.0},
                      {QStringLiteral("结束"), 8.0, 10.0}});
}

// In the first case only 0.5 s lies before the anchor, so the unfound sentence gets less than the
// usual 1 s. In the second, 嗯 matches no sentence, yet its end at 1.5 still marks the end of the
// speech and so limits the last item.
TEST(AlignerAlign, UnfoundSentencesOnlyBeforeOrOnlyAfterAnAnchor) {
  // Before the only anchor: it ends where the anchor starts, never before 0.
  expectItems(Aligner::align({QStringLiteral("甲乙丙"), QStringLiteral("你好")}, {TimedWord(QStringLiteral("你好"), 0.5, 1.5)}),
              {{QStringLiteral("甲乙丙"), 0.0, 0.5}, {QStringLiteral("你好"), 0.5, 1.5}});
  // After the only anchor: it starts where the anchor ends, and the timing pass
  // squeezes it in front of the end of the speech.
  expectItems(Aligner::align({QStringLiteral("你好"), QStringLiteral("甲乙丙")}, {TimedWord(QStringLiteral("你好"), 0.0, 1.0),
                                                                            TimedWord(QStringLiteral("嗯"), 1.0, 1.5)}),
              {{QStringLiteral("你好"), 0.0, 1.0}, {QStringLiteral("甲乙丙"), 1.0, 1.5}});
}

TEST(AlignerAlign, NothingFoundFallsBackToSlotsInsideTheSpeech) {
  // No anchor at all: sentence k at k * 3.0, then fitted before the audio end.
  const auto items = Aligner::align({QStringLiteral("甲乙"), QStringLiteral("丙丁")}, {TimedWord(QStringLiteral("你好"), 0.0, 10.0)});
  // The speech lasts until 10.0, so both slots fit as they are and nothing is cut.
  expectItems(items, {{QStringLiteral("甲乙"), 0.0, 2.5}, {QStringLiteral("丙丁"), 3.0, 5.5}});
}

TEST(AlignerAlign, ScriptReadAsRecognisedFollowsTheWords) {
  // Twenty characters at one second each give every sentence five seconds. The commas and full
  // stops stand only in the sentences, and must not shift the borders at 5, 10 and 15.
  const QString spoken = QStringLiteral("春眠不觉晓处处闻啼鸟夜来风雨声花落知多少");
  const auto items = Aligner::align({QStringLiteral("春眠不觉晓，"), QStringLiteral("处处闻啼鸟。"),
                                     QStringLiteral("夜来风雨声，"), QStringLiteral("花落知多少。")},
                                    wordPerSecond(spoken));
  expectItems(items, {{QStringLiteral("春眠不觉晓，"), 0, 5},
                      {QStringLiteral("处处闻啼鸟。"), 5, 10},
                      {QStringLiteral("夜来风雨声，"), 10, 15},
                      {QStringLiteral("花落知多少。"), 15, 20}});
}

// --- finalizeTimings ---

TEST(AlignerFinalizeTimings, UnusableAudioEndLeavesItemsUnchanged) {
  // Overlapping and reversed on purpose: any pass would change them.
  const std::vector<SubtitleItem> items = {SubtitleItem(QStringLiteral("甲"), 5.0, 4.0),
                                           SubtitleItem(QStringLiteral("乙"), 3.0, 9.0)};
  // A plain check for `audioEnd <= 0` would not be enough: NaN and positive infinity both fail
  // that comparison and would reach the timing pass.
  for (const double audioEnd : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(audioEnd);
    expectItems(Aligner::finalizeTimings(items, audioEnd),
                {{QStringLiteral("甲"), 5.0, 4.0}, {QStringLiteral("乙"), 3.0, 9.0}});
  }
  // The end is usable here, so this covers the empty list itself.
  EXPECT_TRUE(Aligner::finalizeTimings({}, 10.0).empty());
}

TEST(AlignerFinalizeTimings, OverlapsAndEmptyItemsAreMendedInOrder) {
  const auto items = Aligner::finalizeTimings({SubtitleItem(QStringLiteral("开始了"), 0.0, 1.0),
                                               SubtitleItem(QStringLiteral("甲乙丙丁戊己庚辛壬癸"), 0.5, 0.5),
                                               SubtitleItem(QStringLiteral("好"), 2.0, 2.0),
                                               SubtitleItem(QStringLiteral("再见"), 5.0, 6.0)},
                                              5.5);
  // Each item is mended against its predecessor's new end, not the old one. The second grows to
  // 2.6, and only that pushes the third from 2.0 to 2.6; working from the original times would
  // leave an overlap.
  expectItems(items, {{QStringLiteral("开始了"), 0.0, 1.0},
                      {QStringLiteral("甲乙丙丁戊己庚辛壬癸"), 1.0, 2.6},  // starts at its predecessor's end, lasts 0.16 per unit
                      {QStringLiteral("好"), 2.6, 3.6},                   // at least 1 s
                      {QStringLiteral("再见"), 5.0, 5.5}});              // cut at the audio end
}

TEST(AlignerFinalizeTimings, ItemsPastTheAudioEndAreSqueezedBack) {
  struct Case {
    const char* name;
    std::vector<SubtitleItem> items;
    double audioEnd;
  };
  // The last case has an item that starts exactly at the audio end. With no room behind it, it can
  // reach the minimum length only by starting earlier.
  const std::vector<Case> cases = {
      {"all after the end", {SubtitleItem("a", 10, 11), SubtitleItem("b", 11, 12), SubtitleItem("c", 12, 13)}, 1.0},
      {"tiny audio", {SubtitleItem("a", 0, 1), SubtitleItem("b", 1, 2), SubtitleItem("c", 2, 3), SubtitleItem("d", 3, 4),
                      SubtitleItem("e", 4, 5)}, 0.02},
      {"last one long", {SubtitleItem("a", 0, 1), SubtitleItem("b", 1, 30)}, 2.0},
      {"zero-length tail", {SubtitleItem("a", 0, 1), SubtitleItem("", 3, 3)}, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = Aligner::finalizeTimings(c.items, c.audioEnd);
    ASSERT_EQ(out.size(), c.items.size());
    // The minimum length is 0.01 s, or an equal share when the audio is too short for that: five
    // items in 0.02 s get at least 0.004 s each.
    const double m = std::min(c.audioEnd / static_cast<double>(c.items.size()), 0.01);
    for (std::size_t i = 0; i < out.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(out[i].text, c.items[i].text);
      EXPECT_LE(out[i].end, c.audioEnd);
      // The slack only absorbs rounding in the subtraction. The checks on the audio end, the start
      // and the order of neighbours have none, so those limits must hold exactly.
      EXPECT_GE(out[i].end - out[i].start, m - 1e-12);
      EXPECT_GE(out[i].start, 0.0);
      if (i + 1 < out.size()) {
        EXPECT_LE(out[i].end, out[i + 1].start);
      }
    }
  }
}

TEST(AlignerFinalizeTimings, AllAfterTheEndGetTheMinimumAtTheEnd) {
  const auto out = Aligner::finalizeTimings(
      {SubtitleItem("a", 10, 11), SubtitleItem("b", 11, 12), SubtitleItem("c", 12, 13)}, 1.0);
  // Each item shrinks to 0.01 s and they are packed from the back: the last ends at 1.0, the one
  // before it at 0.99, the first at 0.98. The input order is kept.
  expectItems(out, {{"a", 0.97, 0.98}, {"b", 0.98, 0.99}, {"c", 0.99, 1.0}});
}

// --- postprocess ---

TEST(AlignerPostprocess, CleansTextsAndDropsLineStyling) {
  struct Case {
    QString in;
    QString out;
  };
  // Half-width marks become full-width and closing punctuation goes, even from inside a closing
  // quote, which itself stays. The point in 3.5 is neither converted nor removed, as it stands
  // within a number.
  const std::vector<Case> cases = {
      {QStringLiteral("你好,世界!"), QStringLiteral("你好，世界")},
      {QStringLiteral("他说：“好的。”"), QStringLiteral("他说：“好的”")},
      {QStringLiteral("Hello..."), QStringLiteral("Hello")},
      {QStringLiteral("  你好;再见:真的?\n"), QStringLiteral("你好；再见：真的")},
      {QStringLiteral("3.5元"), QStringLiteral("3.5元")},
      {QStringLiteral("。"), QString()},
  };
  FCPXMLGenerator::Style style;
  style.zhSize = 80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    // Every styling field is given a value that differs from the expected result, so the checks
    // below would notice one that is carried over.
    const SubtitleItem styled(c.in, 1.0, 2.0, style, true, 5, {CharStyleSpan(0, 1)});
    const auto out = Aligner::postprocess({styled}, 1.0);
    // The item stays even when its text becomes empty, as with the lone full stop.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, c.out);
    EXPECT_EQ(out[0].start, 1.0);
    EXPECT_EQ(out[0].end, 2.0);
    EXPECT_FALSE(out[0].styleOverride.has_value());
    EXPECT_FALSE(out[0].isOverlay);
    // The track goes back to 2 whatever the input had, here 5.
    EXPECT_EQ(out[0].track, 2);
    EXPECT_TRUE(out[0].charStyles.empty());
  }
}

TEST(AlignerPostprocess, ClosesOnlyGapsShorterThanTheLimit) {
  // Closing a gap moves the end of the earlier item and leaves the next start alone, so the first
  // item grows from 1.0 to 1.4. The limit itself is excluded: 2.0 to 3.0 is exactly 1.0 and stays
  // open.
  const auto out = Aligner::postprocess({SubtitleItem("a", 0.0, 1.0),   // gap 0.4: closed
                                         SubtitleItem("b", 1.4, 2.0),   // gap exactly 1.0: kept
                                         SubtitleItem("c", 3.0, 4.0),   // overlaps the next: kept
                                         SubtitleItem("d", 3.5, 5.0),   // touches the next: kept
                                         SubtitleItem("e", 5.0, 6.0)},  // last: never moved
                                        1.0);
  expectItems(out, {{"a", 0.0, 1.4}, {"b", 1.4, 2.0}, {"c", 3.0, 4.0}, {"d", 3.5, 5.0}, {"e", 5.0, 6.0}});
  EXPECT_TRUE(Aligner::postprocess({}, 1.0).empty());
}

}  // namespace
}  // namespace vorlane
