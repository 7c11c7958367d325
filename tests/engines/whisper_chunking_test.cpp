// Speech regions into chunks: merging and splitting, padding, byte ranges and the
// prompt each chunk carries.
#include "engines/whisper_runner.h"

#include "platform/transform/characters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane {
namespace {

using Region = WhisperRunner::SpeechRegion;

// A differing count ends this helper before the loop can index past the shorter list, but
// ASSERT_EQ returns from here alone, so the caller goes on to its next case. The tolerance absorbs
// binary rounding in sums such as 0.49 + 75.
void expectRegions(const std::vector<Region>& actual, const std::vector<Region>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].start, expected[i].start, 1e-9) << "region " << i;
    EXPECT_NEAR(actual[i].end, expected[i].end, 1e-9) << "region " << i;
  }
}

TEST(WhisperRegionsTest, MergeAndSplit) {
  struct Case {
    const char* name;
    std::vector<Region> regions;
    double gap;
    double maxLength;
    std::vector<Region> expected;
  };
  // Both limits are inclusive. With a gap of 2.0 the silence 3 - 1 = 2 is joined and 3.01 - 1 is
  // not; with a length of 75 the span 0 to 75 is joined and 0 to 80 is not, though its silence is
  // just 1 s. Empty and reversed pairs must go before merging: if {1, 1} were kept, it would lie 1
  // s before {2, 3} and pull the result's start from 2 to 1.
  const std::vector<Case> cases = {
      {"a short silence is merged", {{1.5, 4.205}, {5.0, 6.1}}, 2.0, 75, {{1.5, 6.1}}},
      {"a silence of exactly the gap is merged", {{0, 1}, {3, 4}}, 2.0, 75, {{0, 4}}},
      {"a longer silence is not", {{0, 1}, {3.01, 4}}, 2.0, 75, {{0, 1}, {3.01, 4}}},
      {"no merge beyond the longest chunk", {{0, 70}, {71, 80}}, 2.0, 75, {{0, 70}, {71, 80}}},
      {"a merge of exactly the longest chunk", {{0, 70}, {71, 75}}, 2.0, 75, {{0, 75}}},
      {"a long region is cut into touching pieces", {{0, 160}}, 2.0, 75, {{0, 75}, {75, 150}, {150, 160}}},
      {"a region of exactly the longest chunk stays whole", {{10, 85}}, 2.0, 75, {{10, 85}}},
      // Times in hundredths, as the tool prints them: adding 75 twice to 0.49 (or 0.21)
      // lands on 150.49 (or a hair below 150.21), which leaves no third piece.
      {"a region of exactly twice the longest chunk gives two pieces", {{0.49, 150.49}}, 2.0, 75,
       {{0.49, 75.49}, {75.49, 150.49}}},
      {"nor does a rounding hair below its end", {{0.21, 150.21}}, 2.0, 75, {{0.21, 75.21}, {75.21, 150.21}}},
      {"empty and reversed pairs are dropped", {{1, 1}, {2, 3}, {5, 4}, {3.5, 4}}, 2.0, 75, {{2, 4}}},
      {"merging runs along a chain", {{0, 1}, {2, 3}, {4, 5}, {9, 10}}, 1.5, 75, {{0, 5}, {9, 10}}},
      {"nothing", {}, 2.0, 75, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRegions(WhisperRunner::mergeAndSplitRegions(c.regions, c.gap, c.maxLength), c.expected);
  }
}

TEST(WhisperRegionsTest, PaddingStopsAtTheFileAndAtTheMiddleOfASilence) {
  struct Case {
    const char* name;
    std::vector<Region> regions;
    double pad;
    double duration;
    std::vector<Region> expected;
  };
  // Half the silence limits a pad: between 3.0 and 3.4 two pads of 0.25 would overlap, so both
  // edges stop at 3.2. In the last case the start is 11 - 0.25 = 10.75 and the end is cut to 10;
  // the reversed region is kept, not dropped, so the decode can report it.
  const std::vector<Case> cases = {
      {"neighbours share the middle of their silence", {{1.0, 3.0}, {3.4, 6.0}}, 0.25, 10, {{0.75, 3.2}, {3.2, 6.25}}},
      {"the file's start and the duration", {{0.1, 9.9}}, 0.25, 10, {{0, 10}}},
      {"the accurate pad", {{2.0, 3.0}, {5.0, 6.0}}, 0.45, 10, {{1.55, 3.45}, {4.55, 6.45}}},
      {"a region beyond the duration is cut there", {{9.0, 12.0}}, 0.25, 10, {{8.75, 10}}},
      {"a region wholly beyond the duration becomes empty", {{11.0, 12.0}}, 0.25, 10, {{10.75, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRegions(WhisperRunner::paddedRegions(c.regions, c.pad, c.duration), c.expected);
  }
}

TEST(WhisperRegionsTest, ChunkBytesStartOnASample) {
  struct Case {
    double seconds;
    qint64 byte;
  };
  // A position is 44 header bytes plus 32000 bytes a second, with the sample offset rounded down
  // to an even number: 1.5 s gives 44 + 48000, and 0.999 of a byte gives 44. A negative time is
  // held at the end of the header.
  const Case cases[] = {
      {0, 44},          {1.5, 48044},           {3.0, 96044},
      {0.75 + 3.0 / 32000, 44 + 24002},  // 24003 bytes in: the sample starts one byte earlier
      {1.0 / 32000 * 0.999, 44},         {7200.0, 44 + 230400000},
      {-1.0, 44},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WhisperRunner::wavBytePosition(c.seconds), c.byte) << c.seconds;
    EXPECT_EQ(WhisperRunner::wavBytePosition(c.seconds) % 2, 0);
  }
}

TEST(WhisperPromptTest, TheTailOfThePreviousTextFollowsTheBase) {
  const QString base = WhisperRunner::Config::defaultPrompt();
  // The expected strings rest on this length: 125, plus 3 for the marker and 48 of tail, is 176
  // and fits in 180. A longer default prompt could need cutting and break the case that expects it
  // whole.
  ASSERT_EQ(characterCount(base), 125);
  QString hundred;
  for (int i = 0; i < 100; ++i) hundred += QChar(0x4E00 + i);
  QString long200;
  for (int i = 0; i < 200; ++i) long200 += QChar(0x5000 + i);

  struct Case {
    const char* name;
    QString base;
    std::optional<QString> previous;
    int limit;
    QString expected;
  };
  // Room for the marker and the tail comes off the limit first, and a long base gets the rest: 180
  // - 3 - 48 = 129, or 180 - 3 - 2 = 175 when the earlier text has two characters. Blank earlier
  // text brings no marker.
  const std::vector<Case> cases = {
      {"no previous text: the base alone", base, std::nullopt, 180, base},
      {"an empty previous text: the base alone", base, QString(), 180, base},
      {"previous text of line breaks and spaces only", base, QStringLiteral("\n \r\n\u2028 "), 180, base},
      {"the default prompt fits whole with 48 characters of tail", base, hundred, 180,
       base + QStringLiteral("前文：") + hundred.right(48)},
      {"a long base is cut to leave room for the tail", long200, hundred, 180,
       long200.left(129) + QStringLiteral("前文：") + hundred.right(48)},
      {"a long base alone is cut to the limit", long200, std::nullopt, 180, long200.left(180)},
      {"a short previous text is taken whole", long200, QStringLiteral("你好"), 180,
       long200.left(175) + QStringLiteral("前文：你好")},
      {"limit 20: the marker and no tail", base, hundred, 20, base.left(17) + QStringLiteral("前文：")},
      {"limit 30: three characters of tail", base, hundred, 30, base.left(24) + QStringLiteral("前文：") + hundred.right(3)},
      {"limit below 1: nothing", base, hundred, 0, QString()},
      {"line breaks are removed and the ends trimmed", QStringLiteral("  基础\n"), QStringLiteral(" 第一行\r\n第二行\u2029\n "),
       180, QStringLiteral("基础前文：第一行第二行")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WhisperRunner::chunkPrompt(c.base, c.previous, c.limit), c.expected);
  }

  // Characters, not UTF-16 units: an emoji with a skin tone is one character and is
  // never split.
  const QString emoji = QStringLiteral("\U0001F44D\U0001F3FD");
  QString previous;
  for (int i = 0; i < 48; ++i) previous += emoji;
  // 开头 stands before the 48 emoji and must fall off, since the tail is counted from the end. In
  // UTF-16 units the emoji alone would take 48 * 4 = 192, more than the limit.
  const QString prompt = WhisperRunner::chunkPrompt(QStringLiteral("基础"), QStringLiteral("开头") + previous, 180);
  EXPECT_EQ(prompt, QStringLiteral("基础前文：") + previous);
}

}  // namespace
}  // namespace vorlane
