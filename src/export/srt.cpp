#include "export/srt.h"

#include "export/subtitle_cue.h"

namespace vorlane {

QString SRT::render(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& english,
                    bool secondLanguageFirst) {
  QString out;
  int counter = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const QStringList lines = subtitleCueLines(items, i, english, secondLanguageFirst);
    if (lines.isEmpty()) continue;
    ++counter;
    out += QString::number(counter);
    out += u'\n';
    appendCue(out, timestamp(items[i].start), timestamp(items[i].end), lines);
  }
  return out;
}

QString SRT::timestamp(double seconds) { return millisecondTimestamp(seconds, u','); }

}  // namespace vorlane
