/*
 * Works out how a styled subtitle line looks and turns that into drawing passes. Style is first
 * laid out per UTF-16 unit: the line's base look, then character spans, then highlighted terms,
 * each overwriting what came before. Equal neighbours are merged into runs, once for the fill and
 * once for an optional outline. The raster step groups runs that can be drawn together, queues
 * outline passes ahead of fill passes, and sizes a margin for strokes and blur.
 */
#include "export/subtitle_font_preview.h"

#include "export/text_raster.h"
#include "platform/text/font_catalogue.h"
#include "platform/text/font_text_measurer.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

// The look of one UTF-16 unit of the text. Equality over all fields decides where a run ends, so a
// field added here also splits runs.
struct Unit {
  QFont font;
  QColor foreground;
  std::optional<QColor> strokeColor;
  double strokeWidth = 0;
  std::optional<SubtitleTextShadow> shadow;

  bool operator==(const Unit&) const = default;
};

bool installed(const QString& name) {
  return !name.isEmpty() && FontCatalogue::shared().resolve(name).resolution != FontResolution::fallback;
}

// Keeps at least one pixel, since QFont does not accept a pixel size of zero: 0.3 would round to
// 0.
int pixels(double size) { return std::max(1, int(std::lround(size))); }

// The named font; an unknown name draws in the semibold system face.
QFont fontAt(const QString& name, double size, double spacing) {
  return FontTextMeasurer::font(name, pixels(size), spacing);
}

// A span's font: its own name, else the line's, else the semibold system face.
QFont spanFont(const CharStyleSpan& span, const SubtitleFontPreview& preview) {
  // The scale is relative to the line's size: 1.5 on a 40 point line gives 60.
  const double size = span.sizeScale ? *span.sizeScale * preview.fontSize : preview.fontSize;
  const QString name = span.fontName && installed(*span.fontName) ? *span.fontName : preview.fontName;
  return fontAt(name, size, preview.fontSpacing);
}

QFont emphasisFont(const SubtitleFontPreview& preview) {
  QFont font = fontAt(preview.fontName, preview.fontSize, preview.fontSpacing);
  // With the line's font missing, ordinary text is already semibold, so the terms take the heavier
  // weight.
  if (!installed(preview.fontName)) font.setWeight(QFont::Bold);
  return font;
}

// Merges neighbours that are equal into the longest possible runs: units A A B B B give (0, 2) and
// (2, 3). The runs cover the text without gaps, and empty text gives none.
std::vector<SubtitleTextRun> runsOf(const std::vector<Unit>& units) {
  std::vector<SubtitleTextRun> runs;
  for (std::size_t i = 0; i < units.size();) {
    std::size_t end = i + 1;
    while (end < units.size() && units[end] == units[i]) ++end;
    const Unit& u = units[i];
    runs.push_back({int(i), int(end - i), u.font, u.foreground, u.strokeColor, u.strokeWidth, u.shadow});
    i = end;
  }
  return runs;
}

// Applies a change to the part of the range that lies within the text: start 3 and length 10 over
// 5 units touches units 3 and 4.
template <class F>
void over(std::vector<Unit>& units, int start, int length, F&& change) {
  for (int i = std::max(0, start); i < std::min(int(units.size()), start + length); ++i) change(units[std::size_t(i)]);
}

}  // namespace

QColor subtitleEmphasisColor() { return QColor::fromRgbF(1.0f, 0.82f, 0.12f, 1.0f); }

