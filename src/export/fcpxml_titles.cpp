// FCPXML title elements: position, style runs and text-style definitions.

#include "export/fcpxml_title.h"

#include "export/rounded_time_units.h"
#include "export/saturating_int.h"
#include "export/subtitle_horizontal_layout.h"
#include "platform/text/font_catalogue.h"
#include "platform/transform/characters.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

using Style = FCPXMLGenerator::Style;
using FontColor = FCPXMLGenerator::FontColor;
using G = FCPXMLGenerator;

// Fully transparent. It stands in for a fill, outline or shadow that is switched off, because
// definitionLine writes each colour attribute regardless.
const QString kNoColour = QStringLiteral("0 0 0 0");

int clampedInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Results outside int are clamped, and a value that has no 64-bit rounding becomes 0.
int roundedAway(double v) {
  return clampedInt(roundedToInt64(v, TimeRoundingRule::toNearestOrAwayFromZero).value_or(0));
}

struct TitleShadow {
  QString zh;
  QString en;
  int blur = 2;
};

// A glow replaces the shadow for both languages, even where neither fill nor outline is drawn,
// with a radius of at least 2. Without a glow, each language gets a shadow only if it draws a fill
// or an outline.
TitleShadow shadowOf(const Style& s) {
  if (s.glowEnabled) {
    const QString glow = s.glowColor.fcpxmlString();
    return {glow, glow, std::max(s.glowRadius, 2)};
  }
  const QString shadow = QStringLiteral("0 0 0 0.9");
  return {s.zhFillEnabled || s.zhStrokeEnabled ? shadow : kNoColour,
          s.enFillEnabled || s.enStrokeEnabled ? shadow : kNoColour, 2};
}

// The values of one text-style-def. The id must equal the ref that textStyleRun writes, and the
// colours go into the XML unescaped, so they must already be fit for an attribute.
struct Definition {
  QString id;
  QString font;
  int size = 0;
  QString fill;
  QString stroke;
  int strokeWidth = 0;
  QString shadow;
  int blur = 2;
};

// max(base, 1) when the outline is on, negative when the fill is drawn too
// (the outline then goes around the fill instead of replacing it).
int strokeWidthOf(bool on, int base, bool fillEnabled) {
  if (!on) return 0;
  // A base of 3 gives -3 with a fill and 3 without; a base of 0 still draws an outline of width 1.
  const int width = std::max(base, 1);
  return fillEnabled ? -width : width;
}

// fontAttributes of a font name. Every title names the same few fonts, and
// the installed fonts are indexed once per process, so each thread keeps the
// answers (forgotten all at once should there ever be many names).
const QString& rememberedFontAttributes(const QString& font) {
  thread_local QHash<QString, QString> known;
  if (const auto it = known.constFind(font); it != known.cend()) return *it;
  if (known.size() >= 64) known.clear();
  return *known.insert(font, G::fontAttributes(font));
}

// Appended piece by piece into one string rather than joined pairwise.
QString definitionLine(const Definition& d, int kerning) {
  QString out;
  out.reserve(400);
  out += QLatin1StringView("                <text-style-def id=\"");
  out += G::attributeEscaped(d.id);
  out += QLatin1StringView("\"><text-style ");
  out += rememberedFontAttributes(d.font);
  out += QLatin1StringView(" fontSize=\"");
  out += QString::number(d.size);
  out += QLatin1StringView("\" kerning=\"");
  out += QString::number(kerning);
  out += QLatin1StringView("\" fontColor=\"");
  out += d.fill;
  out += QLatin1StringView("\" bold=\"0\" strokeColor=\"");
  out += d.stroke;
  out += QLatin1StringView("\" strokeWidth=\"");
  out += QString::number(d.strokeWidth);
  out += QLatin1StringView("\" shadowColor=\"");
  out += d.shadow;
  out += QLatin1StringView("\" shadowOffset=\"0 0\" shadowBlurRadius=\"");
  out += QString::number(d.blur);
  out += QLatin1StringView("\" alignment=\"center\" /></text-style-def>\n");
  return out;
}

}  // namespace

// Lengths shrink in portrait frames alone. At 1080 x 1920 the divisor is 1920 / 1080, so 60
// becomes 33.75 and rounds to 34; landscape and square frames divide by 1, as do portrait frames
// up to 1080 high.
int FCPXMLGenerator::scaledLength(double value, int width, int height) {
  const double d = width < height ? std::max(height / 1080.0, 1.0) : 1.0;
  return roundedAway(value / d);
}

int FCPXMLGenerator::scaledFontSize(double value, int width, int height) {
  // Keeps a small size from rounding down to 0.
  return std::max(1, scaledLength(value, width, height));
}

