#pragma once

// One styled subtitle line as the preview draws it: the line's font, size,
// spacing, fill, outline (or the thin default outline), glow or soft shadow,
// its per-character spans and highlighted key terms. Building the attributes
// is a pure function: runs of UTF-16 ranges of the text with their font,
// colours, stroke and shadow, for the main pass and for the outline pass
// drawn beneath it in the same layout.

#include "core/char_style_span.h"
#include "core/fcpxml_style.h"
#include "export/text_raster.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace vorlane {

struct SubtitleFontPreview {
  using FontColor = FCPXMLGenerator::FontColor;

  QString text;
  QString fontName;
  double fontSize = 40;
  double fontSpacing = 0;
  FontColor fontColor = FontColor::white;
  bool fillEnabled = true;
  bool strokeEnabled = false;
  FontColor strokeColor = FontColor::black;
  int strokeWidth = 0;
  bool glowEnabled = false;
  FontColor glowColor = FontColor::white;
  int glowRadius = 0;
  double shadowOpacity = 0.72;
  bool addsDefaultOutline = true;
  std::vector<QString> emphasisTerms;
  std::vector<CharStyleSpan> charStyles;
  std::optional<QString> charStyleSource;  // the stored text the spans count in; none: `text`

  bool operator==(const SubtitleFontPreview&) const = default;
};

// A blurred copy of the glyphs under them, never offset.
struct SubtitleTextShadow {
  QColor color;
  double blurRadius = 0;  // points

  bool operator==(const SubtitleTextShadow&) const = default;
};

struct SubtitleTextRun {
  int start = 0;   // UTF-16
  int length = 0;
  QFont font;
  QColor foreground;  // clear: nothing filled
  std::optional<QColor> strokeColor;
  double strokeWidth = 0;  // percent of the font's size; the stroke alone, no fill
  std::optional<SubtitleTextShadow> shadow;

  bool operator==(const SubtitleTextRun&) const = default;
};

struct SubtitleTextAttributes {
  std::vector<SubtitleTextRun> main;                    // covering the text, in order
  std::optional<std::vector<SubtitleTextRun>> outline;  // drawn first, beneath
  double kerning = 0;
};

// The highlight of key terms.
QColor subtitleEmphasisColor();

// Each placed span with the UTF-16 range of `text` it covers: the displayed
// characters whose stored character lies in the span, from the first to the last.
struct PlacedCharStyleSpan {
  CharStyleSpan span;
  int start = 0;
  int length = 0;
};
std::vector<PlacedCharStyleSpan> placeCharStyleSpans(const QString& text, const QString& stored,
                                                     const std::vector<CharStyleSpan>& spans);

// Every occurrence of each non-empty term, case-insensitive, scanning on
// after each match by its length (at least 1); UTF-16 (start, length).
std::vector<std::pair<int, int>> emphasisOccurrences(const QString& text, const std::vector<QString>& terms);

SubtitleTextAttributes buildSubtitleTextAttributes(const SubtitleFontPreview& preview);

// The line for the one subtitle renderer (the burned-in export's), wrapped
// within `maxWidth` and drawn at `scale` pixels per point: the outline
// passes (one per outline colour, width and shadow) beneath the fill passes
// (one per colour and shadow), all in the same layout. Invisible runs are
// not drawn at all, so they cast no shadow.
TextRaster subtitlePreviewRaster(const SubtitleFontPreview& preview, double maxWidth, double scale);

}  // namespace vorlane
