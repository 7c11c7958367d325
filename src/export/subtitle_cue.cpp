/*
 * Turns timed subtitle text into the pieces of a cue file: cleaned lines, timestamps and the
 * assembled cue. Cleaning runs before lines are combined, so an empty result can be dropped by
 * plain comparison and an item with no text left yields an empty list. Appending a cue does no
 * cleaning of its own and relies on its lines being free of blank ones, since a blank line is what
 * ends a cue.
 */
#include "export/subtitle_cue.h"

#include "export/rounded_time_units.h"

#include <algorithm>

namespace vorlane {

namespace {

// Tab or a space separator (category Zs, all in the Basic Multilingual Plane,
// so a surrogate is never blank).
bool isBlankLine(const QString& line) {
  for (const QChar c : line) {
    if (c != u'\t' && c.category() != QChar::Separator_Space) return false;
  }
  return true;
}

// Appends value in decimal with at least `width` digits (value >= 0).
void appendPadded(QString& out, std::int64_t value, int width) {
  // Twenty digits hold any 64-bit value, which needs at most 19. They are collected lowest first
  // and written back in reverse: 45 at width 3 stores 5 then 4, adds one zero and gives 045.
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = n; i < width; ++i) out.append(u'0');
  while (n > 0) out.append(QLatin1Char(digits[--n]));
}

}  // namespace

QString withoutControlCharacters(const QString& text) {
  const auto isControl = [](QChar c) { return c.unicode() < 0x20 && c != u'\n' && c != u'\r'; };
  if (std::none_of(text.begin(), text.end(), isControl)) return text;
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    // The tab has to be tested first, because isControl also matches it and would drop it, joining
    // the words on either side.
    if (c == u'\t') kept += u' ';
    else if (!isControl(c)) kept += c;
  }
  return kept;
}

QString cleanedCueText(const QString& input) {
  // Controls go first, so that a line made of nothing but them is empty by the time the blank test
  // sees it.
  const QString text = withoutControlCharacters(input);
  // Most cue texts are one line with content: nothing to clean.
  if (!text.contains(u'\n') && !text.contains(u'\r')) return isBlankLine(text) ? QString() : text;
  QString unified = text;
  unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  unified.replace(u'\r', u'\n');
  QStringList kept;
  for (const QString& line : unified.split(u'\n')) {
    if (!isBlankLine(line)) kept.append(line);
  }
  return kept.join(u'\n');
}

QStringList subtitleCueLines(const std::vector<SubtitleItem>& items, std::size_t i,
                             const std::optional<QStringList>& secondLanguage, bool secondLanguageFirst) {
  const QString zh = cleanedCueText(items[i].text);
  QStringList lines;
  // The second-language list may be shorter than the items; those past its end get the Chinese
  // text alone.
  if (secondLanguage && i < static_cast<std::size_t>(secondLanguage->size())) {
    const QString second = cleanedCueText(secondLanguage->at(static_cast<qsizetype>(i)));
    lines = secondLanguageFirst ? QStringList{second, zh} : QStringList{zh, second};
  } else {
    lines = QStringList{zh};
  }
  lines.removeAll(QString());
  return lines;
}

void appendCue(QString& out, const QString& start, const QString& end, const QStringList& lines) {
  out += start;
  out += QLatin1String(" --> ");
  out += end;
  out += u'\n';
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) out += u'\n';
    out += lines[i];
  }
  out += QLatin1String("\n\n");
}

QString millisecondTimestamp(double seconds, QChar separator) {
  const std::int64_t ms =
      roundedTimeUnits(seconds, 1000, TimeRoundingRule::toNearestOrAwayFromZero).value_or(0);
  // Each field subtracts the larger units already written: 3725.5 s is 3725500 ms, giving 1 hour,
  // 62 - 60 = 2 minutes, 3725 - 3720 = 5 seconds and 500 ms.
  const std::int64_t hours = ms / 3'600'000;
  const std::int64_t minutes = ms / 60'000 - hours * 60;
  const std::int64_t secs = ms / 1000 - (ms / 60'000) * 60;
  QString out;
  out.reserve(12);
  appendPadded(out, hours, 2);
  out.append(u':');
  appendPadded(out, minutes, 2);
  out.append(u':');
  appendPadded(out, secs, 2);
  out.append(separator);
  appendPadded(out, ms % 1000, 3);
  return out;
}

}  // namespace vorlane
