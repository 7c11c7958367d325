/*
 * Checks how seconds become a timestamp and back, and how an editable time field uses both. Typed
 * text marks the field dirty; a commit parses it, limits it to the maximum and sends
 * writeRequested. The owner answers with setSeconds, possibly with another value, and the field
 * shows what it was given. Bound plays that owner and keeps a log of the writes.
 */
#include "ui/editor/subtitle_time_field.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// Rounding comes first: 59.96 is 600 tenths and reads 01:00.0, where splitting off minutes first
// would give 00:60.0. Negative, infinite and NaN input shows zero.
TEST(ReviewTimestamp, RoundsToTenthsBeforeSplittingMinutes) {
  const std::pair<double, QString> cases[] = {
      {0, u"00:00.0"_s},        {65.26, u"01:05.3"_s},  {59.96, u"01:00.0"_s},
      {5999.94, u"99:59.9"_s},  {6000, u"100:00.0"_s},  {-3, u"00:00.0"_s},
      {std::nan(""), u"00:00.0"_s}, {std::numeric_limits<double>::infinity(), u"00:00.0"_s},
      {9.96, u"00:10.0"_s},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(reviewTimestamp(seconds), text) << seconds;
}

// Empty parts are skipped, so 1::30 is 1:30, or 90 s. The first part may exceed 59 or have a
// fraction (1.5:30 is 90 + 30 s), but a later part of 60 or more is refused. Space is accepted
// around the text, not inside it.
TEST(ParseReviewTimestamp, AcceptsSecondsMinutesAndHours) {
  const std::pair<QString, std::optional<double>> cases[] = {
      {u"75"_s, 75.0},        {u"1:15"_s, 75.0},     {u"0:1:15"_s, 75.0},   {u" 1:15\n"_s, 75.0},
      {u"1::30"_s, 90.0},     {u":5"_s, 5.0},         {u"1.5:30"_s, 120.0},  {u"0:09.96"_s, 9.96},
      {u"1:75"_s, std::nullopt},    {u"1:60:00"_s, std::nullopt}, {u"-3"_s, std::nullopt},
      {u"1: 30"_s, std::nullopt},   {u"1:2:3:4"_s, std::nullopt}, {u""_s, std::nullopt},
      {u":"_s, std::nullopt},       {u"abc"_s, std::nullopt},     {u"1,5"_s, std::nullopt},
      {u"inf"_s, std::nullopt},
  };
  for (const auto& [text, seconds] : cases) {
    const std::optional<double> got = parseReviewTimestamp(text);
    ASSERT_EQ(got.has_value(), seconds.has_value()) << text.toStdString();
    if (got) EXPECT_DOUBLE_EQ(*got, *seconds) << text.toStdString();
  }
}

// A field over a value that the owner stores (and may adjust).
struct Bound {
  // A maximum of 0 means no upper limit: a typed 20 is then written as 20, but as 12 when the
  // maximum is 12.
  explicit Bound(double start, double maximum = 0) {
    field.setSeconds(start);
    field.setMaximum(maximum);
    QObject::connect(&field, &SubtitleTimeField::writeRequested, [this](double seconds) {
      writes.push_back(seconds);
      // The new value is set from inside the signal, so the field must cope with setSeconds during
      // a commit or a step.
      field.setSeconds(adjust ? adjust(seconds) : seconds);
    });
  }
  SubtitleTimeField field;
  std::vector<double> writes;
  std::function<double(double)> adjust;
};

TEST(SubtitleTimeField, CommitsTypedTextWithinTheMaximum) {
  struct Case {
    QString typed;
    double maximum;
    std::optional<double> written;
    QString shown;
  };
  // The last typed 5 equals the stored value: the field is dirty, yet the commit writes nothing.
  // Text that cannot be parsed is dropped and the old time returns.
  const Case cases[] = {
      {u"75"_s, 0, 75.0, u"01:15.0"_s},   {u"1:15"_s, 0, 75.0, u"01:15.0"_s},
      {u"20"_s, 12, 12.0, u"00:12.0"_s},  {u"20"_s, 0, 20.0, u"00:20.0"_s},
      {u"1:75"_s, 0, std::nullopt, u"00:05.0"_s}, {u"-3"_s, 0, std::nullopt, u"00:05.0"_s},
      {u"5"_s, 0, std::nullopt, u"00:05.0"_s},
  };
  for (const Case& c : cases) {
    Bound bound(5, c.maximum);
    bound.field.setTypedText(c.typed);
    EXPECT_TRUE(bound.field.isDirty());
    bound.field.commitEditing();
    EXPECT_EQ(bound.writes.size(), c.written ? 1u : 0u) << c.typed.toStdString();
    if (c.written && !bound.writes.empty()) EXPECT_DOUBLE_EQ(bound.writes[0], *c.written);
    EXPECT_EQ(bound.field.text(), c.shown) << c.typed.toStdString();
    EXPECT_FALSE(bound.field.isDirty());
  }
}

TEST(SubtitleTimeField, ASecondCommitWritesNothingAndTheOwnersValueIsShown) {
  Bound bound(5);
  bound.field.setTypedText(u"0:09.96"_s);
  bound.field.commitEditing();
  ASSERT_EQ(bound.writes.size(), 1u);
  EXPECT_DOUBLE_EQ(bound.writes[0], 9.96);
  EXPECT_EQ(bound.field.text(), u"00:10.0"_s);
  // The display is rounded to 10.0. A commit that read it back would overwrite 9.96.
  bound.field.commitEditing();
  EXPECT_EQ(bound.writes.size(), 1u);

  // The owner keeps another value: that one shows.
  bound.adjust = [](double) { return 7.0; };
  bound.field.setTypedText(u"30"_s);
  bound.field.commitEditing();
  EXPECT_EQ(bound.field.text(), u"00:07.0"_s);
}

// 0.05 - 0.1 stops at 0 and 12 + 0.1 at 12. Unlike a typed commit, a step writes even when the
// value is unchanged.
TEST(SubtitleTimeField, StepsClampAndAlwaysWrite) {
  Bound atZero(0.05);
  atZero.field.step(-0.1);
  ASSERT_EQ(atZero.writes.size(), 1u);
  EXPECT_EQ(atZero.writes[0], 0);
  Bound atMaximum(12, 12);
  atMaximum.field.step(0.1);
  ASSERT_EQ(atMaximum.writes.size(), 1u);
  EXPECT_EQ(atMaximum.writes[0], 12);
  EXPECT_EQ(atMaximum.field.text(), u"00:12.0"_s);
}

TEST(SubtitleTimeField, FocusedItKeepsTheTypedTextOverOutsideChanges) {
  Bound bound(5);
  bound.field.setFocused(true);
  bound.field.setSeconds(8);  // the timeline moved it
  EXPECT_EQ(bound.field.text(), u"00:05.0"_s);
  bound.field.setFocused(false);  // leaving without typing only reformats
  EXPECT_EQ(bound.field.text(), u"00:08.0"_s);
  EXPECT_TRUE(bound.writes.empty());

  bound.field.setFocused(true);
  bound.field.setTypedText(u"3"_s);
  bound.field.setSeconds(9);
  EXPECT_EQ(bound.field.text(), u"3"_s);
  bound.field.setFocused(false);  // typed text commits over the new time
  ASSERT_EQ(bound.writes.size(), 1u);
  EXPECT_EQ(bound.writes[0], 3);
  EXPECT_EQ(bound.field.text(), u"00:03.0"_s);

  bound.field.setSeconds(4);  // unfocused: shown at once
  EXPECT_EQ(bound.field.text(), u"00:04.0"_s);
  EXPECT_EQ(SubtitleTimeField::minusHelp(), u"减少 0.1 秒"_s);
}

}  // namespace
