// SRT and WebVTT text: cue assembly, cleanup, timestamps, escaping, and the
// written files as the ffprobe program reads them.

#include "export/rounded_time_units.h"
#include "export/srt.h"
#include "export/subtitle_cue.h"
#include "export/web_vtt.h"
#include "subtitle_probe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;

// Compares as UTF-8 std::string, which gtest prints as text on failure.
std::string s(const QString& text) { return text.toStdString(); }

std::vector<SubtitleItem> threeItems() {
  return {SubtitleItem(u"第一句"_s, 0, 1), SubtitleItem(u" \t\u3000"_s, 1, 2), SubtitleItem(u"第三句"_s, 2, 3)};
}

TEST(SubtitleCue, CleanupDropsBlankLinesAndUnifiesLineEnds) {
  struct Case {
    QString in;
    QString out;
  };
  const Case cases[] = {
      {u"第一行\r\n\r\n第二行"_s, u"第一行\n第二行"_s},
      {u"a\rb\r\n c "_s, u"a\nb\n c "_s},       // lines keep their own blanks
      {u" \t\u00A0\u3000\n\n"_s, u""_s},        // Unicode space separators are blanks
      {u"\u200B"_s, u"\u200B"_s},                // a zero-width space is no blank (category Cf)
      {u"x\u2028y"_s, u"x\u2028y"_s},            // only CR and LF break lines
  };
  for (const Case& c : cases) EXPECT_EQ(s(cleanedCueText(c.in)), s(c.out)) << s(c.in);
}

// Numbers count written cues, not items: the third item becomes cue 2, and the gap from 1 s to 2 s
// stays open.
TEST(SRT, RendersNumberedCuesSkippingBlankItems) {
  EXPECT_EQ(s(SRT::render(threeItems(), std::nullopt, false)),
            "1\n00:00:00,000 --> 00:00:01,000\n第一句\n\n"
            "2\n00:00:02,000 --> 00:00:03,000\n第三句\n\n");
  EXPECT_EQ(s(WebVTT::render(threeItems(), std::nullopt, false)),
            "WEBVTT\n\n"
            "00:00:00.000 --> 00:00:01.000\n第一句\n\n"
            "00:00:02.000 --> 00:00:03.000\n第三句\n\n");
}

TEST(SRT, SecondLanguageLinesByIndexAndOrder) {
  // English lines pair with items by index before blank ones are dropped. The blank first item
  // therefore still takes Hello and is written with it alone, 你好 gets Hi, and 再见, past the end of
  // the list, stands alone.
  const std::vector<SubtitleItem> items{SubtitleItem(u"  "_s, 0, 1), SubtitleItem(u"你好"_s, 1, 2),
                                        SubtitleItem(u"再见"_s, 2, 3)};
  const QStringList english{u"Hello"_s, u"Hi"_s};  // one line fewer than the items
  EXPECT_EQ(s(SRT::render(items, english, false)),
            "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n"
            "2\n00:00:01,000 --> 00:00:02,000\n你好\nHi\n\n"
            "3\n00:00:02,000 --> 00:00:03,000\n再见\n\n");
  // The last argument puts the second language first: Hi comes above 你好, while cues with one
  // language stay as they were.
  EXPECT_EQ(s(WebVTT::render(items, english, true)),
            "WEBVTT\n\n"
            "00:00:00.000 --> 00:00:01.000\nHello\n\n"
            "00:00:01.000 --> 00:00:02.000\nHi\n你好\n\n"
            "00:00:02.000 --> 00:00:03.000\n再见\n\n");
}

