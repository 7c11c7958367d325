/*
 * Builds the value types behind a subtitle export: colour text, frame rates, mode names, and the
 * JSON form of colours and styles. A frame rate keeps the length of one frame as an integer
 * fraction, with fps and a label beside it, so times can be written as exact multiples. The
 * style's JSON nests the colour's, and its writer and reader must use the same keys.
 */
#include "core/fcpxml_style.h"

#include "core/json_coding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vorlane {

using nlohmann::json;
namespace jc = json_coding;

namespace {

// "%.Nf" text with trailing zeros and then a trailing point removed.
QString trimmedDecimal(double value, int decimals) {
  // decimals must be at least 1: with 0 there is no point to stop the trimming, and "10" would
  // become "1". With 4, 0.92 goes from "0.9200" to "0.92", and 1.5 from "1.5000" to "1.5".
  QString s = QString::asprintf("%.*f", decimals, value);
  qsizetype end = s.size();
  while (end > 0 && s.at(end - 1) == u'0') --end;
  if (end > 0 && s.at(end - 1) == u'.') --end;
  s.truncate(end);
  return s;
}

QString colorComponentText(double value) {
  // NaN has no place in 0...1; writing "nan" would corrupt the document.
  const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
  // Negative zero passes the clamp unchanged but compares equal to 0.0, so it is written without a
  // sign.
  if (v == 0.0) return QStringLiteral("0");
  if (v == 1.0) return QStringLiteral("1");
  // Rounds to four places: 0.12346 gives "0.1235", and 0.00001 is trimmed from "0.0000" down to
  // "0".
  return trimmedDecimal(v, 4);
}

}  // namespace

QString FCPXMLGenerator::FontColor::fcpxmlString() const {
  return colorComponentText(red) + u' ' + colorComponentText(green) + u' ' + colorComponentText(blue) + u' ' +
         colorComponentText(alpha);
}

FCPXMLGenerator::FrameRate FCPXMLGenerator::FrameRate::ntsc23_976() {
  // The label is fixed here because exact() would form "23976" from 23.976 by its own rule.
  return {1001, 24000, 24000.0 / 1001.0, QStringLiteral("2398")};
}
FCPXMLGenerator::FrameRate FCPXMLGenerator::FrameRate::ntsc29_97() {
  return {1001, 30000, 30000.0 / 1001.0, QStringLiteral("2997")};
}
FCPXMLGenerator::FrameRate FCPXMLGenerator::FrameRate::ntsc59_94() {
  return {1001, 60000, 60000.0 / 1001.0, QStringLiteral("5994")};
}

FCPXMLGenerator::FrameRate FCPXMLGenerator::FrameRate::integer(std::int64_t n) {
  // A zero or negative rate would give a zero or negative frame duration.
  if (n <= 0 || n > std::numeric_limits<std::int64_t>::max() / 100)
    throw Error("FCPXMLGenerator.FrameRate", "invalidRate", QStringLiteral("帧率无效：%1").arg(n));
  // The guard keeps n * 100 within 64 bits. For 25 this gives 100/2500, equal to a default
  // FrameRate.
  return {100, n * 100, static_cast<double>(n), QString::number(n)};
}

FCPXMLGenerator::FrameRate FCPXMLGenerator::FrameRate::exact(double fps) {
  // A non-finite rate cannot be turned into a fraction; the smallest rate stands in.
  double v = std::isfinite(fps) ? std::max(0.001, fps) : 0.001;
  // Checked before the fraction is built, so 23.98 becomes 1001/24000 instead of 50/1199. The
  // presets lie far enough apart that at most one can match.
  for (const FrameRate& preset : {ntsc23_976(), ntsc29_97(), ntsc59_94()}) {
    if (std::abs(preset.fps - v) < 0.01) return preset;
  }
  // Rates beyond a billion frames per second have no meaning; keep the fraction in range.
  v = std::min(v, 1e9);
  // Counts frames per million seconds. With v between 0.001 and 1e9, b stays between 1,000 and
  // 1e15, well inside 64 bits. For 12.5, b is 12,500,000 and g is 500,000, giving 2/25. For 25,
  // the result is 1/25, the same duration as integer(25) but unequal under operator==, which
  // compares the stored 100/2500.
  const std::int64_t b = std::max<std::int64_t>(1, std::llround(v * 1'000'000.0));
  std::int64_t g = std::gcd(b, std::int64_t{1'000'000});
  if (g < 2) g = 1;
  QString label = trimmedDecimal(v, 3);
  // 12.5 gives "12.5" and then "125"; the lowest rate, 0.001, gives "0001".
  label.remove(u'.');
  return {1'000'000 / g, b / g, v, label};
}

QString toString(FCPXMLGenerator::Mode mode) {
  switch (mode) {
    case FCPXMLGenerator::Mode::bilingual: return QStringLiteral("bilingual");
    case FCPXMLGenerator::Mode::zh: return QStringLiteral("zh");
  }
  return {};
}

