#pragma once

#include "core/fcpxml_style.h"
#include "platform/text/text_measurer.h"

#include <QString>

#include <optional>

namespace vorlane {

// How one subtitle's Chinese and optional second-language text break into
// lines, how wide the block is and where it sits horizontally. Every renderer
// (ASS, FCPXML titles, burned-in video, preview) uses the same result. Lines
// are wrapped by the width estimate first, then split again wherever the real
// font still renders them wider than maxWidth.
struct SubtitleHorizontalLayout {
  QString chinese;                // with "\n" inserted
  std::optional<QString> second;  // none when no usable second text was given
  double maxWidth = 1;            // the wrapping width, in canvas pixels
  double blockWidth = 0;          // text plus padding, never wider than maxWidth
  int posX = 0;                   // block centre from the canvas centre, clamped

  SubtitleHorizontalLayout(const QString& chinese, const std::optional<QString>& second,
                           const FCPXMLGenerator::Style& style, double canvasWidth,
                           const TextMeasurer& measurer = TextMeasurer::system());

  // While one lives on a thread, the layouts made there over the installed
  // fonts are remembered, and forgotten when the last one ends: an export
  // lays out each line for its ASS file and again for its FCPXML titles, and
  // a raw track's files repeat most lines of the main ones.
  class RememberingScope {
   public:
    RememberingScope();
    ~RememberingScope();
    RememberingScope(const RememberingScope&) = delete;
    RememberingScope& operator=(const RememberingScope&) = delete;
  };

  // x limited to ±(canvasWidth / 2 − blockWidth / 2 − 24) (at least 0), rounded.
  static int clampedPosition(int x, double canvasWidth, double blockWidth);

  // Each "\n"-separated line that the font renders wider than maxWidth cut
  // into segments that fit (spaces kept), preferring a break after
  // whitespace in the second half of a segment when preferWordBoundaries.
  static QString measuredWrap(const QString& text, const QString& fontName, int size, double fontSpacing,
                              double maxWidth, bool preferWordBoundaries,
                              const TextMeasurer& measurer = TextMeasurer::system());

  // The widest line, each line the larger of its estimate and its measured width.
  static double measuredBlockWidth(const QString& text, const QString& fontName, int size, double fontSpacing,
                                   const TextMeasurer& measurer = TextMeasurer::system());

 private:
  void layOut(const QString& chinese, const std::optional<QString>& second, const FCPXMLGenerator::Style& style,
              double canvasWidth, const TextMeasurer& measurer);
};

}  // namespace vorlane