TEST(SRT, EscapingOnlyInWebVTTAndEmptyInputs) {
  const std::vector<SubtitleItem> items{SubtitleItem(u"<i>好</i> & 坏"_s, 0, 1)};
  EXPECT_EQ(s(SRT::render(items, std::nullopt, false)), "1\n00:00:00,000 --> 00:00:01,000\n<i>好</i> & 坏\n\n");
  EXPECT_EQ(s(WebVTT::render(items, std::nullopt, false)),
            "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n&lt;i&gt;好&lt;/i&gt; &amp; 坏\n\n");
  // An ampersand is escaped even where it already starts an entity, so text that reads &lt; on
  // input still reads that way on screen.
  EXPECT_EQ(s(WebVTT::render({SubtitleItem(u"&lt;"_s, 0, 1)}, std::nullopt, false)),
            "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n&amp;lt;\n\n");
  EXPECT_EQ(s(SRT::render({}, std::nullopt, false)), "");
  // Without items the spare English line makes no cue, but the header is still written.
  EXPECT_EQ(s(WebVTT::render({}, QStringList{u"x"_s}, false)), "WEBVTT\n\n");
}

TEST(SRT, ControlCharactersAndTimingArrowsInText) {
  // A line of nothing but controls is blank and leaves the cue out.
  const std::vector<SubtitleItem> items{SubtitleItem(u"前"_s + QChar(0) + u"后\x01\t尾"_s, 0, 1),
                                        SubtitleItem(QString(QChar(0x1b)) + u"\x07"_s, 1, 2),
                                        SubtitleItem(u"00:00:05,000 --> 00:00:06,000\n---->"_s, 2, 3)};
  // The literal is split after \x02 because a following b would be read as part of the hex escape.
  // Cue 1 gets no second line, its English being only a control; cue 2 has only its English, ab.
  // Both arrows shrink to ->, as --> in SRT text could pass for a timing line.
  EXPECT_EQ(s(SRT::render(items, QStringList{QString(QChar(0)), u"a\x02" u"b"_s, u""_s}, false)),
            "1\n00:00:00,000 --> 00:00:01,000\n前后 尾\n\n"
            "2\n00:00:01,000 --> 00:00:02,000\nab\n\n"
            "3\n00:00:02,000 --> 00:00:03,000\n00:00:05,000 -> 00:00:06,000\n->\n\n");
  // With no English the controls-only item drops out, and the arrows keep their length since
  // escaping > already breaks them.
  EXPECT_EQ(s(WebVTT::render(items, std::nullopt, false)),
            "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n前后 尾\n\n"
            "00:00:02.000 --> 00:00:03.000\n00:00:05,000 --&gt; 00:00:06,000\n----&gt;\n\n");
}

TEST(SRT, Timestamps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    const char* srt;
  };
  // Negative, not-a-number and overflowing times come out as zero instead of failing: 1e300 s has
  // no 64-bit millisecond count, while 1e15 s is 10^18 ms and does fit.
  const Case cases[] = {
      {1.5, "00:00:01,500"},
      {3723.25, "01:02:03,250"},
      {100 * 3600.0, "100:00:00,000"},
      {59.9995, "00:01:00,000"},  // halves away from zero carry into the minutes
      {0.0004, "00:00:00,000"},
      {-1, "00:00:00,000"},
      {nan, "00:00:00,000"},
      {inf, "00:00:00,000"},
      {1e300, "00:00:00,000"},
      {1e15, "277777777777:46:40,000"},  // far beyond 100 hours, still below 2^63 ms
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s(SRT::timestamp(c.seconds)), c.srt) << c.seconds;
    std::string vtt = c.srt;
    // The fourth character from the end is the comma before the three millisecond digits, the one
    // place where the two formats differ: 00:00:01,500 becomes 00:00:01.500.
    vtt[vtt.size() - 4] = '.';
    EXPECT_EQ(s(WebVTT::timestamp(c.seconds)), vtt) << c.seconds;
  }
  EXPECT_EQ(s(SRT::render({SubtitleItem(u"x"_s, 1.5, 3723.25)}, std::nullopt, false)),
            "1\n00:00:01,500 --> 01:02:03,250\nx\n\n");
}

