// FCPXML documents made straight from SRT text.

#include "core/fcpxml_style.h"
#include "export/srt.h"
#include "fcpxml_check.h"
#include "support/gui_application.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Generator = FCPXMLGenerator;

// The rows show how a time is read. Empty parts between colons are dropped, so 00::00:01,000 is
// one second, while two or four parts, or a part that is no number, give frame 0. Milliseconds are
// filled with zeros or cut to three digits: ",05" is 50 ms and ",0567" is 56 ms. Half frames go to
// the even neighbour: 12.5 gives 12 and 13.5 gives 14.
TEST(SRTTimestampFrame, Table) {
  struct Row {
    QString text;
    double fps;
    // Negative where a signed part outweighs the rest: minus one minute plus 30 seconds is -30 s,
    // or -750 frames at 25 fps.
    std::int64_t frame;
  };
  const std::vector<Row> rows{
      {u"00:00:01,000"_s, 25, 25},
      {u"00:00:00,500"_s, 25, 12},
      {u"00:00:00,540"_s, 25, 14},
      {u"01:02:03,400"_s, 25, 93085},
      {u"00:00:01.5"_s, 1000, 1500},
      {u"00:00:01,05"_s, 1000, 1050},
      {u"00:00:01,0567"_s, 1000, 1056},
      {u"00:00:01,5x"_s, 1000, 1000},  // "5x0" does not read: no milliseconds
      {u"00:00:01"_s, 25, 25},
      {u"00:00:01,"_s, 25, 25},
      {u"00:00:90,000"_s, 25, 2250},
      {u"00:01,500"_s, 25, 0},
      {u"00:00:xx,000"_s, 25, 0},
      {u"00::00:01,000"_s, 25, 25},
      {u"  00:00:02,000\n"_s, 25, 50},
      {u"+00:-01:30,000"_s, 25, -750},
      {u"00:00:00:01,000"_s, 25, 0},
      {u"99999999999999999999:00:00,000"_s, 25, 0},
      {u"2562047788015216:00:00,000"_s, 25, 0},   // fits 64 bits, the seconds do not
      {u"1000000000000000:00:00,000"_s, 25, 0},    // the seconds fit, the frame does not
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Generator::srtTimestampFrame(row.text, row.fps), row.frame) << row.text.toStdString();
  }
}

class FCPXMLFromSRT : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ensureGuiApplication(); }
};

TEST_F(FCPXMLFromSRT, ModeChoosesTheReadingAndKeepsOverlaysAndMedia) {
  // At 25 frames a second the cues cover frames 25 to 50 and 75 to 100. The second has no English
  // line.
  const QString srt = u"1\n00:00:01,000 --> 00:00:02,000\n第一行\nFirst\n\n2\n00:00:03,000 --> 00:00:04,000\n第二行\n"_s;
  Generator zh(Generator::Mode::zh, {}, 1920, 1080, {}, u"项目"_s);
  Generator::Result zhResult = zh.generate(srt, Generator::defaultEffectUID());
  EXPECT_EQ(zhResult.titleCount, 2);
  // The Chinese-only reading keeps every text line as Chinese.
  const std::vector<Generator::Cue> zhCues{{25, 50, u"第一行\nFirst"_s, QString(), std::nullopt, {}},
                                           {75, 100, u"第二行"_s, QString(), std::nullopt, {}}};
  // Cues built by hand and passed to render must give the very document that generate made from
  // the text.
  EXPECT_EQ(zh.render(zhCues, Generator::defaultEffectUID()).xml, zhResult.xml);
  EXPECT_EQ(test::fcpxmlProblems(zhResult.xml, zh.frameRate), QString());

  Generator bi(Generator::Mode::bilingual, {}, 1920, 1080, {}, u"项目"_s);
  bi.sourceMedia = Generator::SourceMedia(u"/media/clip.mov"_s, 10, true, true, 2, 48000, 0, 0);
  // The overlay covers frames 50 to 75, exactly the gap between the two cues.
  bi.overlayCues.push_back(Generator::OverlayCue{50, 75, u"叠加"_s, QString(), std::nullopt, 3, {}});
  const Generator::Result biResult = bi.generate(srt, Generator::defaultEffectUID());
  EXPECT_TRUE(biResult.xml.contains(u"First"_s));
  EXPECT_TRUE(biResult.xml.contains(u"叠加"_s));
  EXPECT_TRUE(biResult.xml.contains(u"clip.mov"_s));
  // Numbering starts at one: 2 is the second cue, which has a single text line.
  EXPECT_EQ(biResult.missingEN, std::vector<int>{2});
  EXPECT_EQ(test::fcpxmlProblems(biResult.xml, bi.frameRate), QString());
  EXPECT_EQ(test::xmllintProblems(biResult.xml), QString());

  // The same cues through the item path give the same document.
  std::vector<Generator::Cue> cues{{25, 50, u"第一行"_s, u"First"_s, std::nullopt, {}},
                                   {75, 100, u"第二行"_s, QString(), std::nullopt, {}}};
  // The media and the overlay are fields of bi, so render picks them up without taking them as
  // arguments.
  EXPECT_EQ(bi.render(cues, Generator::defaultEffectUID()).xml, biResult.xml);
}

}  // namespace
}  // namespace vorlane
