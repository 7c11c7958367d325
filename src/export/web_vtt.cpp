/*
 * Builds the WebVTT text by appending one cue at a time to a single string, taking each item's
 * lines from subtitleCueLines and escaping them before they are joined to their times.
 */
#include "export/web_vtt.h"

#include "export/subtitle_cue.h"

namespace vorlane {

namespace {

QString escaped(QString line) {
  // "&" first, so the entities added next are not escaped again.
  line.replace(u'&', QStringLiteral("&amp;"));
  line.replace(u'<', QStringLiteral("&lt;"));
  line.replace(u'>', QStringLiteral("&gt;"));
  return line;
}

}  // namespace

QString WebVTT::render(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& secondLanguage,
                       bool secondLanguageFirst) {
  QString out = QStringLiteral("WEBVTT\n\n");
  for (std::size_t i = 0; i < items.size(); ++i) {
    QStringList lines = subtitleCueLines(items, i, secondLanguage, secondLanguageFirst);
    // An item without lines leaves no cue, yet i still advances, so later items keep their own
    // second-language line.
    if (lines.isEmpty()) continue;
    for (QString& line : lines) line = escaped(std::move(line));
    appendCue(out, timestamp(items[i].start), timestamp(items[i].end), lines);
  }
  return out;
}

QString WebVTT::timestamp(double seconds) { return millisecondTimestamp(seconds, u'.'); }

}  // namespace vorlane
