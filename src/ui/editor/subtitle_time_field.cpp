/*
 * Formats and parses times, and keeps the text of a time field apart from its value. Typed text
 * stays dirty in editing_ until the focus leaves, then it is parsed, bounded and sent out through
 * writeRequested. The methods here change seconds_ only in setSeconds(), so whoever accepts a
 * write must hand the new value back that way.
 */
#include "ui/editor/subtitle_time_field.h"

#include <QLocale>

#include <cmath>
#include <cstdint>

namespace vorlane {

QString reviewTimestamp(double seconds) {
  const double v = std::isfinite(seconds) ? std::max(seconds, 0.0) * 10 : 0;
  // Rounded before it is split, so 59.96 becomes "01:00.0" and not "00:60.0".
  const double r = std::round(v) / 10;
  // Beyond a signed 64-bit count of seconds the minutes saturate.
  const std::int64_t whole = r < 9.2e18 ? static_cast<std::int64_t>(r) : INT64_MAX;
  const std::int64_t minutes = whole / 60;
  const double rest = r - static_cast<double>(minutes) * 60;
  return QString::asprintf("%02lld:%04.1f", static_cast<long long>(minutes), rest);
}

std::optional<double> parseReviewTimestamp(const QString& text) {
  const QStringList pieces = text.trimmed().split(u':', Qt::SkipEmptyParts);
  if (pieces.isEmpty() || pieces.size() > 3) return std::nullopt;
  QLocale c = QLocale::c();
  // Refuses "1,000" rather than reading it as a thousand.
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  std::vector<double> numbers;
  for (const QString& piece : pieces) {
    // Pieces are not trimmed: "1: 30" is no time.
    if (piece.trimmed().size() != piece.size()) return std::nullopt;
    bool ok = false;
    const double number = c.toDouble(piece, &ok);
    if (!ok || !std::isfinite(number) || number < 0) return std::nullopt;
    numbers.push_back(number);
  }
  // Only the leading piece may pass 59: "90:15.5" is 5415.5 seconds, while "1:60" is refused.
  switch (numbers.size()) {
    case 1:
      return numbers[0];
    case 2:
      if (numbers[1] >= 60) return std::nullopt;
      return numbers[0] * 60 + numbers[1];
    default:
      if (numbers[1] >= 60 || numbers[2] >= 60) return std::nullopt;
      return numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
  }
}

SubtitleTimeField::SubtitleTimeField(QObject* parent) : QObject(parent), editing_{reviewTimestamp(0), false} {}

void SubtitleTimeField::setSeconds(double seconds) {
  if (seconds_ == seconds) return;
  seconds_ = seconds;
  Q_EMIT secondsChanged();
  // Text being edited is not overwritten by a value arriving from outside.
  if (!focused_) showValue();
}

void SubtitleTimeField::setMaximum(double maximum) {
  if (maximum_ == maximum) return;
  maximum_ = maximum;
  Q_EMIT maximumChanged();
}

void SubtitleTimeField::setFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  Q_EMIT focusedChanged();
  if (!focused) commitEditing();
}

void SubtitleTimeField::setTypedText(const QString& text) {
  if (editing_.text == text && editing_.isDirty) return;
  editing_ = {text, true};
  Q_EMIT editingChanged();
}

double SubtitleTimeField::bounded(double value) const {
  value = std::max(value, 0.0);
  // A maximum of 0 or less sets no upper limit.
  if (maximum_ > 0) value = std::min(value, maximum_);
  return value;
}

void SubtitleTimeField::showValue() {
  const SubtitleTimeFieldEditing shown{reviewTimestamp(seconds_), false};
  if (editing_.text == shown.text && editing_.isDirty == shown.isDirty) return;
  editing_ = shown;
  Q_EMIT editingChanged();
}

void SubtitleTimeField::write(double value) {
  Q_EMIT writeRequested(value);
  // Shows seconds_ as the listeners left it, so a write nobody took up puts the old time back.
  showValue();
}

void SubtitleTimeField::commitEditing() {
  // Untouched text is not parsed: 12.34 shows as "00:12.3", and merely visiting the field must not
  // write 12.3.
  const std::optional<double> parsed = editing_.isDirty ? parseReviewTimestamp(editing_.text) : std::nullopt;
  if (!parsed) return showValue();
  const double value = bounded(*parsed);
  editing_ = {reviewTimestamp(value), false};
  Q_EMIT editingChanged();
  if (value == seconds_) return;
  write(value);
}

// Steps from the stored value, not from typed text, which is dropped.
void SubtitleTimeField::step(double by) { write(bounded(seconds_ + by)); }

}  // namespace vorlane
