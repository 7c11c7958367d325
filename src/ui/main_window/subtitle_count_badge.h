#pragma once

// The result screen's count of lines and characters. A badge is a value:
// it is recounted only when its lines or its skin differ from the last one
// drawn, never on a redraw the session causes for other reasons.

#include "appearance/app_skin.h"
#include "core/subtitle_item.h"

#include <QString>

#include <vector>

namespace vorlane {

struct SubtitleCountBadge {
  std::vector<SubtitleItem> items;
  AppSkin skin = AppSkin::business;

  bool operator==(const SubtitleCountBadge& other) const { return skin == other.skin && items == other.items; }

  struct Counts {
    int lines = 0;
    int characters = 0;
    bool operator==(const Counts&) const = default;
  };

  Counts counts() const;
  // "共 N 条字幕，M 个字".
  static QString accessibilityLabel(Counts counts);
  // Characters of `text` that are not white space (one per grapheme, by its
  // first code point).
  static int visibleCharacters(const QString& text);
};

}  // namespace vorlane
