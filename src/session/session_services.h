#pragma once

#include "core/subtitle_item.h"
#include "core/timed_word.h"

#include <QString>

#include <functional>
#include <vector>

namespace vorlane {

class AppGlossary;
class UserDefaults;

// A re-cut of finished lines for a new line budget, and whether the new
// lines still carry the base's text in the same order.
struct RelayoutCut {
  std::vector<SubtitleItem> items;
  bool preservesContent = true;
};

using RelayoutResegment = std::function<RelayoutCut(const std::vector<SubtitleItem>& base,
                                                    const std::vector<TimedWord>& words, int target, int hardMax)>;

// The re-cut the resolution change uses: the reviewed-subtitle resegmenter
// with source boundaries kept, no protected lines and no script.
RelayoutCut resegmentForRelayout(const std::vector<SubtitleItem>& base, const std::vector<TimedWord>& words,
                                 int target, int hardMax);

// The platform and process collaborators of a session. Every member left
// empty means the application's own.
struct SessionServices {
  AppGlossary* glossary = nullptr;   // AppGlossary::shared()
  UserDefaults* defaults = nullptr;  // UserDefaults::standard()
  // Whether a font of this PostScript name can be loaded; empty: the
  // shared font catalogue.
  std::function<bool(const QString&)> fontLoadable;
  RelayoutResegment resegment;  // resegmentForRelayout
};

// fontLoadable, else the shared font catalogue.
bool canLoadFont(const SessionServices& services, const QString& fontName);

}  // namespace vorlane
