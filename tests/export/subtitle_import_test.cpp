// Reading SRT and WebVTT text back: the importer, its timecodes, and the
// lenient SRT reader.

#include "export/srt.h"
#include "export/subtitle_file_importer.h"
#include "export/subtitle_timecode.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Importer = SubtitleFileImporter;
using Case = Importer::ImportError::Case;

// The error of an import that must fail.
Importer::ImportError importError(const QString& text) {
  try {
    Importer::parse(text);
  } catch (const Importer::ImportError& e) {
    return e;
  }
  ADD_FAILURE() << "imported: " << text.toStdString();
  return Importer::ImportError::empty();
}

TEST(SubtitleFileImporter, ByteOrderMarkAndCarriageReturnsChangeNothing) {
  const QString plain = u"1\n00:00:01,000 --> 00:00:02,000\n你好\nHello\n\n2\n00:00:03,000 --> 00:00:04,500\n再见\n"_s;
  QString windows = plain;
  windows.replace(u"\n"_s, u"\r\n"_s);
  const Importer::Result a = Importer::parse(plain);
  const Importer::Result b = Importer::parse(u"\uFEFF"_s + windows);
  ASSERT_EQ(a.items.size(), 2u);
  ASSERT_EQ(b.items.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(a.items[i].text, b.items[i].text);
    EXPECT_EQ(a.items[i].start, b.items[i].start);
    EXPECT_EQ(a.items[i].end, b.items[i].end);
    EXPECT_EQ(b.items[i].track, 2);
    EXPECT_FALSE(b.items[i].isOverlay);
  }
  EXPECT_EQ(b.items[1].end, 4.5);
  EXPECT_EQ(b.translations, (QStringList{u"Hello"_s, u""_s}));
}

TEST(SubtitleFileImporter, WebVTTShortTimesSettingsAndEntities) {
  const Importer::Result cue = Importer::parse(u"WEBVTT\n\n00:01.000 --> 00:02.500 align:start\n你好\n"_s);
  ASSERT_EQ(cue.items.size(), 1u);
  EXPECT_EQ(cue.items[0].start, 1.0);
  EXPECT_EQ(cue.items[0].end, 2.5);
  EXPECT_EQ(cue.items[0].text, u"你好"_s);
  EXPECT_FALSE(cue.translations);

  const QString body = u"00:00:01.000 --> 00:00:02.000\nTom &amp; Jerry &lt;i&gt; &nbsp; <i>x</i>\n汤姆和杰瑞\n"_s;
  const Importer::Result vtt = Importer::parse(u"WEBVTT - title\n\n"_s + body);
  EXPECT_EQ(vtt.items.at(0).text, u"汤姆和杰瑞"_s);
  EXPECT_EQ(vtt.translations, QStringList{u"Tom & Jerry <i> &nbsp; <i>x</i>"_s});
  // The same cue in an SRT file is not decoded.
  const Importer::Result srt = Importer::parse(u"1\n"_s + body);
  EXPECT_EQ(srt.translations, QStringList{u"Tom &amp; Jerry &lt;i&gt; &nbsp; <i>x</i>"_s});
}

TEST(SubtitleFileImporter, LanguageSplit) {
  struct Row {
    QString lines;
    QString text;
    QString translation;
  };
  const std::vector<Row> rows{
      {u"你好\nHello\nWorld"_s, u"你好"_s, u"Hello\nWorld"_s},
      {u"Hello\n你好\n世界"_s, u"你好\n世界"_s, u"Hello"_s},
      {u"你好\nHello\n再见"_s, u"你好\nHello\n再见"_s, u""_s},
      {u"OK 好的\nOkay"_s, u"OK 好的\nOkay"_s, u""_s},
      {u"123\n一二三"_s, u"123\n一二三"_s, u""_s},
      {u"你好\n世界"_s, u"你好\n世界"_s, u""_s},
      {u"Ünïcödé 𠀀\nx"_s, u"Ünïcödé 𠀀\nx"_s, u""_s},        // an extension-B ideograph is Han
      {u"𠀀！\nСлово"_s, u"𠀀！"_s, u"Слово"_s},
  };
  for (const Row& row : rows) {
    const Importer::Result r = Importer::parse(u"00:00:01,000 --> 00:00:02,000\n"_s + row.lines + u"\n"_s);
    EXPECT_EQ(r.items.at(0).text, row.text) << row.lines.toStdString();
    EXPECT_EQ(r.translations.value_or(QStringList{u""_s}), QStringList{row.translation}) << row.lines.toStdString();
  }
  EXPECT_EQ(Importer::language(u"é"_s), Importer::Language::other);
  EXPECT_EQ(Importer::language(u"a\u0301"_s), Importer::Language::other);
  EXPECT_EQ(Importer::language(u"。！？ 42"_s), Importer::Language::ambiguous);
}