TEST(RoundedTimeUnits, RulesAndLimits) {
  using R = TimeRoundingRule;
  // 0.125 is exact in binary, so the product is a true half, 12.5, and the rule alone decides the
  // result.
  EXPECT_EQ(roundedTimeUnits(0.125, 100, R::toNearestOrAwayFromZero), 13);
  EXPECT_EQ(roundedTimeUnits(2.5, 1, R::toNearestOrAwayFromZero), 3);
  EXPECT_EQ(roundedTimeUnits(2.5, 1, R::toNearestOrEven), 2);
  EXPECT_EQ(roundedTimeUnits(3.5, 1, R::toNearestOrEven), 4);
  EXPECT_EQ(roundedTimeUnits(0, 25, R::toNearestOrEven), 0);
  EXPECT_EQ(roundedTimeUnits(-0.0, 25, R::toNearestOrEven), 0);
  EXPECT_EQ(roundedTimeUnits(-0.001, 1000, R::toNearestOrAwayFromZero), std::nullopt);
  EXPECT_EQ(roundedTimeUnits(std::nan(""), 1000, R::toNearestOrAwayFromZero), std::nullopt);
  EXPECT_EQ(roundedTimeUnits(1e300, 1000, R::toNearestOrAwayFromZero), std::nullopt);
  // 2^63 itself does not fit; the largest double below it does.
  EXPECT_EQ(roundedTimeUnits(9223372036854775808.0, 1, R::toNearestOrEven), std::nullopt);
  // Doubles just below 2^63 are 1024 apart, so this one is 2^63 - 1024.
  EXPECT_EQ(roundedTimeUnits(9223372036854774784.0, 1, R::toNearestOrEven), 9223372036854774784);
}

// Writes the text as the export does (UTF-8, no byte-order mark) and reads it
// back with ffprobe.
std::vector<test::ProbedCue> probed(const QString& text, const QString& name) {
  // The folder is deleted on return, so the file is read back before that; the cues hold their own
  // text.
  QTemporaryDir dir;
  EXPECT_TRUE(dir.isValid());
  QFile file(dir.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  // Closing flushes QFile's buffer, without which ffprobe could read a short file.
  file.close();
  return test::probeSubtitleCues(file.fileName());
}

TEST(SubtitleFilesReadByFFprobe, SameCuesTimesAndText) {
  const std::vector<SubtitleItem> items{SubtitleItem(u"第一行\r\n第二行"_s, 1.5, 3.25),
                                        SubtitleItem(u"   "_s, 3.25, 4),
                                        SubtitleItem(u"<b>粗</b> & 细"_s, 4, 3723.25)};
  const QStringList english{u"First"_s, u"Second"_s, u""_s};
  struct Expected {
    std::int64_t start, duration;
    const char* text;
  };

  // Durations are end minus start: 3.25 - 1.5 s is 1750 ms and 3723.25 - 4 s is 3,719,250 ms. The
  // blank second item survives through its English line.
  const std::vector<Expected> srt{{1500, 1750, "First\n第一行\n第二行"},
                                  {3250, 750, "Second"},
                                  {4000, 3719250, "<b>粗</b> & 细"}};
  const auto srtCues = probed(SRT::render(items, english, true), u"sample.srt"_s);
  ASSERT_EQ(srtCues.size(), srt.size());
  for (std::size_t i = 0; i < srt.size(); ++i) {
    EXPECT_EQ(srtCues[i].startMs, srt[i].start) << i;
    EXPECT_EQ(srtCues[i].durationMs, srt[i].duration) << i;
    EXPECT_EQ(s(srtCues[i].text), srt[i].text) << i;
  }

  const auto vttCues = probed(WebVTT::render(items, std::nullopt, false), u"sample.vtt"_s);
  // Without English the blank item is left out, so the cue at 4 s comes second.
  ASSERT_EQ(vttCues.size(), 2u);
  EXPECT_EQ(vttCues[0].startMs, 1500);
  EXPECT_EQ(vttCues[0].durationMs, 1750);
  EXPECT_EQ(s(vttCues[0].text), "第一行\n第二行");
  EXPECT_EQ(vttCues[1].startMs, 4000);
  EXPECT_EQ(vttCues[1].durationMs, 3719250);
  // ffprobe hands the payload over undecoded, so the entities are still in it.
  EXPECT_EQ(s(vttCues[1].text), "&lt;b&gt;粗&lt;/b&gt; &amp; 细");
}

}  // namespace
}  // namespace vorlane