QString FCPXMLGenerator::fontAttributes(const QString& fontName) {
  if (const auto face = FontCatalogue::shared().installedFace(fontName)) {
    // The face found counts only if its PostScript or family name is exactly the one asked for.
    // Otherwise the requested name is written as it stands, without a fontFace.
    if (face->postScriptName == fontName || face->family == fontName) {
      QString out = QStringLiteral("font=\"") + attributeEscaped(face->family) + u'"';
      if (!face->style.isEmpty()) out += QStringLiteral(" fontFace=\"") + attributeEscaped(face->style) + u'"';
      return out;
    }
  }
  return QStringLiteral("font=\"") + attributeEscaped(fontName) + u'"';
}

// The ref is "ts", the title index and the suffix, for example "ts4a1". renderFCPXMLTitle builds
// the definition ids from the same parts, so the two must change together.
QString FCPXMLGenerator::textStyleRun(const QString& suffix, const QString& text, int index) {
  return QStringLiteral("<text-style ref=\"ts") + QString::number(index) + suffix + QStringLiteral("\">") +
         textEscaped(text) + QStringLiteral("</text-style>");
}

// Spans count characters of the stored text, while the display text may have been rewrapped. Each
// stored character is first given its span, then the display is walked through displayMapping and
// cut into a run wherever the span changes.
QString FCPXMLGenerator::styledRuns(const QString& suffix, const std::vector<CharStyleSpan>& spans, int index,
                                    const QString& display, const QString& stored,
                                    std::vector<std::pair<QString, CharStyleSpan>>& spanList) {
  if (spans.empty()) return textStyleRun(QStringLiteral("a"), display + suffix, index);
  constexpr int unstyled = -1;
  const int n = characterCount(stored);
  std::vector<int> styleMap(static_cast<std::size_t>(std::max(n, 0)), unstyled);
  for (std::size_t k = 0; k < spans.size(); ++k) {
    const int from = std::max(spans[k].offset, 0);
    const int to = std::min<std::int64_t>(std::int64_t{spans[k].offset} + spans[k].length, n);
    // Later spans overwrite earlier ones. For "ABCD" with spans covering AB and then BC, the map
    // is 0, 1, 1, unstyled, which gives the runs a0 "A", a1 "BC" and a "D".
    for (int p = from; p < to; ++p) styleMap[static_cast<std::size_t>(p)] = static_cast<int>(k);
  }
  // Every span is listed, even one that ends up with no run, so its number here matches the key in
  // styleMap.
  if (spanList.empty()) {
    for (std::size_t k = 0; k < spans.size(); ++k)
      spanList.emplace_back(QStringLiteral("a") + QString::number(k), spans[k]);
  }
  const auto runSuffix = [](int key) {
    return key == unstyled ? QStringLiteral("a") : QStringLiteral("a") + QString::number(key);
  };
  const std::vector<std::optional<int>> mapping = CharStyleSpan::displayMapping(stored, display);
  const QStringList characters = graphemeClusters(display);
  QString out;
  QString run;
  int runKey = unstyled;
  for (std::size_t i = 0; i < mapping.size() && i < static_cast<std::size_t>(characters.size()); ++i) {
    // A display character with no stored position, such as an inserted line break, keeps the
    // current key and so does not split a run.
    int key = runKey;
    if (const auto position = mapping[i]; position && *position >= 0 && *position < n)
      key = styleMap[static_cast<std::size_t>(*position)];
    if (key != runKey && !run.isEmpty()) {
      out += textStyleRun(runSuffix(runKey), run, index);
      run.clear();
    }
    runKey = key;
    run += characters[static_cast<qsizetype>(i)];
  }
  // The suffix joins the last run, so the line feed between the languages takes that run's style.
  run += suffix;
  if (!run.isEmpty()) out += textStyleRun(runSuffix(runKey), run, index);
  return out;
}