TEST(SubtitleFileImporter, BrokenFilesNameTheBlock) {
  const QString cue1 = u"1\n00:00:01,000 --> 00:00:02,000\n第一\n\n"_s;
  struct Row {
    QString text;
    Case expected;
    int number;
  };
  const std::vector<Row> rows{
      {cue1 + u"12\n"_s, Case::invalidCue, 2},
      {u"1\n00:00:01,000 --> 00:00:02,000\n第一\n\n第二段\n"_s, Case::invalidCue, 2},
      {cue1 + u"NOTE 说明\n\n2\n00:00:03,000 --> 00:00:03,000\n第二\n"_s, Case::invalidCue, 3},
      {cue1 + u"2\n00:00:03,000 --> 00:00:04,000 --> 00:00:05,000\n第二\n"_s, Case::invalidCue, 2},
      {cue1 + u"2\n00:00:03,000 --> 00:00:04,000\n"_s, Case::invalidCue, 2},
      {cue1 + u"2\n00:00:03,000 --> later\n第二\n"_s, Case::invalidCue, 2},
      {cue1 + u"2\n00:00:01,000 --> 00:00:04,000\n第二\n"_s, Case::nonIncreasingStart, 2},
      {cue1 + u"2\n00:00:00,500 --> 00:00:04,000\n第二\n"_s, Case::nonIncreasingStart, 2},
      {u""_s, Case::empty, 0},
      {u"WEBVTT\n\nNOTE x\n\nSTYLE\n::cue {}\n"_s, Case::empty, 0},
  };
  for (const Row& row : rows) {
    const Importer::ImportError e = importError(row.text);
    EXPECT_EQ(e.errorCase(), row.expected) << row.text.toStdString();
    EXPECT_EQ(e.number(), row.number) << row.text.toStdString();
  }
  EXPECT_EQ(importError(cue1 + u"12\n"_s).message(), u"第 2 个字幕块的时间或正文无效，未导入文件"_s);
  EXPECT_EQ(importError(cue1 + cue1).message(),
            u"第 2 条字幕的入点与上一条相同或倒序，请先合并同入点字幕或按入点排序后再导入"_s);
  EXPECT_EQ(importError(u"\n \n"_s).message(), u"没有读取到有效字幕，请确认文件是 SRT 或 WebVTT 格式"_s);
}

