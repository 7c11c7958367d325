// Export timeline preparation and validation: gaps, order, offset, and the
// precision of every file kind.

#include "core/pipeline.h"
#include "export/output_verification_error.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Code = OutputVerificationError::Code;
using Format = Pipeline::ExportFormat;

// Keeps the spans in the order given, without sorting or checking them, so overlapping and
// reversed input reaches the code under test as written. The items differ only in their times.
std::vector<SubtitleItem> timeline(std::initializer_list<std::pair<double, double>> spans) {
  std::vector<SubtitleItem> items;
  for (const auto& [start, end] : spans) items.emplace_back(u"字幕"_s, start, end);
  return items;
}

// Reduces items to their time pairs so that a whole list compares in one EXPECT_EQ, by exact
// double equality. Text and track are dropped here, so a test that cares about them must check
// them itself.
std::vector<std::pair<double, double>> spansOf(const std::vector<SubtitleItem>& items) {
  std::vector<std::pair<double, double>> spans;
  for (const SubtitleItem& item : items) spans.emplace_back(item.start, item.end);
  return spans;
}

// Covers the pass in isolation, with no offset. In these cases starts never move; only the end of
// a line is set to the start of the next one. A gap of 0.5 s is closed and one of exactly 1.0 s is
// kept, which pins the threshold between the two.
TEST(ExportTimeline, NormalizedTimelineClosesShortGapsAndOverlaps) {
  using Spans = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    std::vector<SubtitleItem> items;
    bool fillAllGaps;
    Spans expected;
  };
  // In the overlap case the first end comes back from 2 to 1. For equal starts the same step would
  // leave {1, 1}, a line with no length, and for the reversed pair {2, 0}, so both are left as
  // they came, even with fillAllGaps.
  const Case cases[] = {
      {"a 0.5 s gap is closed", timeline({{0, 1}, {1.5, 2}}), false, {{0, 1.5}, {1.5, 2}}},
      {"a 1.0 s gap stays", timeline({{0, 1}, {2, 3}}), false, {{0, 1}, {2, 3}}},
      {"an overlap ends where the next begins", timeline({{0, 2}, {1, 3}}), false, {{0, 1}, {1, 3}}},
      {"equal starts are left", timeline({{1, 2}, {1, 3}}), false, {{1, 2}, {1, 3}}},
      {"a reversed pair is left", timeline({{2, 3}, {0, 1}}), true, {{2, 3}, {0, 1}}},
      {"fillAllGaps joins every later line", timeline({{0, 1}, {10, 11}, {50, 51}}), true,
       {{0, 10}, {10, 50}, {50, 51}}},
      {"one item is unchanged", timeline({{5, 5}}), true, {{5, 5}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(spansOf(Pipeline::normalizedTimeline(c.items, Pipeline::exportGap, c.fillAllGaps)), c.expected)
        << c.name;
}

// Traces both steps: the gap from 1 to 1.5 closes, giving {0, 1.5}, and the shift then makes it
// {3600, 3601.5}. The gap from 2 to 3 is a full second and survives as 3602 to 3603. Text and
// track of the middle item must come through unchanged.
TEST(ExportTimeline, ExportItemsAddTheOffsetAfterClosingGaps) {
  std::vector<SubtitleItem> items = timeline({{0, 1}, {1.5, 2}, {3, 4}});
  items[1].text = u"第二句"_s;
  items[1].track = 5;
  const auto exported = Pipeline::exportItems(items, 3600);
  EXPECT_EQ(spansOf(exported), (std::vector<std::pair<double, double>>{{3600, 3601.5}, {3601.5, 3602}, {3603, 3604}}));
  EXPECT_EQ(exported[1].text, u"第二句"_s);
  EXPECT_EQ(exported[1].track, 5);
}

struct Failure {
  Code code;
  QString message;
};

// Turns the exception into a value so that passing and failing cases fit one table; nullopt means
// the export was accepted. An exception of another type is not caught and fails the test. The
// returned timeline is dropped here and has its own test below.
std::optional<Failure> validationFailure(const std::vector<SubtitleItem>& items, Format format,
                                         const Pipeline::Settings& settings = {}) {
  try {
    Pipeline::validateExport(items, settings, format);
  } catch (const OutputVerificationError& e) {
    EXPECT_STREQ(e.domain, "Vorlane.OutputVerification");
    return Failure{e.code(), e.message()};
  }
  return std::nullopt;
}

Pipeline::Settings withOffset(double offset) {
  Pipeline::Settings settings;
  settings.timeOffset = offset;
  return settings;
}

Pipeline::Settings withRate(FCPXMLGenerator::FrameRate rate) {
  Pipeline::Settings settings;
  settings.frameRate = std::move(rate);
  return settings;
}

TEST(ExportTimeline, ValidationFailures) {
  const QString invalid = u"字幕时间轴校验失败"_s;
  const QString shifted = u"整体移轴后的字幕时间轴无效"_s;
  // Shares Code::precision with the rounding messages, so only the text tells the two kinds of
  // failure apart. That is why the table compares message as well as code.
  const QString frames = u"字幕时间超出 FCPXML 可安全表示的帧范围，请调整时间或帧率后重试。"_s;
  // The number n counts lines from 1, so the second item is reported as 2.
  const auto precision = [](int n, const QString& label) {
    return u"第 %1 条字幕无法以 %2 的时间精度导出，请调整时间或合并短字幕后重试。"_s.arg(n).arg(label);
  };
  const QString srt = u"SRT / WebVTT"_s;
  const QString ass = u"ASS（百分之一秒）"_s;
  const double nan = std::numeric_limits<double>::quiet_NaN();

  // A frame duration so long that 100 frames are the most the writer can multiply.
  const FCPXMLGenerator::FrameRate slow(std::numeric_limits<std::int64_t>::max() / 100, 1, 1, u"1"_s);
  // The frame rate is 1 per second, so seconds and frames are the same number here. These 88
  // characters reach exactly the 100 frames that still multiply within 64 bits; the 89 characters
  // of the next list need 101.
  std::vector<SubtitleItem> fitting{SubtitleItem(QString(88, u'字'), 0, 10)};  // 10 + 88 + 2 × 1 = 100
  std::vector<SubtitleItem> tooLong{SubtitleItem(QString(89, u'字'), 0, 10)};

  struct Case {
    const char* name;
    std::vector<SubtitleItem> items;
    Format format;
    Pipeline::Settings settings;
    std::optional<Failure> expected;
  };
  // The short lines fail by rounding: 10.0000 and 10.0004 are both 10000 ms, so nothing is left of
  // the line. 10.000 and 10.004 differ by 4 ms but are both 1000 hundredths, so srt, vtt and both
  // accept them while ass and all do not. The 0.4 ms line is too short for either unit, and the
  // SRT label in its message shows which check ran first. An offset of -1.5 moves a start of 1 to
  // -0.5 and fails, while -1 lands on 0 and passes.
  const Case cases[] = {
      {"empty", {}, Format::srt, {}, Failure{Code::timeline, invalid}},
      {"equal starts", timeline({{1, 2}, {1, 3}}), Format::srt, {}, Failure{Code::timeline, invalid}},
      {"reversed pair", timeline({{2, 3}, {0, 1}}), Format::srt, {}, Failure{Code::timeline, invalid}},
      {"end equals start", timeline({{4, 4}}), Format::fcpxml, {}, Failure{Code::timeline, invalid}},
      {"NaN start", timeline({{nan, 1}}), Format::srt, {}, Failure{Code::timeline, invalid}},
      {"offset below zero", timeline({{1, 2}, {2, 3}}), Format::srt, withOffset(-1.5),
       Failure{Code::timeline, shifted}},
      {"offset to exactly zero", timeline({{1, 2}}), Format::all, withOffset(-1), std::nullopt},
      {"0.4 ms line in SRT", timeline({{0, 1}, {10.0000, 10.0004}}), Format::srt, {},
       Failure{Code::precision, precision(2, srt)}},
      {"4 ms line in SRT", timeline({{10.000, 10.004}}), Format::srt, {}, std::nullopt},
      {"4 ms line in VTT", timeline({{10.000, 10.004}}), Format::vtt, {}, std::nullopt},
      {"4 ms line in ASS", timeline({{10.000, 10.004}}), Format::ass, {}, Failure{Code::precision, precision(1, ass)}},
      {"4 ms line in all", timeline({{10.000, 10.004}}), Format::all, {}, Failure{Code::precision, precision(1, ass)}},
      {"all checks milliseconds first", timeline({{10.0000, 10.0004}}), Format::all, {},
       Failure{Code::precision, precision(1, srt)}},
      {"both skips hundredths", timeline({{10.000, 10.004}}), Format::both, {}, std::nullopt},
      {"rounded starts before the previous end", timeline({{0, 1.0006}, {1.0006, 2}}), Format::ass, {}, std::nullopt},
      {"numerator 0", timeline({{0, 1}}), Format::fcpxml, withRate({0, 2500, 25, u"25"_s}),
       Failure{Code::precision, frames}},
      {"denominator 0", timeline({{0, 1}}), Format::both, withRate({100, 0, 25, u"25"_s}),
       Failure{Code::precision, frames}},
      {"infinite fps", timeline({{0, 1}}), Format::fcpxml,
       withRate({100, 2500, std::numeric_limits<double>::infinity(), u"25"_s}), Failure{Code::precision, frames}},
      {"times of 1e300 s", timeline({{1e299, 1e300}}), Format::fcpxml, {}, Failure{Code::precision, frames}},
      {"1e300 s in SRT", timeline({{1e299, 1e300}}), Format::srt, {}, Failure{Code::precision, precision(1, srt)}},
      {"frames fitting exactly", fitting, Format::fcpxml, withRate(slow), std::nullopt},
      {"one character too many", tooLong, Format::fcpxml, withRate(slow), Failure{Code::precision, frames}},
      {"text counts characters, empty counts one", {SubtitleItem(u""_s, 0, 10), SubtitleItem(QString(86, u'字'), 20, 21)},
       Format::fcpxml, withRate(slow), Failure{Code::precision, frames}},  // 21 + 1 + 86 + 2 > 100
      {"srt ignores the frame rate", timeline({{0, 1}}), Format::srt, withRate({0, 0, 0, u""_s}), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto failure = validationFailure(c.items, c.format, c.settings);
    // Must be an ASSERT: past this line both optionals are filled or both are empty, which the
    // dereference of c.expected below relies on. A mismatch ends the whole table, not just this
    // case.
    ASSERT_EQ(failure.has_value(), c.expected.has_value()) << c.name;
    if (!failure) continue;
    EXPECT_EQ(failure->code, c.expected->code) << c.name;
    EXPECT_EQ(failure->message.toStdString(), c.expected->message.toStdString()) << c.name;
  }
}

// The result of validateExport is the timeline to write, with gaps closed and offset added, not a
// copy of the input. The gap from 2 to 3.2 is longer than a second, so it is still there as 3602
// to 3603.2.
TEST(ExportTimeline, ValidationReturnsTheShiftedContinuousTimeline) {
  std::vector<SubtitleItem> items = timeline({{0, 1}, {1.5, 2}, {3.2, 4}});
  const auto exported = Pipeline::validateExport(items, withOffset(3600), Format::all);
  EXPECT_EQ(spansOf(exported), (std::vector<std::pair<double, double>>{{3600, 3601.5}, {3601.5, 3602}, {3603.2, 3604}}));
}

// Pins the plain numbers. The table above compares Code values by name and would not notice if a
// number changed.
TEST(OutputVerificationError, CodesAndMessages) {
  EXPECT_EQ(OutputVerificationError::readBackFailed().codeNumber(), 1);
  EXPECT_EQ(OutputVerificationError::readBackFailed().message(), u"导出文件读取校验失败"_s);
  EXPECT_EQ(OutputVerificationError::invalidTimeline().codeNumber(), 2);
  EXPECT_EQ(OutputVerificationError::frameRangeExceeded().codeNumber(), 3);
}

}  // namespace
}  // namespace vorlane
