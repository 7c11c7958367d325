/*
 * Writes subtitles as the text of an ASS script: script header, one Default style, then the events
 * of each item. An item yields its main text and, when the style asks for them, a blurred glow
 * copy and a drawn background box beneath it, stacked by rising layer numbers. The override blocks
 * of the two languages are built once before the loop, while position, times and text are worked
 * out per item. Each event carries its own position tag, so box, glow and text share one computed
 * centre. Everything depends on the arguments alone; font measures come from the measurer passed
 * in.
 */
#include "export/ass.h"

#include "export/rounded_time_units.h"
#include "export/subtitle_cue.h"
#include "export/subtitle_horizontal_layout.h"
#include "export/subtitle_vertical_position.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

using Style = FCPXMLGenerator::Style;
using FontColor = FCPXMLGenerator::FontColor;

// round(v × 255), halves away from zero, limited to 0...255 (NaN as 0).
int channel(double v) {
  // A value of 0.5 gives 127.5, rounded to 128, which hex2 writes as 80.
  const double r = std::round(v * 255);
  // The negated test also catches NaN, for which every comparison is false; converting NaN to int
  // would be undefined.
  if (!(r > 0)) return 0;
  return r > 255 ? 255 : static_cast<int>(r);
}

// ASS stores transparency, not opacity: 0 is solid and 255 invisible. An alpha of 0.75 becomes
// 0.25 × 255 = 63.75, so 64, and a disabled part becomes 255 whatever its alpha.
int transparency(bool enabled, double alpha) { return enabled ? channel(1 - alpha) : 255; }

QString hex2(int value) {
  // Every caller passes a channel, 0 to 255: two upper-case digits.
  if (value >= 0 && value <= 0xFF) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // High four bits first: 200 splits into 12 and 8 and gives "C8".
    const QChar digits[2] = {QChar(kDigits[value >> 4]), QChar(kDigits[value & 0xF])};
    return QString(digits, 2);
  }
  return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// "%.2f" without the C library's locale.
QString fixed2(double value) { return QString::number(value, 'f', 2); }

// A font name as one Style field: a comma would shift every later field and
// a line break would start a new line.
QString styleLineFontName(QString name) {
  for (QChar& c : name) {
    if (c == u',' || c == u'\r' || c == u'\n') c = u' ';
  }
  return name;
}

// A font name inside an override block: nothing that ends the block, starts a
// tag or breaks the line.
QString overrideFontName(QString name) {
  name.remove(u'\\');
  name.remove(u'{');
  name.remove(u'}');
  name.remove(u',');
  name.remove(u'\r');
  name.remove(u'\n');
  return name;
}

// An enabled stroke is at least 1 wide even if the style says 0; a disabled one has no width at
// all.
int border(bool strokeEnabled, const Style& style) { return strokeEnabled ? std::max(1, style.strokeWidth) : 0; }

// The largest alpha of what is drawn of a line.
double visibleAlpha(bool fillEnabled, const FontColor& fill, bool strokeEnabled, const FontColor& stroke) {
  // Stays 0 when neither fill nor stroke is enabled, which render uses to skip a glow nobody would
  // see.
  double alpha = 0;
  if (fillEnabled) alpha = std::max(alpha, fill.alpha);
  if (strokeEnabled) alpha = std::max(alpha, stroke.alpha);
  return alpha;
}

// Everything but the size is a reference into the Style, so a LinePaint must not outlive the style
// it was made from.
struct LinePaint {
  const QString& font;
  QString size;  // the ASS size, drawing the style's size to the em
  const FontColor& fill;
  bool fillEnabled;
  const FontColor& stroke;
  bool strokeEnabled;
};

