#include "export/subtitle_timecode.h"


#include <cmath>
#include <cstdint>

namespace vorlane {
namespace {

// Digits with an optional fraction ("02", "02.400", "02,400": the comma
// reads as the point), at most 15 digits in all: the integer of the digits
// divided by a power of ten is one correctly rounded operation on exact
// values, so it equals the parsed decimal.
std::optional<double> plainDecimal(QStringView field) {
  std::int64_t digits = 0;
  int count = 0;
  int fraction = -1;  // digits after the point, once one is seen
  for (const QChar c : field) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
      if (++count > 15) return std::nullopt;
      digits = digits * 10 + (u - u'0');
      if (fraction >= 0) ++fraction;
    } else if ((u == u'.' || u == u',') && fraction < 0) {
      fraction = 0;
    } else {
      return std::nullopt;
    }
  }
  if (count == 0 || fraction == 0) return std::nullopt;  // "", ".", "2." are left to the full parser
  static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double whole = static_cast<double>(digits);
  return fraction > 0 ? whole / kPowers[fraction] : whole;
}

// The whole field as a floating-point number, a comma read as the point; a
// field with spaces inside or around it does not read, nor one with a minus
// sign: "-00" is a negative time written out, not zero (its sign would be
// lost in the sum).
std::optional<double> number(QStringView field) {
  if (field.isEmpty()) return std::nullopt;
  if (const std::optional<double> plain = plainDecimal(field)) return plain;
  for (const QChar c : field)
    if (c.isSpace()) return std::nullopt;
  QString text = field.toString();
  text.replace(u',', u'.');
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || std::signbit(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> SubtitleTimecode::parse(QStringView text, double frameRate) {
  // Read in place: an import reads two timecodes for every cue.
  const QStringView normalized = text.trimmed();
  QStringView fields[4];
  qsizetype count = 0;
  qsizetype from = 0;
  for (qsizetype i = 0; i <= normalized.size(); ++i) {
    if (i < normalized.size() && normalized[i] != u':') continue;
    if (count == 4) return std::nullopt;
    fields[count++] = normalized.mid(from, i - from);
    from = i + 1;
  }
  if (count != 3 && count != 4) return std::nullopt;
  const auto hours = number(fields[0]);
  const auto minutes = number(fields[1]);
  const auto seconds = number(fields[2]);
  if (!hours || !minutes || !seconds) return std::nullopt;
  if (!(*hours >= 0) || !(*minutes >= 0 && *minutes < 60) || !(*seconds >= 0 && *seconds < 60)) return std::nullopt;
  double t = *minutes * 60 + *hours * 3600 + *seconds;
  if (count == 4) {
    const auto frames = number(fields[3]);
    if (!frames || !(*frames >= 0)) return std::nullopt;
    if (frameRate <= 1) {
      if (!(*frames < 1)) return std::nullopt;
      t += *frames;
    } else {
      if (!(*frames < frameRate)) return std::nullopt;
      t += *frames / frameRate;
    }
  }
  if (!std::isfinite(t)) return std::nullopt;
  return t;
}

}  // namespace vorlane