// Files from the wild often leave out the blank line between cues: a cue
// number over a timing line begins the next cue all the same, whatever the
// line ends.
TEST(SubtitleFileImporter, ACueNumberOverATimingLineBeginsTheNextCueWithoutABlankLine) {
  const QString joined =
      u"1\n00:00:01,000 --> 00:00:02,500\n大家好，今天开会\n2\n00:00:03,000 --> 00:00:04,500\n谢谢各位\nThank you\n"
      u"3\n00:00:05,000 --> 00:00:06,000\n散会\n"_s;
  QString windows = joined;
  windows.replace(u"\n"_s, u"\r\n"_s);
  QString separated = joined;
  separated.replace(u"\n2\n"_s, u"\n\n2\n"_s).replace(u"\n3\n"_s, u"\n\n3\n"_s);
  QString separatedWindows = separated;
  separatedWindows.replace(u"\n"_s, u"\r\n"_s);
  QString oneBlank = joined;
  oneBlank.replace(u"\n3\n"_s, u"\n\n3\n"_s);
  for (const QString& text : {joined, windows, separated, separatedWindows, oneBlank}) {
    const Importer::Result r = Importer::parse(text);
    ASSERT_EQ(r.items.size(), 3u) << text.toStdString();
    EXPECT_EQ(r.items[0].text, u"大家好，今天开会"_s);
    EXPECT_EQ(r.items[0].end, 2.5);
    EXPECT_EQ(r.items[1].text, u"谢谢各位"_s);
    EXPECT_EQ(r.items[1].start, 3.0);
    EXPECT_EQ(r.items[2].text, u"散会"_s);
    EXPECT_EQ(r.translations, (QStringList{u""_s, u"Thank you"_s, u""_s}));
  }

  // A number that is a cue's text stays its text when no timing line follows.
  const Importer::Result count = Importer::parse(u"1\n00:00:01,000 --> 00:00:02,000\n倒数\n3\n2\n1\n"_s);
  ASSERT_EQ(count.items.size(), 1u);
  EXPECT_EQ(count.items[0].text, u"倒数\n3\n2\n1"_s);
  // A cue left without text before the next one's number is refused, as with the blank line.
  EXPECT_EQ(importError(u"1\n00:00:01,000 --> 00:00:02,000\n2\n00:00:03,000 --> 00:00:04,000\n第二\n"_s).number(), 1);
  // Lines before a block's first timing line are its number or identifier, as ever.
  EXPECT_EQ(Importer::parse(u"7\n12\n00:00:01,000 --> 00:00:02,000\n你好\n"_s).items.at(0).text, u"你好"_s);
  // Blocks split this way count in the numbers of later messages.
  EXPECT_EQ(importError(joined + u"\n4\n00:00:07,000 --> 00:00:07,000\n空\n"_s).message(),
            u"第 4 个字幕块的时间或正文无效，未导入文件"_s);
}

// A time written with a minus sign is refused with the cue's number; it is
// never read as the same time after zero.
TEST(SubtitleFileImporter, ANegativeTimeIsRefusedNamingTheCue) {
  const QString first = u"1\n00:00:01,000 --> 00:00:02,000\n第一\n\n"_s;
  for (const QString& timing : {u"-00:00:01,000 --> 00:00:04,000"_s, u"00:00:03,000 --> -00:00:04,000"_s,
                                u"00:-00:03,000 --> 00:00:04,000"_s, u"00:00:-03,000 --> 00:00:04,000"_s,
                                u"-1:00:00,000 --> 00:00:04,000"_s}) {
    const Importer::ImportError e = importError(first + u"2\n"_s + timing + u"\n第二\n"_s);
    EXPECT_EQ(e.errorCase(), Case::invalidCue) << timing.toStdString();
    EXPECT_EQ(e.message(), u"第 2 个字幕块的时间或正文无效，未导入文件"_s) << timing.toStdString();
  }
  // WebVTT's short form gets its hours put in front, and keeps its sign.
  EXPECT_EQ(importError(u"WEBVTT\n\n-00:01.000 --> 00:02.000\n你好\n"_s).number(), 2);
}

TEST(SubtitleFileImporter, OtherLineBreaksSplitLinesAndBlanksAreTrimmed) {
  const Importer::Result r =
      Importer::parse(u"00:00:01,000 --> 00:00:02,000\u2028\u3000你好\t\u2029Hello\u0085\u000B00:00:03,000 --> 00:00:04,000\u000C再见"_s);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].text, u"你好"_s);
  EXPECT_EQ(r.translations, (QStringList{u"Hello"_s, u""_s}));
}

TEST(SubtitleFileImporter, ControlCharactersAreDropped) {
  const Importer::Result r = Importer::parse(u"1\n00:00:01,000 --> 00:00:02,000\n前"_s + QChar(0) +
                                             u"后\x01\n\n2\n00:00:03,000 --> 00:00:04,000\n再\x1b见\n"_s);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].text, u"前后"_s);
  EXPECT_EQ(r.items[1].text, u"再见"_s);
}

