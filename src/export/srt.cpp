/*
 * Turns timed items into SubRip text and reads such text back into cues. Writing gets each item's
 * lines from the cue helpers and numbers those that have any; reading evens out line ends, splits
 * the text into blocks and drops whatever lacks timing or text. Both work on strings alone and
 * share no state.
 */
#include "export/srt.h"

#include "export/subtitle_cue.h"

namespace vorlane {

QString SRT::render(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& english,
                    bool secondLanguageFirst) {
  QString out;
  int counter = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    QStringList lines = subtitleCueLines(items, i, english, secondLanguageFirst);
    // Skipped before the counter moves: if the second of three items has no lines, the cues are
    // numbered 1 and 2.
    if (lines.isEmpty()) continue;
    // Readers take any line holding "-->" for a timing line and would start a cue there.
    for (QString& line : lines)
      while (line.contains(QStringLiteral("-->"))) line.replace(QStringLiteral("-->"), QStringLiteral("->"));
    ++counter;
    out += QString::number(counter);
    out += u'\n';
    appendCue(out, timestamp(items[i].start), timestamp(items[i].end), lines);
  }
  return out;
}

std::vector<SRT::Cue> SRT::parse(const QString& input, bool bilingual) {
  QString text = input;
  // CRLF must go first: replacing the lone CR first would turn each CRLF into two LFs, a blank
  // line that ends the block.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  std::vector<Cue> cues;
  for (const QStringView block : QStringView(text).split(u"\n\n")) {
    QStringList lines;
    for (const QStringView line : block.split(u'\n')) {
      const QStringView trimmed = line.trimmed();
      if (!trimmed.isEmpty()) lines.push_back(trimmed.toString());
    }
    qsizetype timing = 0;
    while (timing < lines.size() && !lines[timing].contains(u"-->")) ++timing;
    // Covers both a block without a timing line and one with no text after it, so body is never
    // empty below, as front() requires. Lines before the timing, such as the number, are ignored.
    if (timing + 1 >= lines.size()) continue;
    const QStringList sides = lines[timing].split(QStringLiteral("-->"));
    if (sides.size() != 2) continue;
    Cue cue{sides[0].trimmed(), sides[1].trimmed(), {}, {}};
    if (cue.start.isEmpty() || cue.end.isEmpty()) continue;
    const QStringList body = lines.mid(timing + 1);
    if (bilingual) {
      cue.zh = body.front();
      cue.en = body.mid(1).join(u'\n');
    } else {
      cue.zh = body.join(u'\n');
    }
    cues.push_back(std::move(cue));
  }
  return cues;
}

QString SRT::timestamp(double seconds) { return millisecondTimestamp(seconds, u','); }

}  // namespace vorlane
