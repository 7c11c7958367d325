// The generator value of one FCPXML document: derived values, frames, time
// notation and escaping.

#include "core/fcpxml_style.h"

#include "core/subtitle_item.h"
#include "export/moti_detector.h"
#include "export/rounded_time_units.h"
#include "export/saturating_int.h"
#include "export/title_text_split.h"
#include "segmentation/word_breaker/word_boundaries.h"

#include <cmath>

namespace vorlane {

namespace {

// What XML 1.0 can hold: tab, LF, CR, U+0020...U+D7FF, U+E000...U+FFFD and
// the supplementary planes. Anything else (a vertical tab pasted from a
// script, an unpaired surrogate) would make the document unreadable.
bool isXMLCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// The scan only looks for text that might need work, so ordinary text returns without a rebuild.
// It also stops at valid surrogate pairs and at everything from U+E000 up; the loop below then
// decides exactly what stays.
QString xmlCharactersOnly(const QString& text) {
  bool clean = true;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 ? (u != 0x9 && u != 0xA && u != 0xD) : (u >= 0xD800 || u == 0xFFFE || u == 0xFFFF)) {
      clean = false;
      break;
    }
  }
  if (clean) return text;
  QString out;
  out.reserve(text.size());
  const QChar* p = text.constData();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = p[i].unicode();
    // A complete pair is copied as a unit and its second half skipped. A lone half fails both
    // branches and is dropped, as is a control character: "A", U+000B, "B" becomes "AB".
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
      out += p[i];
      out += p[i + 1];
      ++i;
    } else if (!QChar::isSurrogate(u) && isXMLCharacter(u)) {
      out += p[i];
    }
  }
  return out;
}

}  // namespace

const QString& FCPXMLGenerator::pasteAnchorName() {
  // A function-local static gives the returned reference an object that outlives the call.
  static const QString name = QStringLiteral("▶ 对齐点（0秒，随字幕一起复制）");
  return name;
}

const QString& FCPXMLGenerator::defaultEffectUID() { return MotiDetector::fallbackUID(); }

FCPXMLGenerator::FCPXMLGenerator(Mode mode, FrameRate frameRate, int width, int height, Style style,
                                 QString projectName)
    : mode(mode),
      frameRate(std::move(frameRate)),
      width(width),
      height(height),
      style(std::move(style)),
      projectName(std::move(projectName)) {}

int FCPXMLGenerator::effectivePosY() const {
  if (style.posY) return *style.posY;
  return mode == Mode::zh ? -520 : -460;
}

int FCPXMLGenerator::effectiveMaxWidth() const {
  if (style.maxW) return *style.maxW;
  // Cuts off the fraction: a width of 1920 gives 1651.2 and so 1651.
  return static_cast<int>(std::trunc(width * 0.86));
}

// The gap covers 0.08 s rounded up to whole frames, but at least 2: 30 fps gives 2.4 and so 3, 60
// fps gives 5. The negated comparison also sends a rate that is not a number to 2, and a gap too
// large for the integer becomes the maximum.
std::int64_t FCPXMLGenerator::anchorGapFrames() const {
  if (!includesPasteAnchor) return 0;
  const double gap = std::ceil(frameRate.fps * 0.08);
  if (!(gap > 2)) return 2;
  return roundedToInt64(gap, TimeRoundingRule::toNearestOrEven).value_or(saturating::kMax);
}

// Halves go to the even frame, so 2.5 becomes 2 and 3.5 becomes 4. A time that cannot be
// represented becomes frame 0.
std::int64_t FCPXMLGenerator::frames(double seconds) const {
  return roundedToInt64(seconds * frameRate.fps, TimeRoundingRule::toNearestOrEven).value_or(0);
}

FCPXMLGenerator::OverlayCue FCPXMLGenerator::overlayCue(const SubtitleItem& item) const {
  // Raises the track to at least 2 and leaves the second text empty, since an overlay has a single
  // line.
  return OverlayCue{frames(item.start), frames(item.end), item.text,          QString(),
                    item.styleOverride, std::max(item.track, 2), item.charStyles};
}

QString FCPXMLGenerator::fcpxmlRationalTime(std::int64_t frames) const {
  // The numerator and denominator are those of one frame's duration, the same pair render writes
  // as frameDuration. With 1001/30000, 30 frames become 30030/30000s; the fraction is not reduced.
  return QString::number(saturating::mul(frames, frameRate.numerator)) + u'/' +
         QString::number(frameRate.denominator) + u's';
}

QStringList FCPXMLGenerator::titleLines(const QString& text, int size) const {
  // The word boundaries are passed as a callable, so they are computed only if the split asks for
  // them. It captures text by reference and is meant for use during this call only.
  return titleLinesWith(text, size, effectiveMaxWidth(), style.fontSpacing,
                        [&] { return WordBreaker::boundaries(text); });
}

QString FCPXMLGenerator::attributeEscaped(const QString& text) {
  QString out = xmlCharactersOnly(text);
  // The ampersand has to be replaced first; otherwise the one in a fresh "&lt;" would be escaped
  // again to "&amp;lt;".
  out.replace(u'&', QStringLiteral("&amp;"));
  out.replace(u'<', QStringLiteral("&lt;"));
  out.replace(u'>', QStringLiteral("&gt;"));
  // Attributes are written between double quotes here, so a quote in the value would end it early.
  out.replace(u'"', QStringLiteral("&quot;"));
  return out;
}

// For text between tags, where a double quote has no special meaning and is left as it is;
// attribute values need attributeEscaped.
QString FCPXMLGenerator::textEscaped(const QString& text) {
  QString out = xmlCharactersOnly(text);
  out.replace(u'&', QStringLiteral("&amp;"));
  out.replace(u'<', QStringLiteral("&lt;"));
  out.replace(u'>', QStringLiteral("&gt;"));
  return out;
}

}  // namespace vorlane
