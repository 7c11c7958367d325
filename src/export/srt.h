#pragma once

#include "core/subtitle_item.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane {

// SubRip text.
struct SRT {
  // The whole file: numbered cues (counting written cues only), LF line ends,
  // a blank line after every cue; no cues give an empty text. english holds
  // one optional second-language line per item, by index.
  static QString render(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& english,
                        bool secondLanguageFirst);
  // "HH:MM:SS,mmm".
  static QString timestamp(double seconds);
};

}  // namespace vorlane
