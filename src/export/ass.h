#pragma once

#include "core/fcpxml_style.h"
#include "core/subtitle_item.h"
#include "platform/text/text_measurer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane {

struct SubtitleHorizontalLayout;

// Advanced SubStation Alpha (v4.00+) text reproducing the application's look:
// one style, each item an event whose block is centred where the preview
// centres it, with both languages, plus optional glow and background events
// below it. Sizes are written so ASS renderers draw the preview's glyph size.
struct ASS {
  // The whole file. secondLanguage holds one optional line per item, by index;
  // its presence alone (even empty) selects the bilingual placement.
  static QString render(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& secondLanguage,
                        bool secondLanguageFirst, int width, int height, const FCPXMLGenerator::Style& style,
                        const TextMeasurer& measurer = TextMeasurer::system());

  // Subtitle text with no override or line-break code able to form: "\\" gets
  // a word joiner (under half the spacing when fontSpacing is not 0), braces
  // are escaped, line breaks become "\\N".
  static QString escapedText(const QString& text, int fontSpacing);
  // "&HAABBGGRR"; alpha FF when not enabled.
  static QString styleColour(bool enabled, const FCPXMLGenerator::FontColor& colour);
  // "&HBBGGRR&".
  static QString overrideColour(const FCPXMLGenerator::FontColor& colour);
  // "&HAA&"; FF when not enabled.
  static QString overrideAlpha(bool enabled, double alpha);
  // "H:MM:SS.cc"; negative, non-finite and unrepresentable times as 0.
  static QString timestamp(double seconds);
  // Lines × the larger of the font's line height and 1.24 × the size.
  static double textBlockHeight(const QString& text, const QString& fontName, int size,
                                const TextMeasurer& measurer = TextMeasurer::system());
  // The box behind one subtitle, drawn on layer 0, centred on the block's centre.
  static QString backgroundEvent(const QString& start, const QString& end, const SubtitleHorizontalLayout& layout,
                                 const FCPXMLGenerator::Style& style, int width, double centreY,
                                 const TextMeasurer& measurer = TextMeasurer::system());
};

}  // namespace vorlane
