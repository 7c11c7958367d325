#pragma once

// Width and line metrics of text set in a stored font name. Layout code takes
// the interface so its rules can be tested with a deterministic measurer; the
// system measurer sets text with the installed fonts.

#include <QString>

namespace vorlane {

// Vertical metrics of a font at a size, in pixels (all non-negative).
struct FontLineMetrics {
  double ascent = 0;
  double descent = 0;
  double leading = 0;

  double lineHeight() const { return ascent + descent + leading; }
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;

  // The advance width of one line set in the font at `pixelSize` with
  // `letterSpacing` pixels added after every character.
  virtual double width(const QString& line, const QString& fontName, int pixelSize, double letterSpacing) const = 0;
  virtual FontLineMetrics lineMetrics(const QString& fontName, int pixelSize) const = 0;
  // The ASS font size at which ASS renderers draw the font's glyphs `emPixels`
  // pixels to the em; as given unless the measurer reads the font's tables.
  virtual double assFontSize(const QString& fontName, double emPixels) const {
    (void)fontName;
    return emPixels;
  }

  // The measurer over the installed fonts (FontCatalogue::resolve). Needs a
  // QGuiApplication; without one it measures every text as 0 wide with zero
  // metrics, so layouts fall back to their estimates.
  static const TextMeasurer& system();
};

}  // namespace vorlane