std::optional<FCPXMLGenerator::Mode> modeFromString(const QString& raw) {
  if (raw == u"bilingual") return FCPXMLGenerator::Mode::bilingual;
  if (raw == u"zh") return FCPXMLGenerator::Mode::zh;
  return std::nullopt;
}

void to_json(json& j, const FCPXMLGenerator::FontColor& c) {
  j = json::object();
  j["red"] = jc::finite(c.red, "red");
  j["green"] = jc::finite(c.green, "green");
  j["blue"] = jc::finite(c.blue, "blue");
  j["alpha"] = jc::finite(c.alpha, "alpha");
}

// Assigns in place, so if reading a later key throws, c is left with some new and some old
// components.
void from_json(const json& j, FCPXMLGenerator::FontColor& c) {
  jc::requireObject(j);
  c.red = jc::requireNumber(j, "red");
  c.green = jc::requireNumber(j, "green");
  c.blue = jc::requireNumber(j, "blue");
  c.alpha = jc::requireNumber(j, "alpha");
}

void to_json(json& j, const FCPXMLGenerator::Style& s) {
  j = json::object();
  j["zhFont"] = jc::toJSON(s.zhFont);
  j["enFont"] = jc::toJSON(s.enFont);
  j["zhColor"] = jc::recordJSON(s.zhColor, "zhColor");
  j["enColor"] = jc::recordJSON(s.enColor, "enColor");
  j["zhFillEnabled"] = s.zhFillEnabled;
  j["enFillEnabled"] = s.enFillEnabled;
  j["zhStrokeEnabled"] = s.zhStrokeEnabled;
  j["enStrokeEnabled"] = s.enStrokeEnabled;
  j["zhStrokeColor"] = jc::recordJSON(s.zhStrokeColor, "zhStrokeColor");
  j["enStrokeColor"] = jc::recordJSON(s.enStrokeColor, "enStrokeColor");
  j["strokeWidth"] = s.strokeWidth;
  j["backgroundEnabled"] = s.backgroundEnabled;
  j["backgroundColor"] = jc::recordJSON(s.backgroundColor, "backgroundColor");
  j["glowEnabled"] = s.glowEnabled;
  j["glowColor"] = jc::recordJSON(s.glowColor, "glowColor");
  j["glowRadius"] = s.glowRadius;
  j["zhSize"] = s.zhSize;
  j["enSize"] = s.enSize;
  j["fontSpacing"] = s.fontSpacing;
  j["secondLanguageOnTop"] = s.secondLanguageOnTop;
  // An unset position or width writes no key instead of a null, so it reads back as unset.
  if (s.posX) j["posX"] = *s.posX;
  if (s.posY) j["posY"] = *s.posY;
  if (s.maxW) j["maxW"] = *s.maxW;
}

void from_json(const json& j, FCPXMLGenerator::Style& s) {
  jc::requireObject(j);
  // Start from the defaults: a key missing from an older stored style keeps
  // its default instead of making the whole style (and the project) unreadable.
  FCPXMLGenerator::Style out;
  // Each helper touches its field only when the reader returns a value. A key spelt differently
  // from the one in to_json would therefore go unnoticed and leave the default in place.
  auto text = [&](const char* key, QString& field) {
    if (auto v = jc::optionalString(j, key)) field = *v;
  };
  auto flag = [&](const char* key, bool& field) {
    if (auto v = jc::optionalBool(j, key)) field = *v;
  };
  auto whole = [&](const char* key, int& field) {
    if (auto v = jc::optionalInt(j, key)) field = *v;
  };
  auto color = [&](const char* key, FCPXMLGenerator::FontColor& field) {
    if (auto v = jc::optionalRecord<FCPXMLGenerator::FontColor>(j, key)) field = *v;
  };
  text("zhFont", out.zhFont);
  text("enFont", out.enFont);
  color("zhColor", out.zhColor);
  color("enColor", out.enColor);
  flag("zhFillEnabled", out.zhFillEnabled);
  flag("enFillEnabled", out.enFillEnabled);
  flag("zhStrokeEnabled", out.zhStrokeEnabled);
  flag("enStrokeEnabled", out.enStrokeEnabled);
  color("zhStrokeColor", out.zhStrokeColor);
  color("enStrokeColor", out.enStrokeColor);
  whole("strokeWidth", out.strokeWidth);
  flag("backgroundEnabled", out.backgroundEnabled);
  color("backgroundColor", out.backgroundColor);
  flag("glowEnabled", out.glowEnabled);
  color("glowColor", out.glowColor);
  whole("glowRadius", out.glowRadius);
  whole("zhSize", out.zhSize);
  whole("enSize", out.enSize);
  whole("fontSpacing", out.fontSpacing);
  flag("secondLanguageOnTop", out.secondLanguageOnTop);
  // Assigned directly, since the default of these three is unset, which is also what a missing key
  // yields.
  out.posX = jc::optionalInt(j, "posX");
  out.posY = jc::optionalInt(j, "posY");
  out.maxW = jc::optionalInt(j, "maxW");
  // Replacing s last means that an exception from any key above leaves the caller's style
  // unchanged.
  s = std::move(out);
}

}  // namespace vorlane