TEST(SubtitleTimecode, Parse) {
  struct Row {
    QString text;
    double rate;
    std::optional<double> seconds;
  };
  const std::vector<Row> rows{
      {u"00:00:01,5"_s, 25, 1.5},
      {u" 00:00:01.250\n"_s, 25, 1.25},
      {u"01:02:03:12"_s, 25, 3723.48},
      {u"01:02:03:25"_s, 25, std::nullopt},
      {u"00:00:00:0.5"_s, 1, 0.5},
      {u"00:00:00:1"_s, 1, std::nullopt},
      {u"02:03.5"_s, 25, std::nullopt},
      {u"00:60:00"_s, 25, std::nullopt},
      {u"00:00:60"_s, 25, std::nullopt},
      {u"-1:00:00"_s, 25, std::nullopt},
      // A negative zero is a negative time written out, not 0.
      {u"-00:00:01,000"_s, 25, std::nullopt},
      {u"00:-00:01"_s, 25, std::nullopt},
      {u"00:00:-0.5"_s, 25, std::nullopt},
      {u"00:00:01:-0"_s, 25, std::nullopt},
      {u"+00:00:01"_s, 25, 1.0},
      {u"00::01"_s, 25, std::nullopt},
      {u"00: 00:01"_s, 25, std::nullopt},
      {u"inf:00:00"_s, 25, std::nullopt},
      {u"100:00:00"_s, 25, 360000.0},
  };
  for (const Row& row : rows) {
    const auto got = SubtitleTimecode::parse(row.text, row.rate);
    ASSERT_EQ(got.has_value(), row.seconds.has_value()) << row.text.toStdString();
    if (got) EXPECT_NEAR(*got, *row.seconds, 1e-9) << row.text.toStdString();
  }
}

// Plain digits are read without the general number parser; they must give
// the very same number it gives.
TEST(SubtitleTimecode, SecondsReadToTheNumberOfTheirDecimalText) {
  for (const QString& field : {u"02,400"_s, u"59.999"_s, u"07"_s, u".5"_s, u"0.1"_s, u"33.3333333333333"_s,
                               u"1.23456789012345678"_s, u"2."_s, u"12,345"_s, u"0.000000000000001"_s}) {
    QString decimal = field;
    decimal.replace(u',', u'.');
    const auto got = SubtitleTimecode::parse(u"00:00:"_s + field, 25);
    ASSERT_TRUE(got) << field.toStdString();
    EXPECT_EQ(*got, decimal.toDouble()) << field.toStdString();
  }
}

TEST(SRTParse, LenientCues) {
  const QString text =
      u"1\r\n 00:00:01,000 --> 00:00:02,000 \r\n 你好 \r\nHello\r\nWorld\r\n\r\n"
      u"2\n00:00:03,000 --> 00:00:04,000\n\n"              // a timing line without text: dropped
      u"3\nno timing\n\n"                                   // dropped
      u"4\n-->x\n文字\n\n"                                  // an empty start: dropped
      u"5\n00:00:05 --> 99\n \n一行\n\n"                     // a blank line does not end a block
      u"6\n00:00:07,000 --> 00:00:08,000\n第一\n00:00:09,000 --> 00:00:10,000\n第二\n"_s;
  const std::vector<SRT::Cue> bilingual = SRT::parse(text, true);
  ASSERT_EQ(bilingual.size(), 3u);
  EXPECT_EQ(bilingual[0].start, u"00:00:01,000"_s);
  EXPECT_EQ(bilingual[0].end, u"00:00:02,000"_s);
  EXPECT_EQ(bilingual[0].zh, u"你好"_s);
  EXPECT_EQ(bilingual[0].en, u"Hello\nWorld"_s);
  EXPECT_EQ(bilingual[1].start, u"00:00:05"_s);
  EXPECT_EQ(bilingual[1].end, u"99"_s);
  EXPECT_EQ(bilingual[1].zh, u"一行"_s);
  EXPECT_EQ(bilingual[1].en, u""_s);
  // Only the first timing line counts; the lines after it are text.
  EXPECT_EQ(bilingual[2].zh, u"第一"_s);
  EXPECT_EQ(bilingual[2].en, u"00:00:09,000 --> 00:00:10,000\n第二"_s);
  const std::vector<SRT::Cue> chinese = SRT::parse(text, false);
  ASSERT_EQ(chinese.size(), 3u);
  EXPECT_EQ(chinese[0].zh, u"你好\nHello\nWorld"_s);
  EXPECT_EQ(chinese[0].en, u""_s);
}

}  // namespace
}  // namespace vorlane
