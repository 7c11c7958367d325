// Texts that end or fool other readers, written to SRT, WebVTT and ASS and
// read back by ffmpeg's readers (through ffprobe) and by libass: every cue
// arrives, at its time, with its text.

#include "export/ass.h"
#include "export/srt.h"
#include "export/web_vtt.h"
#include "libass_reader.h"
#include "subtitle_probe.h"
#include "support/gui_application.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Style = FCPXMLGenerator::Style;

// One input and what a reader should hand back for each format. The expected texts differ because
// each format needs other characters changed.
struct Hostile {
  QString text;
  QString srt, vtt, ass;  // the cue text each file carries
};

// QString stores its length, so a zero character can sit in the middle. Readers that work on C
// strings would end the text there, hence the writers have to drop it.
QString withNul(const QString& before, const QString& after) { return before + QChar(0) + after; }

std::vector<Hostile> hostileTexts() {
  // U+2060, the word joiner, is invisible. In ASS it goes between a backslash and the letter after
  // it, so that \b1 is shown as text and not read as an override.
  const QString wj(QChar(0x2060));
  // Control characters vanish and a tab becomes a space in all three formats. The arrow is handled
  // differently: SRT shortens the hyphens before > to one, WebVTT escapes the > and ASS leaves it
  // alone.
  return {
      {withNul(u"空字符"_s, u"之后"_s), u"空字符之后"_s, u"空字符之后"_s, u"空字符之后"_s},
      {u"响铃\x07" u"退格\x08" u"换页\x0c" u"转义\x1b" u"末\x1f"_s, u"响铃退格换页转义末"_s, u"响铃退格换页转义末"_s,
       u"响铃退格换页转义末"_s},
      {u"制表\t符"_s, u"制表 符"_s, u"制表 符"_s, u"制表 符"_s},
      {u"00:00:05,000 --> 00:00:06,000"_s, u"00:00:05,000 -> 00:00:06,000"_s, u"00:00:05,000 --&gt; 00:00:06,000"_s,
       u"00:00:05,000 --> 00:00:06,000"_s},
      {u"箭头---->多"_s, u"箭头->多"_s, u"箭头----&gt;多"_s, u"箭头---->多"_s},
      {u"{\\b1}粗{\\b0}"_s, u"{\\b1}粗{\\b0}"_s, u"{\\b1}粗{\\b0}"_s, u"\\{\\"_s + wj + u"b1\\}粗\\{\\"_s + wj + u"b0\\}"_s},
      {u"<b>粗</b>"_s, u"<b>粗</b>"_s, u"&lt;b&gt;粗&lt;/b&gt;"_s, u"<b>粗</b>"_s},
      {u"&amp; 与"_s, u"&amp; 与"_s, u"&amp;amp; 与"_s, u"&amp; 与"_s},
      {u"مرحبا بالعالم"_s, u"مرحبا بالعالم"_s, u"مرحبا بالعالم"_s, u"مرحبا بالعالم"_s},
      {u"表情😀👍🏽"_s, u"表情😀👍🏽"_s, u"表情😀👍🏽"_s, u"表情😀👍🏽"_s},
      {u"最后一句"_s, u"最后一句"_s, u"最后一句"_s, u"最后一句"_s},
  };
}

// One item a second, each shown for 0.8 s.
std::vector<SubtitleItem> itemsOf(const std::vector<Hostile>& cases) {
  std::vector<SubtitleItem> items;
  for (std::size_t i = 0; i < cases.size(); ++i) items.emplace_back(cases[i].text, double(i) + 1, double(i) + 1.8);
  return items;
}

class HostileSubtitleText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ensureGuiApplication(); }
  // A failed assertion in SetUp keeps the test body from running without a directory.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  std::vector<test::ProbedCue> probed(const QString& text, const QString& name) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    // Closing writes out buffered data, which must be on disk before the file is read back by
    // name.
    file.close();
    return test::probeSubtitleCues(file.fileName());
  }

  QTemporaryDir dir;
  const std::vector<Hostile> cases = hostileTexts();
  // Must stay below cases: members are initialised in the order of declaration, and this one reads
  // cases.
  const std::vector<SubtitleItem> items = itemsOf(cases);
};

TEST_F(HostileSubtitleText, EverySrtAndWebVttCueArrivesWithItsText) {
  for (const bool webVTT : {false, true}) {
    SCOPED_TRACE(webVTT ? "WebVTT" : "SRT");
    const QString text = webVTT ? WebVTT::render(items, std::nullopt, false) : SRT::render(items, std::nullopt, false);
    EXPECT_FALSE(text.contains(QChar(0)));
    const auto cues = probed(text, webVTT ? u"hostile.vtt"_s : u"hostile.srt"_s);
    // Stops the test on a wrong count, since the loop below indexes cues by the position of the
    // case.
    ASSERT_EQ(cues.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(cues[i].startMs, 1000 * std::int64_t(i + 1)) << i;
      EXPECT_EQ(cues[i].durationMs, 800) << i;
      EXPECT_EQ(cues[i].text, webVTT ? cases[i].vtt : cases[i].srt) << i;
    }
  }
}

TEST_F(HostileSubtitleText, EveryAssEventArrivesInFfmpegAndLibass) {
  Style style;
  style.zhFont = u"Noto Sans CJK SC"_s;
  const QString text = ASS::render(items, std::nullopt, false, 1920, 1080, style);
  EXPECT_FALSE(text.contains(QChar(0)));

  // ffmpeg's reader (its ASS times count centiseconds): each event's Text
  // field ends with the escaped line.
  const auto cues = probed(text, u"hostile.ass"_s);
  ASSERT_EQ(cues.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cues[i].startMs, 100 * std::int64_t(i + 1)) << i;
    EXPECT_EQ(cues[i].durationMs, 80) << i;
    // The brace closes the override block ahead of the text. Matching it as well shows that
    // nothing slipped in between the two.
    EXPECT_TRUE(cues[i].text.endsWith(u'}' + cases[i].ass)) << i << ": " << cues[i].text.toStdString();
  }

  // libass: the same events, each drawing something during its time.
  const test::Libass ass(1920, 1080);
  const auto track = ass.read(text);
  ASSERT_TRUE(track);
  // Checked before the loop, because events is a plain C array without bounds.
  ASSERT_EQ(track->n_events, static_cast<int>(cases.size()));
  QImage black(1920, 1080, QImage::Format_ARGB32);
  // Opaque black in the format that render returns, so the two images are equal unless some pixel
  // changed colour.
  black.fill(Qt::black);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ASS_Event& event = track->events[i];
    EXPECT_EQ(event.Start, 1000 * static_cast<long long>(i + 1)) << i;
    EXPECT_TRUE(QString::fromUtf8(event.Text).endsWith(u'}' + cases[i].ass)) << i;
    // 400 ms is the middle of the 800 ms each event lasts; the first is drawn at 1400 ms.
    EXPECT_NE(ass.render(track.get(), event.Start + 400, black), black) << i << ": nothing drawn";
  }
}

}  // namespace
}  // namespace vorlane