FCPXMLTitle renderFCPXMLTitle(const FCPXMLGenerator& g, const FCPXMLGenerator::Cue& cue, int index, int lane,
                              const TextMeasurer& measurer) {
  // A cue's own style replaces the generator's style as a whole; the two are not merged.
  const Style& s = cue.style ? *cue.style : g.style;
  const auto scaled = [&](double v) { return G::scaledLength(v, g.width, g.height); };
  const auto scaledSize = [&](double v) { return G::scaledFontSize(v, g.width, g.height); };

  const QString name = G::attributeEscaped(leadingCharacters(cue.zh, 30));
  const int posY = s.posY ? *s.posY : g.effectivePosY();
  const std::optional<QString> second = cue.en.isEmpty() ? std::nullopt : std::optional(cue.en);
  const SubtitleHorizontalLayout layout(cue.zh, second, s, g.width, measurer);

  FCPXMLTitle title;
  title.wrappedZH = layout.chinese.contains(u'\n');
  title.wrappedEN = layout.second && layout.second->contains(u'\n');

  const std::vector<CharStyleSpan> spans = CharStyleSpan::clamped(cue.chars, characterCount(cue.zh));
  std::vector<std::pair<QString, CharStyleSpan>> spanList;
  QString content;
  // The upper language carries the line feed that separates the two, and the second language
  // always uses the "b" run.
  if (!layout.second) {
    content = G::styledRuns(QString(), spans, index, layout.chinese, cue.zh, spanList);
  } else if (s.secondLanguageOnTop) {
    content = G::textStyleRun(QStringLiteral("b"), *layout.second + u'\n', index) +
              G::styledRuns(QString(), spans, index, layout.chinese, cue.zh, spanList);
  } else {
    content = G::styledRuns(QStringLiteral("\n"), spans, index, layout.chinese, cue.zh, spanList) +
              G::textStyleRun(QStringLiteral("b"), *layout.second, index);
  }

  const TitleShadow shadow = shadowOf(s);
  const int kerning = scaled(s.fontSpacing);
  const QString ts = QStringLiteral("ts") + QString::number(index);

  const bool zhStroke = s.zhStrokeEnabled;
  Definition zh{ts + u'a',
                s.zhFont,
                scaledSize(s.zhSize),
                s.zhFillEnabled ? s.zhColor.fcpxmlString() : kNoColour,
                zhStroke ? s.zhStrokeColor.fcpxmlString() : kNoColour,
                strokeWidthOf(zhStroke, s.strokeWidth, s.zhFillEnabled),
                shadow.zh,
                shadow.blur};

  // The duration uses a saturating subtraction and is held at 0 or more, so a cue ending before it
  // starts cannot produce a negative time.
  QString element = QStringLiteral("              <title ref=\"r2\" lane=\"") + QString::number(lane) +
                    QStringLiteral("\" offset=\"__VORL_TITLE_OFFSET__\" name=\"") + name +
                    QStringLiteral("\" start=\"0s\" duration=\"") +
                    g.fcpxmlRationalTime(std::max<std::int64_t>(0, saturating::sub(cue.ef, cue.sf))) + QStringLiteral("\">\n") +
                    QStringLiteral("                <param name=\"Position\" key=\"9999/999166631/999166633/1/100/101\" "
                                   "value=\"") +
                    QString::number(scaled(layout.posX)) + u' ' + QString::number(scaled(posY)) +
                    QStringLiteral("\"/>\n                <text>") + content + QStringLiteral("</text>\n") +
                    definitionLine(zh, kerning);

  // One definition per entry that styledRuns put into spanList, with anything a span leaves unset
  // taken from the main text. The plain "a" definition above is written in any case, for
  // characters outside the spans.
  for (const auto& [id, span] : spanList) {
    // A span with its own outline colour is outlined even if the style has outlines off, and then
    // at a base width of at least 3.
    const bool spanStroke = zhStroke || span.strokeColor.has_value();
    const double scale = span.sizeScale.value_or(1.0);
    Definition d{ts + id,
                 span.fontName.value_or(s.zhFont),
                 scaledSize(roundedAway(s.zhSize * scale)),
                 s.zhFillEnabled ? span.color.value_or(s.zhColor).fcpxmlString() : kNoColour,
                 span.strokeColor ? span.strokeColor->fcpxmlString()
                                  : (zhStroke ? s.zhStrokeColor.fcpxmlString() : kNoColour),
                 strokeWidthOf(spanStroke, span.strokeColor ? std::max(s.strokeWidth, 3) : s.strokeWidth,
                               s.zhFillEnabled),
                 span.glowColor ? span.glowColor->fcpxmlString() : shadow.zh,
                 span.glowColor ? std::max(s.glowRadius, 8) : shadow.blur};
    element += definitionLine(d, kerning);
  }

  // Tied to the same condition as the "b" run above, so that run has its definition.
  if (layout.second) {
    const bool enStroke = s.enStrokeEnabled;
    Definition en{ts + u'b',
                  s.enFont,
                  scaledSize(s.enSize),
                  s.enFillEnabled ? s.enColor.fcpxmlString() : kNoColour,
                  enStroke ? s.enStrokeColor.fcpxmlString() : kNoColour,
                  strokeWidthOf(enStroke, s.strokeWidth, s.enFillEnabled),
                  shadow.en,
                  shadow.blur};
    element += definitionLine(en, kerning);
  }
  element += QStringLiteral("              </title>");
  title.element = std::move(element);
  return title;
}

}  // namespace vorlane
