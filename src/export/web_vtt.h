#pragma once

#include "core/subtitle_item.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane {

// WebVTT text.
struct WebVTT {
  // The whole file: "WEBVTT" and a blank line, then one cue per item with
  // text (no identifiers or settings), "&", "<" and ">" escaped. secondLanguage
  // holds one optional line per item, by index.
  static QString render(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& secondLanguage,
                        bool secondLanguageFirst);
  // "HH:MM:SS.mmm".
  static QString timestamp(double seconds);
};

}  // namespace vorlane