// At most two decimals, no trailing zeros.
QString decimal(double value) {
  // The two fixed decimals guarantee a point, so the chopping stops there: "12.50" becomes "12.5",
  // and "100.00" becomes "100" without losing its own zeros.
  QString text = QString::number(value, 'f', 2);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

// ASS renderers read a size as the font's line height, not its em.
QString assSize(const QString& font, int size, const TextMeasurer& measurer) {
  return decimal(measurer.assFontSize(font, size));
}

LinePaint zhPaint(const Style& s, const TextMeasurer& m) {
  return {s.zhFont, assSize(s.zhFont, s.zhSize, m), s.zhColor, s.zhFillEnabled, s.zhStrokeColor, s.zhStrokeEnabled};
}
LinePaint enPaint(const Style& s, const TextMeasurer& m) {
  return {s.enFont, assSize(s.enFont, s.enSize, m), s.enColor, s.enFillEnabled, s.enStrokeColor, s.enStrokeEnabled};
}

// The override block opening a line's main part: the same for every line of
// a language, so it is made once per file.
QString mainOverrides(const LinePaint& p, const Style& style) {
  // In these tags 1 is the fill, 3 the outline and 4 the shadow. Colour and alpha are separate
  // tags, and \4a&HFF& makes the shadow invisible.
  return QStringLiteral("{\\fn") + overrideFontName(p.font) + QStringLiteral("\\fs") + p.size +
         QStringLiteral("\\1c") + ASS::overrideColour(p.fill) + QStringLiteral("\\1a") +
         ASS::overrideAlpha(p.fillEnabled, p.fill.alpha) + QStringLiteral("\\3c") + ASS::overrideColour(p.stroke) +
         QStringLiteral("\\3a") + ASS::overrideAlpha(p.strokeEnabled, p.stroke.alpha) +
         QStringLiteral("\\4a&HFF&\\bord") + QString::number(border(p.strokeEnabled, style)) + u'}';
}

// Fill and outline both take the glow colour, and their alphas are scaled by the glow's: a fill of
// 0.5 under a glow of 0.4 gives 0.2, written as transparency CC. Clamping first keeps an alpha
// above 1 from strengthening the glow. The blur is at least 2, so that a small radius still
// softens the edge.
QString glowOverrides(const LinePaint& p, const Style& style) {
  const double glowAlpha = style.glowColor.alpha;
  const double fillAlpha = std::clamp(p.fill.alpha, 0.0, 1.0) * glowAlpha;
  const double strokeAlpha = std::clamp(p.stroke.alpha, 0.0, 1.0) * glowAlpha;
  return QStringLiteral("{\\fn") + overrideFontName(p.font) + QStringLiteral("\\fs") + p.size +
         QStringLiteral("\\1c") + ASS::overrideColour(style.glowColor) + QStringLiteral("\\1a") +
         ASS::overrideAlpha(p.fillEnabled, fillAlpha) + QStringLiteral("\\3c") + ASS::overrideColour(style.glowColor) +
         QStringLiteral("\\3a") + ASS::overrideAlpha(p.strokeEnabled, strokeAlpha) +
         QStringLiteral("\\4a&HFF&\\bord") + QString::number(border(p.strokeEnabled, style)) +
         QStringLiteral("\\blur") + QString::number(std::max(2, style.glowRadius)) + QStringLiteral("\\shad0}");
}

// Text is the last field of an event, so it may contain commas; the name may not, since a comma
// there would shift the fields after it. The three zeros leave the margins to the style.
QString dialogue(int layer, const QString& start, const QString& end, const QString& name, const QString& text) {
  return QStringLiteral("Dialogue: ") + QString::number(layer) + u',' + start + u',' + end + QStringLiteral(",Default,") +
         name + QStringLiteral(",0,0,0,,") + text + u'\n';
}

// One part of an event: the override block and the text it applies to.
struct Part {
  // Holds references only, so both strings must live until appendDialogue returns.
  const QString& overrides;
  const QString& text;
};

// One event, appended piece by piece: its position, then the parts in
// display order joined by "\N", each its override block and escaped text.
void appendDialogue(QString& out, int layer, const QString& start, const QString& end, QLatin1StringView name,
                    const QString& position, const Part& zh, const std::optional<Part>& second, bool secondFirst,
                    int fontSpacing) {
  out += QLatin1StringView("Dialogue: ");
  out += QString::number(layer);
  out += u',';
  out += start;
  out += u',';
  out += end;
  out += QLatin1StringView(",Default,");
  out += name;
  out += QLatin1StringView(",0,0,0,,");
  // The position tag stands before the first part and applies to the whole event, both languages
  // included.
  out += position;
  const auto part = [&](const Part& p) {
    out += p.overrides;
    out += ASS::escapedText(p.text, fontSpacing);
  };
  // Overrides stay in force past a "\N", so each part has to open with its own complete block;
  // otherwise the lower language would inherit font, size and colours from the upper one.
  if (!second) {
    part(zh);
  } else if (secondFirst) {
    part(*second);
    out += QLatin1StringView("\\N");
    part(zh);
  } else {
    part(zh);
    out += QLatin1StringView("\\N");
    part(*second);
  }
  out += u'\n';
}

}  // namespace

