#pragma once

// The style panel's ready-made templates: seventeen complete looks, what
// choosing one writes into a style, and the sample line a template card draws.

#include "core/fcpxml_style.h"
#include "export/subtitle_font_preview.h"

#include <QString>

#include <functional>
#include <vector>

namespace vorlane {

struct SubtitleStylePreset {
  using FontColor = FCPXMLGenerator::FontColor;

  QString id;
  QString name;
  QString previewText;
  QString zhFont;  // when the preferred font cannot be loaded
  QString enFont;
  FontColor zhColor;
  FontColor enColor;
  bool strokeEnabled = false;
  FontColor strokeColor;
  int strokeWidth = 1;
  int zhSize = 55;
  int enSize = 40;
  int fontSpacing = 0;
  bool backgroundEnabled = false;
  FontColor backgroundColor;
  bool glowEnabled = false;
  FontColor glowColor;
  int glowRadius = 8;

  // The seventeen templates in gallery order.
  static const std::vector<SubtitleStylePreset>& all();
  static const SubtitleStylePreset* find(const QString& id);
};

// The template's preferred Chinese font when it can be loaded, else its own zhFont.
QString templateChineseFont(const SubtitleStylePreset& preset, const std::function<bool(const QString&)>& canLoad);

// `base` with every field the template sets replaced (posY is left to the caller).
FCPXMLGenerator::Style templateStyle(const SubtitleStylePreset& preset, const FCPXMLGenerator::Style& base,
                                     const QString& chineseFont);

// The template a style was made by: every field the template sets as it set
// it (the two sizes may have swapped when the second language went on top);
// none when the style was edited since or never came from a template.
const SubtitleStylePreset* presetOfStyle(const FCPXMLGenerator::Style& style,
                                         const std::function<QString(const SubtitleStylePreset&)>& chineseFontOf);

// The card's sample: "自由创作" at 17 points in the template's look.
SubtitleFontPreview templateCardPreview(const SubtitleStylePreset& preset, const QString& chineseFont);

}  // namespace vorlane