// Spans count characters of the stored text, while the result counts UTF-16 units of the displayed
// one. The mapping leads from each displayed character back to its stored one, and bounds converts
// characters to units. With bounds 0, 1, 3, 4, a span landing on character 1 alone starts at unit
// 1 and has length 2.
std::vector<PlacedCharStyleSpan> placeCharStyleSpans(const QString& text, const QString& stored,
                                                     const std::vector<CharStyleSpan>& spans) {
  std::vector<PlacedCharStyleSpan> placed;
  if (spans.empty()) return placed;
  const std::vector<std::optional<int>> mapping = CharStyleSpan::displayMapping(stored, text);
  const std::vector<int> bounds = graphemeBoundaries(text);
  const int displayed = int(bounds.size()) - 1;
  // Limits the index to what both the mapping and the boundaries cover, as bounds is also read at
  // last + 1.
  const int reach = std::min(int(mapping.size()), displayed);
  for (const CharStyleSpan& span : CharStyleSpan::clamped(spans, characterCount(stored))) {
    int first = -1, last = -1;
    for (int i = 0; i < reach; ++i) {
      const std::optional<int>& source = mapping[std::size_t(i)];
      if (!source || *source < span.offset || *source >= span.offset + span.length) continue;
      if (first < 0) first = i;
      // Displayed characters without a source that lie between the first and last match end up
      // inside the span as well.
      last = i;
    }
    // None of the span's characters is displayed, so there is nothing to style.
    if (first < 0) continue;
    placed.push_back({span, bounds[std::size_t(first)], bounds[std::size_t(last) + 1] - bounds[std::size_t(first)]});
  }
  return placed;
}

std::vector<std::pair<int, int>> emphasisOccurrences(const QString& text, const std::vector<QString>& terms) {
  std::vector<std::pair<int, int>> found;
  for (const QString& term : terms) {
    if (term.isEmpty()) continue;
    for (qsizetype from = 0; from < text.size();) {
      const qsizetype at = text.indexOf(term, from, Qt::CaseInsensitive);
      if (at < 0) break;
      found.emplace_back(int(at), int(term.size()));
      // Continues after the match, so one term's occurrences do not overlap: "aa" in "aaaa" is
      // found at 0 and 2. Different terms may still overlap each other.
      from = at + std::max<qsizetype>(term.size(), 1);
    }
  }
  return found;
}