QString ASS::render(const std::vector<SubtitleItem>& items, const std::optional<QStringList>& secondLanguage,
                    bool secondLanguageFirst, int width, int height, const Style& style,
                    const TextMeasurer& measurer) {
  // Where the preview puts the block: its centre, limited to the frame.
  const int posY = SubtitleVerticalPosition::resolvedPosY(style, secondLanguage.has_value(), height);
  // 64-bit, so no stored placement can overflow.
  const qint64 marginV = std::max<qint64>(0, height / 2 + qint64{posY});

  // PlayRes equals the frame size, so positions are frame pixels, and WrapStyle 2 turns automatic
  // wrapping off, leaving the line breaks to the layout. The Default style carries the zh
  // settings, and the text events override font, size and colours. MarginV mirrors the placement:
  // height 1080 with posY −400 gives 540 − 400 = 140, but the \pos tag in every event takes
  // precedence over it.
  QString out = QStringLiteral(
                    "[Script Info]\nScriptType: v4.00+\nWrapStyle: 2\nScaledBorderAndShadow: yes\nPlayResX: ") +
                QString::number(width) + QStringLiteral("\nPlayResY: ") + QString::number(height) +
                QStringLiteral(
                    "\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
                    "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
                    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\nStyle: Default,") +
                styleLineFontName(style.zhFont) + u',' + assSize(style.zhFont, style.zhSize, measurer) + u',' +
                styleColour(style.zhFillEnabled, style.zhColor) + QStringLiteral(",&H000000FF,") +
                styleColour(style.zhStrokeEnabled, style.zhStrokeColor) +
                QStringLiteral(",&H80000000,0,0,0,0,100,100,") + QString::number(style.fontSpacing) +
                QStringLiteral(",0,1,") + QString::number(border(style.zhStrokeEnabled, style)) +
                QStringLiteral(",2,2,40,40,") + QString::number(marginV) +
                QStringLiteral(
                    ",1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
                    "Text\n");

  // What every line shares, made once.
  const LinePaint zhLine = zhPaint(style, measurer);
  const LinePaint enLine = enPaint(style, measurer);
  const QString zhMain = mainOverrides(zhLine, style);
  const QString enMain = mainOverrides(enLine, style);
  const QString zhGlow = glowOverrides(zhLine, style);
  const QString enGlow = glowOverrides(enLine, style);

  const bool glowColourVisible = style.glowColor.alpha > 0;
  const double zhVisible =
      visibleAlpha(style.zhFillEnabled, style.zhColor, style.zhStrokeEnabled, style.zhStrokeColor);
  const double enVisible =
      visibleAlpha(style.enFillEnabled, style.enColor, style.enStrokeEnabled, style.enStrokeColor);

  for (std::size_t i = 0; i < items.size(); ++i) {
    const SubtitleItem& item = items[i];
    std::optional<QString> second;
    // The second list may be shorter than items; the items beyond its end are rendered without a
    // second line.
    if (secondLanguage && i < static_cast<std::size_t>(secondLanguage->size()))
      second = withoutControlCharacters(secondLanguage->at(static_cast<qsizetype>(i)));
    // Control characters are removed before measuring, so the layout is computed on the characters
    // that escapedText will write.
    const SubtitleHorizontalLayout layout(withoutControlCharacters(item.text), second, style, width, measurer);
    // The block's centre, moved in so that the whole block stays in the frame.
    const double block = std::min<double>(
        height, textBlockHeight(layout.chinese, style.zhFont, style.zhSize, measurer) +
                    (layout.second ? textBlockHeight(*layout.second, style.enFont, style.enSize, measurer) : 0));
    // A positive posY moves the block up. Height 1080, posY −500 and a block of 100 give 540 + 500
    // − 50 = 990, limited to 980, so the centre lies at 1030 and the last line stays visible.
    // block was limited to the height above, so a block taller than the frame starts at 0.
    const double top = std::clamp(height / 2.0 - posY - block / 2, 0.0, std::max(0.0, height - block));
    const double centreY = top + block / 2;
    QString position = QStringLiteral("{\\an5\\pos(");
    // posX is an offset from the middle of the frame; the 64-bit sum cannot overflow.
    position += QString::number(width / 2 + qint64{layout.posX});
    position += u',';
    position += QString::number(std::lround(centreY));
    position += QLatin1StringView(")}");
    const QString start = timestamp(item.start);
    const QString end = timestamp(item.end);

    // Counts up with each event written for the item: box 0, glow 1, text 2 when all are on, and
    // text 0 when it stands alone. Higher layers are drawn on top.
    int layer = 0;
    if (style.backgroundEnabled) {
      // Gets the unrounded centre, while the text position uses whole pixels.
      out += backgroundEvent(start, end, layout, style, width, centreY, measurer);
      layer = 1;
    }
    // The second language counts only if this item has such a line; otherwise its visible colours
    // would produce a glow event for an invisible zh line.
    const bool glowVisible = glowColourVisible && (zhVisible > 0 || (layout.second && enVisible > 0));
    if (style.glowEnabled && glowVisible) {
      appendDialogue(out, layer, start, end, QLatin1StringView("Glow"), position, Part{zhGlow, layout.chinese},
                     layout.second ? std::optional(Part{enGlow, *layout.second}) : std::nullopt, secondLanguageFirst,
                     style.fontSpacing);
      ++layer;
    }
    appendDialogue(out, layer, start, end, QLatin1StringView(), position, Part{zhMain, layout.chinese},
                   layout.second ? std::optional(Part{enMain, *layout.second}) : std::nullopt, secondLanguageFirst,
                   style.fontSpacing);
  }
  return out;
}

QString ASS::escapedText(const QString& text, int fontSpacing) {
  QString unified = withoutControlCharacters(text);
  // Pairs must be replaced first; otherwise the \r of each CR LF would become a second line break.
  unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  unified.replace(u'\r', u'\n');
  // U+2060 is the word joiner, which has no width. Placed after a backslash it keeps the next
  // character from completing a tag such as \N or \h.
  const QString joiner(QChar(0x2060));
  // With letter spacing the joiner would receive spacing of its own. Both characters therefore get
  // half of it, 1.5 each for a spacing of 3, and the full value is restored right after them.
  const QString backslash =
      fontSpacing == 0 ? QStringLiteral("\\") + joiner
                       : QStringLiteral("{\\fsp") + QString::number(fontSpacing * 0.5, 'f', 1) + QStringLiteral("}\\") +
                             joiner + QStringLiteral("{\\fsp") + QString::number(fontSpacing) + u'}';
  QString out;
  out.reserve(unified.size() + 8);
  for (const QChar c : unified) {
    switch (c.unicode()) {
      case u'\\': out += backslash; break;
      // A bare brace would open an override block and hide the text after it.
      case u'{': out += QStringLiteral("\\{"); break;
      case u'}': out += QStringLiteral("\\}"); break;
      // A raw line feed would end the event's line in the file, so it becomes the ASS hard break.
      case u'\n': out += QStringLiteral("\\N"); break;
      default: out += c;
    }
  }
  return out;
}

// One number in the order alpha, blue, green, red, without a closing ampersand. Opaque red 1,
// green 0.5, blue 0 gives &H000080FF.
QString ASS::styleColour(bool enabled, const FontColor& colour) {
  return QStringLiteral("&H") + hex2(transparency(enabled, colour.alpha)) + hex2(channel(colour.blue)) +
         hex2(channel(colour.green)) + hex2(channel(colour.red));
}

// Blue comes first here too, but the alpha is left out because override blocks set it through a
// tag of its own.
QString ASS::overrideColour(const FontColor& colour) {
  return QStringLiteral("&H") + hex2(channel(colour.blue)) + hex2(channel(colour.green)) + hex2(channel(colour.red)) +
         u'&';
}

QString ASS::overrideAlpha(bool enabled, double alpha) {
  return QStringLiteral("&H") + hex2(transparency(enabled, alpha)) + u'&';
}

QString ASS::timestamp(double seconds) {
  // Rounds to hundredths once, before splitting. 59.999 becomes 6000 and prints as 0:01:00.00;
  // rounding only the seconds field could print 60. A time without a result counts as 0.
  const std::int64_t cs = roundedTimeUnits(seconds, 100, TimeRoundingRule::toNearestOrAwayFromZero).value_or(0);
  if (cs >= 0) {
    // Minutes, seconds and hundredths are then two digits each.
    const auto two = [](QChar* at, std::int64_t v) {
      at[0] = QChar(static_cast<char16_t>(u'0' + v / 10));
      at[1] = QChar(static_cast<char16_t>(u'0' + v % 10));
    };
    // Hours are not padded. 3725.5 seconds are 372550 hundredths and give 1:02:05.50.
    QString out = QString::number(cs / 360000);
    const qsizetype at = out.size();
    // Room for ":MM:SS.hh", nine characters. All nine are written below, and the pointer is taken
    // only after the resize, which may move the buffer.
    out.resize(at + 9);
    QChar* p = out.data() + at;
    p[0] = u':';
    two(p + 1, (cs / 6000) % 60);
    p[3] = u':';
    two(p + 4, (cs / 100) % 60);
    p[6] = u'.';
    two(p + 7, cs % 100);
    return out;
  }
  const std::int64_t hours = cs / 360000;
  const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  return QString::number(hours) + u':' + two(cs / 6000 - hours * 60) + u':' + two(cs / 100 - (cs / 6000) * 60) + u'.' +
         two(cs % 100);
}

double ASS::textBlockHeight(const QString& text, const QString& fontName, int size, const TextMeasurer& measurer) {
  const int px = std::max(8, size);
  // At least 1.24 times the size, so a font reporting a tight line height still gets room. Two
  // lines at size 50 with a reported 58 use 62 each, 124 in total.
  const double lineHeight = std::max(measurer.lineMetrics(fontName, px).lineHeight(), 1.24 * px);
  // An empty text still counts as one line.
  return static_cast<double>(text.count(u'\n') + 1) * lineHeight;
}

QString ASS::backgroundEvent(const QString& start, const QString& end, const SubtitleHorizontalLayout& layout,
                             const Style& style, int width, double centreY, const TextMeasurer& measurer) {
  const int pad = std::max(5, style.strokeWidth);
  const double zh = textBlockHeight(layout.chinese, style.zhFont, style.zhSize, measurer);
  const double en = layout.second ? textBlockHeight(*layout.second, style.enFont, style.enSize, measurer) : 0;
  // The padding is added to the height only, once above and once below; the width is the layout's
  // blockWidth as it stands.
  const double boxHeight = zh + en + 2.0 * pad;
  const double boxWidth = layout.blockWidth;
  // Left edge of the box: width 1920, posX 0 and a box of 800 give 960 − 400 = 560.
  const double x = layout.posX + width * 0.5 - boxWidth * 0.5;
  const double y = centreY - boxHeight / 2;
  // \an7 makes the position the top left corner, which is where the drawing starts at 0 0. \p1
  // switches to drawing mode, in which the numbers after "m" and "l" are outline points, and \p0
  // ends it. Border, outline and shadow are switched off so that the rectangle keeps its exact
  // size.
  const QString box = QStringLiteral("{\\an7\\pos(") + fixed2(x) + u',' + fixed2(y) +
                      QStringLiteral(")\\bord0\\shad0\\1c") + overrideColour(style.backgroundColor) +
                      QStringLiteral("\\1a&H") + hex2(channel(1 - style.backgroundColor.alpha)) +
                      QStringLiteral("&\\3a&HFF&\\4a&HFF&\\p1}m 0 0 l ") + fixed2(boxWidth) + QStringLiteral(" 0 l ") +
                      fixed2(boxWidth) + u' ' + fixed2(boxHeight) + QStringLiteral(" l 0 ") + fixed2(boxHeight) +
                      QStringLiteral("{\\p0}");
  // Layer 0 matches render, which starts the text events at 1 once a background has been written.
  return dialogue(0, start, end, QStringLiteral("Background"), box);
}

}  // namespace vorlane
