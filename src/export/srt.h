#pragma once

#include "core/subtitle_item.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane {

// SubRip text.
struct SRT {
  // One cue as read: the timing texts as written (trimmed) and the text lines.
  struct Cue {
    QString start;
    QString end;
    QString zh;
    QString en;
  };

  // A lenient reading that interprets no time: blocks end at a blank line
  // (a line of blanks does not end one), lines are trimmed, and a block needs
  // a "start --> end" line followed by text. With bilingual, zh is the first
  // text line and en the others joined with LF; without it zh holds them all.
  // Never fails.
  static std::vector<Cue> parse(const QString& text, bool bilingual);

  // The whole file: numbered cues (counting written cues only), LF line ends,
  // a blank line after every cue; no cues give an empty text. english holds
  // one optional second-language line per item, by index.
  static QString render(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& english,
                        bool secondLanguageFirst);
  // "HH:MM:SS,mmm".
  static QString timestamp(double seconds);
};

}  // namespace vorlane