SubtitleTextAttributes buildSubtitleTextAttributes(const SubtitleFontPreview& preview) {
  const QColor clear(Qt::transparent);
  const QColor fill = TextRaster::colour(preview.fontColor);
  const QColor stroke = TextRaster::colour(preview.strokeColor);
  // A glow replaces the drop shadow and blurs by at least 2. Otherwise the shadow is black with a
  // blur of 3.5% of the font size and at least 1: size 60 gives 2.1, while size 20 gives 0.7 and
  // is raised to 1.
  const SubtitleTextShadow shadow =
      preview.glowEnabled
          ? SubtitleTextShadow{TextRaster::colour(preview.glowColor), std::max(double(preview.glowRadius), 2.0)}
          : SubtitleTextShadow{QColor::fromRgbF(0, 0, 0, float(std::clamp(preview.shadowOpacity, 0.0, 1.0))),
                               std::max(0.035 * preview.fontSize, 1.0)};
  Unit base;
  base.font = fontAt(preview.fontName, preview.fontSize, preview.fontSpacing);
  base.foreground = preview.fillEnabled ? fill : clear;
  if (preview.fillEnabled || preview.strokeEnabled) base.shadow = shadow;

  const QString stored = preview.charStyleSource.value_or(preview.text);
  const std::vector<PlacedCharStyleSpan> placed = placeCharStyleSpans(preview.text, stored, preview.charStyles);
  // Stroke widths are percentages of the font size. A line width of 1 is raised to 3 here and
  // gives 5.1, which is 3.06 pixels on a 60 pixel font.
  const double spanStrokeWidth = std::max(preview.strokeWidth, 3) * 1.7;

  // The line's own stroke comes first, then the default dark outline for filled text. Failing
  // both, an outline exists just to carry the strokes of spans.
  std::optional<Unit> outline;
  if (preview.strokeEnabled) {
    outline = base;
    outline->foreground = clear;
    outline->strokeColor = stroke;
    outline->strokeWidth = std::max(preview.strokeWidth, 1) * 1.7;
  } else if (preview.fillEnabled && preview.addsDefaultOutline) {
    outline = base;
    outline->foreground = clear;
    outline->strokeColor = QColor::fromRgbF(0, 0, 0, 0.82f);
    outline->strokeWidth = 1.6;
  } else if (std::any_of(placed.begin(), placed.end(), [](const auto& p) { return p.span.strokeColor.has_value(); })) {
    // Starts fully transparent: parts without a stroke colour of their own are skipped when passes
    // are made, and the spans put their colour in below.
    outline = base;
    outline->foreground = clear;
    outline->strokeColor = clear;
    outline->strokeWidth = spanStrokeWidth;
  }

  const std::size_t length = std::size_t(preview.text.size());
  std::vector<Unit> main(length, base);
  for (const PlacedCharStyleSpan& p : placed) {
    const CharStyleSpan& span = p.span;
    if (span.sizeScale || span.fontName) {
      const QFont font = spanFont(span, preview);
      over(main, p.start, p.length, [&](Unit& u) { u.font = font; });
    }
    // With the fill off, a span's colour is ignored and its text stays transparent.
    if (span.color && preview.fillEnabled) {
      const QColor colour = TextRaster::colour(*span.color);
      over(main, p.start, p.length, [&](Unit& u) { u.foreground = colour; });
    }
    if (span.glowColor) {
      const SubtitleTextShadow glow{TextRaster::colour(*span.glowColor), std::max(double(preview.glowRadius), 8.0)};
      over(main, p.start, p.length, [&](Unit& u) { u.shadow = glow; });
    }
  }
  // Applied after the spans, so a term's colour and font, size included, win over theirs. A span's
  // glow remains, as the shadow is left alone. The colour is set even when the line's fill is off.
  if (!preview.emphasisTerms.empty()) {
    const QFont font = emphasisFont(preview);
    for (const auto& [start, count] : emphasisOccurrences(preview.text, preview.emphasisTerms))
      over(main, start, count, [&](Unit& u) {
        u.foreground = subtitleEmphasisColor();
        u.font = font;
      });
  }

  SubtitleTextAttributes attributes;
  attributes.kerning = preview.fontSpacing;
  attributes.main = runsOf(main);
  if (outline) {
    std::vector<Unit> units(length, *outline);
    for (const PlacedCharStyleSpan& p : placed) {
      const CharStyleSpan& span = p.span;
      if (span.sizeScale || span.fontName) {
        const QFont font = spanFont(span, preview);
        over(units, p.start, p.length, [&](Unit& u) { u.font = font; });
      }
      if (span.strokeColor) {
        const QColor colour = TextRaster::colour(*span.strokeColor);
        over(units, p.start, p.length, [&](Unit& u) {
          u.strokeColor = colour;
          // An enabled line stroke keeps its width under a span's colour. Over the default
          // outline, the span's stroke widens from 1.6 to at least 5.1.
          if (!preview.strokeEnabled) u.strokeWidth = spanStrokeWidth;
        });
      }
    }
    attributes.outline = runsOf(units);
  }
  return attributes;
}

namespace {

// Lists just the runs whose font differs from the base, which the layout uses everywhere else.
QList<QTextLayout::FormatRange> fontFormats(const std::vector<SubtitleTextRun>& runs, const QFont& base) {
  QList<QTextLayout::FormatRange> formats;
  for (const SubtitleTextRun& run : runs) {
    if (run.font == base) continue;
    QTextLayout::FormatRange range;
    range.start = run.start;
    range.length = run.length;
    range.format.setFont(run.font);
    formats.append(range);
  }
  return formats;
}

TextShadow textShadow(const std::optional<SubtitleTextShadow>& shadow) {
  if (!shadow) return {};
  return TextShadow{shadow->color, shadow->blurRadius, QPointF(0, 0)};
}

// Runs that draw alike become one pass over their ranges.
template <class Same>
std::vector<std::vector<const SubtitleTextRun*>> groups(const std::vector<SubtitleTextRun>& runs, Same same) {
  std::vector<std::vector<const SubtitleTextRun*>> grouped;
  // A run joins the first group whose leading run matches, even if other runs lie between: red,
  // white, red gives two groups. The groups hold pointers into runs, which must therefore outlive
  // them.
  for (const SubtitleTextRun& run : runs) {
    auto found = std::find_if(grouped.begin(), grouped.end(), [&](const auto& g) { return same(*g.front(), run); });
    if (found == grouped.end())
      grouped.push_back({&run});
    else
      found->push_back(&run);
  }
  return grouped;
}

}  // namespace

TextRaster subtitlePreviewRaster(const SubtitleFontPreview& preview, double maxWidth, double scale) {
  const SubtitleTextAttributes attributes = buildSubtitleTextAttributes(preview);
  const QFont base = fontAt(preview.fontName, preview.fontSize, preview.fontSpacing);
  const QList<QTextLayout::FormatRange> mainFormats = fontFormats(attributes.main, base);
  TextRaster raster;
  double blur = 0;
  double outlineExtent = 0;
  double height = TextRaster::textHeight(preview.text, base, maxWidth, mainFormats);
  if (attributes.outline) {
    const QList<QTextLayout::FormatRange> formats = fontFormats(*attributes.outline, base);
    // Outline and fill can carry different fonts and so wrap to different heights; the taller one
    // is kept so both fit.
    height = std::max(height, TextRaster::textHeight(preview.text, base, maxWidth, formats));
    const auto same = [](const SubtitleTextRun& a, const SubtitleTextRun& b) {
      // Pixel size is compared because a pass has a single strokeFontSize, from which its
      // percentage width is measured.
      return a.strokeColor == b.strokeColor && a.strokeWidth == b.strokeWidth && a.shadow == b.shadow &&
             a.font.pixelSize() == b.font.pixelSize();
    };
    for (const auto& group : groups(*attributes.outline, same)) {
      const SubtitleTextRun& run = *group.front();
      if (!run.strokeColor || run.strokeColor->alpha() == 0) continue;
      TextPass pass{preview.text, base, Qt::transparent, run.strokeColor, run.strokeWidth, textShadow(run.shadow)};
      pass.formats = formats;
      // Ranges are listed when the group is a part of the text; a group holding every run leaves
      // them empty.
      if (group.size() != attributes.outline->size())
        for (const SubtitleTextRun* r : group) pass.ranges.emplace_back(r->start, r->length);
      pass.strokeFontSize = run.font.pixelSize();
      outlineExtent = std::max(outlineExtent, run.strokeWidth * run.font.pixelSize() / 100.0);
      blur = std::max(blur, pass.shadow.blurRadius);
      raster.drawingPasses.push_back(std::move(pass));
    }
  }
  // Fonts are not compared here, since the formats shared by all fill passes already give each
  // range its font.
  const auto same = [](const SubtitleTextRun& a, const SubtitleTextRun& b) {
    return a.foreground == b.foreground && a.shadow == b.shadow;
  };
  for (const auto& group : groups(attributes.main, same)) {
    const SubtitleTextRun& run = *group.front();
    if (run.foreground.alpha() == 0) continue;
    TextPass pass{preview.text, base, run.foreground, std::nullopt, 0, textShadow(run.shadow)};
    pass.formats = mainFormats;
    if (group.size() != attributes.main.size())
      for (const SubtitleTextRun* r : group) pass.ranges.emplace_back(r->start, r->length);
    blur = std::max(blur, pass.shadow.blurRadius);
    raster.drawingPasses.push_back(std::move(pass));
  }
  // The margin the export leaves for the same reach.
  const double margin = std::ceil(std::max(3.0, 2 * blur + outlineExtent + 1) - 1e-9);
  raster.size = QSizeF(std::ceil(maxWidth + 2 * margin - 1e-9), 2 * margin + height);
  // The text area begins one margin in from the raster's corner, so whoever places the raster has
  // to shift it back by that much to align the text.
  raster.drawingRect = QRectF(margin, margin, maxWidth, height);
  raster.scale = scale;
  return raster;
}

}  // namespace vorlane
