/*
 * Holds a fixed table of looks and serves it as SubtitleStylePreset values, which the functions
 * below write into a style, recognise in a style, or turn into a sample line. The list is built on
 * the first call of all() and not changed afterwards, so the pointers from find() and
 * presetOfStyle() stay valid while the program runs. The Chinese font travels apart from the
 * preset: templateChineseFont() picks it, and templateStyle() and templateCardPreview() take it as
 * an argument. presetOfStyle() runs templateStyle() again and compares, so a field added there
 * takes part in the matching too.
 */
#include "ui/preview/subtitle_style_preset.h"

#include <QHash>

#include <algorithm>

namespace vorlane {
namespace {

using FontColor = FCPXMLGenerator::FontColor;

const FontColor kBlack{0, 0, 0, 1};
const FontColor kWhite{1, 1, 1, 1};
// Box colour of the rows whose box is off. templateStyle() still copies it and presetOfStyle()
// still compares it, so changing it stops styles made with the old value from matching. The same
// holds for kCyanGlow in the rows without glow.
const FontColor kBox{0, 0, 0, 0.56};
const FontColor kCyanGlow{0.12, 0.86, 0.96, 0.92};

// The rows fill this struct by position, so a field added or moved here means editing every row as
// well as the copy in all().
struct Row {
  const char* id;
  const char* name;
  const char* previewText;
  // Not part of SubtitleStylePreset; it is looked up by id through preferredFonts().
  const char* preferredFont;
  const char* zhFont;
  const char* enFont;
  FontColor zhColor, enColor;
  bool stroke;
  FontColor strokeColor;
  int strokeWidth, zhSize, enSize, spacing;
  bool background;
  FontColor backgroundColor;
  bool glow;
  FontColor glowColor;
  int glowRadius;
};

// id, name, sample, preferred / own Chinese font, second-language font,
// colours; outline; sizes; spacing; background box; glow.
const Row kRows[] = {
    {"clean", "清晰白字", "清晰白字", "PingFangSC-Medium", "PingFangSC-Medium", "AvenirNext-Medium", kWhite, kWhite,
     true, kBlack, 2, 55, 40, 0, false, kBox, false, kCyanGlow, 8},
    {"yellow", "醒目黄字", "重点一眼看懂", "Kaiti SC", "PingFangSC-Semibold", "AvenirNext-DemiBold",
     {1, 0.82, 0.08, 1}, {1, 0.82, 0.08, 1}, true, kBlack, 3, 58, 41, 1, false, kBox, false, kCyanGlow, 8},
    {"news", "新闻简洁", "信息准确清楚", "Hiragino Sans GB W3", "PingFangSC-Medium", "HelveticaNeue-Medium", kWhite,
     kWhite, true, kBlack, 2, 52, 37, 1, false, kBox, false, kCyanGlow, 8},
    {"editorial", "专业简洁", "观点值得被看见", "Songti SC", "PingFangSC-Medium", "AvenirNext-Medium", kWhite, kWhite,
     true, kBlack, 2, 56, 39, 1, false, kBox, false, kCyanGlow, 8},
    {"mint", "品牌薄荷", "品牌薄荷", "PingFangSC-Medium", "PingFangSC-Medium", "AvenirNext-DemiBold",
     {0.38, 0.92, 0.76, 1}, {0.38, 0.92, 0.76, 1}, true, kBlack, 3, 57, 40, 1, false, kBox, false, kCyanGlow, 8},
    {"soft", "柔和米白", "柔和米白", "Kaiti SC", "PingFangSC-Medium", "AvenirNext-Medium", {1, 0.94, 0.82, 1},
     {1, 0.94, 0.82, 1}, true, {0.12, 0.1, 0.08, 1}, 2, 54, 39, 0, false, kBox, false, kCyanGlow, 8},
    {"raw", "原味白字", "原味白字", "Hiragino Sans GB W6", "PingFangSC-Medium", "HelveticaNeue-Medium", kWhite, kWhite,
     false, kBlack, 1, 53, 38, 0, false, kBox, false, kCyanGlow, 8},
    {"short-bold", "短视频醒目", "重点马上看懂", "PingFangSC-Semibold", "PingFangSC-Semibold", "HelveticaNeue-Bold",
     kWhite, kWhite, true, kBlack, 3, 64, 44, 1, false, kBox, false, kCyanGlow, 8},
    {"clean-black", "清爽黑字", "信息清楚不抢画面", "Songti SC", "PingFangSC-Medium", "AvenirNext-Medium", kBlack,
     kBlack, true, kWhite, 3, 54, 39, 1, false, kBox, false, kCyanGlow, 8},
    {"documentary", "纪实标题", "真实故事正在发生", "STHeitiSC-Medium", "PingFangSC-Semibold", "AvenirNext-DemiBold",
     kWhite, kWhite, true, kBlack, 2, 58, 40, 1, false, kBox, false, kCyanGlow, 8},
    {"vlog-clean", "Vlog 白底", "记录今天的生活", "Hiragino Sans GB W3", "PingFangSC-Semibold", "AvenirNext-DemiBold",
     kBlack, kBlack, false, kWhite, 1, 54, 38, 1, true, {1, 1, 1, 0.9}, false, kCyanGlow, 8},
    {"knowledge", "知识讲解", "三分钟讲清原理", "STHeitiSC-Medium", "PingFangSC-Semibold", "HelveticaNeue-Bold", kWhite,
     kWhite, false, kBlack, 1, 56, 39, 1, true, {0.04, 0.1, 0.08, 0.82}, false, kCyanGlow, 8},
    {"social-note", "生活笔记", "周末松弛感清单", "Kaiti SC", "PingFangSC-Medium", "AvenirNext-Medium", kWhite, kWhite,
     false, kWhite, 1, 55, 38, 1, true, {0.92, 0.38, 0.62, 0.9}, false, kCyanGlow, 8},
    {"tech-mint", "科技蓝", "效率工具实测", "Hiragino Sans GB W6", "PingFangSC-Semibold", "AvenirNext-DemiBold", kWhite,
     kWhite, false, kBlack, 1, 57, 40, 1, true, {0.2, 0.48, 0.86, 0.92}, false, kCyanGlow, 8},
    {"electric-cyan", "荧光青", "灵感正在发生", "PingFangSC-Semibold", "PingFangSC-Semibold", "AvenirNext-DemiBold",
     {0.36, 0.98, 1, 1}, kWhite, false, {0.02, 0.28, 0.3, 1}, 2, 60, 40, 2, false, kBox, true,
     {0.04, 0.88, 0.96, 0.92}, 11},
    {"electric-pink", "荧光粉", "今天也要闪耀", "PingFangSC-Semibold", "PingFangSC-Semibold", "AvenirNext-DemiBold",
     {1, 0.52, 0.74, 1}, kWhite, false, {0.34, 0.02, 0.14, 1}, 2, 60, 40, 2, false, kBox, true,
     {1, 0.14, 0.54, 0.94}, 11},
    {"cinema-gold", "电影黑金", "故事从这里开始", "Songti SC", "PingFangSC-Semibold", "AvenirNext-DemiBold",
     {1, 0.76, 0.12, 1}, {1, 0.9, 0.58, 1}, false, kBlack, 1, 58, 39, 1, true, {0.02, 0.02, 0.02, 0.78}, false,
     kCyanGlow, 8},
};

// The template font table: each template's preferred Chinese font.
const QHash<QString, QString>& preferredFonts() {
  static const QHash<QString, QString> fonts = [] {
    QHash<QString, QString> table;
    // Ids have to be unique: for a repeated id insert() would keep the last row's font, while
    // find() would return the first row's preset.
    for (const Row& row : kRows) table.insert(QString::fromUtf8(row.id), QString::fromUtf8(row.preferredFont));
    return table;
  }();
  return fonts;
}

}  // namespace

const std::vector<SubtitleStylePreset>& SubtitleStylePreset::all() {
  static const std::vector<SubtitleStylePreset> presets = [] {
    std::vector<SubtitleStylePreset> list;
    // The braces fill the preset in the order its fields are declared, so two neighbouring strings
    // or ints swapped here would still compile and mix up the look.
    for (const Row& r : kRows)
      list.push_back({QString::fromUtf8(r.id), QString::fromUtf8(r.name), QString::fromUtf8(r.previewText),
                      QString::fromUtf8(r.zhFont), QString::fromUtf8(r.enFont), r.zhColor, r.enColor, r.stroke,
                      r.strokeColor, r.strokeWidth, r.zhSize, r.enSize, r.spacing, r.background, r.backgroundColor,
                      r.glow, r.glowColor, r.glowRadius});
    return list;
  }();
  return presets;
}

// Exact, case-sensitive match; an unknown id gives null, which the caller has to check for.
const SubtitleStylePreset* SubtitleStylePreset::find(const QString& id) {
  for (const SubtitleStylePreset& preset : all())
    if (preset.id == id) return &preset;
  return nullptr;
}

QString templateChineseFont(const SubtitleStylePreset& preset, const std::function<bool(const QString&)>& canLoad) {
  // A preset whose id is not in the table falls back to its own zhFont here already.
  const QString candidate = preferredFonts().value(preset.id, preset.zhFont);
  // An empty canLoad counts as "cannot load". For "yellow" the result is Kaiti SC if that loads,
  // else PingFangSC-Semibold; the fallback itself is not tested.
  return canLoad && canLoad(candidate) ? candidate : preset.zhFont;
}

FCPXMLGenerator::Style templateStyle(const SubtitleStylePreset& preset, const FCPXMLGenerator::Style& base,
                                     const QString& chineseFont) {
  // Starting from a copy keeps what no template sets, such as posY and secondLanguageOnTop.
  // presetOfStyle() relies on this when it passes the style under test as the base.
  FCPXMLGenerator::Style style = base;
  style.zhFont = chineseFont;
  style.enFont = preset.enFont;
  style.zhColor = preset.zhColor;
  style.enColor = preset.enColor;
  // Both fills are switched on whatever the base had, so a style with either fill turned off
  // matches no template.
  style.zhFillEnabled = true;
  style.enFillEnabled = true;
  style.zhStrokeEnabled = preset.strokeEnabled;
  style.enStrokeEnabled = preset.strokeEnabled;
  style.zhStrokeColor = preset.strokeColor;
  style.enStrokeColor = preset.strokeColor;
  style.strokeWidth = preset.strokeWidth;
  style.backgroundEnabled = preset.backgroundEnabled;
  style.backgroundColor = preset.backgroundColor;
  style.glowEnabled = preset.glowEnabled;
  style.glowColor = preset.glowColor;
  style.glowRadius = preset.glowRadius;
  // The sizes go in unswapped even when secondLanguageOnTop is set; presetOfStyle() accepts both
  // arrangements.
  style.zhSize = preset.zhSize;
  style.enSize = preset.enSize;
  style.fontSpacing = preset.fontSpacing;
  return style;
}

const SubtitleStylePreset* presetOfStyle(const FCPXMLGenerator::Style& style,
                                         const std::function<QString(const SubtitleStylePreset&)>& chineseFontOf) {
  // With the style as its own base, fields outside the template compare equal and only those the
  // template sets decide. chineseFontOf is called for each preset until one matches and must give
  // the font used when the style was made, or the comparison fails.
  for (const SubtitleStylePreset& preset : SubtitleStylePreset::all()) {
    const FCPXMLGenerator::Style made = templateStyle(preset, style, chineseFontOf(preset));
    if (made == style) return &preset;
    if (!style.secondLanguageOnTop) continue;
    // With the second language on top the sizes may have changed places: "clean" is then found
    // with 55 and 40 as well as with 40 and 55. Without that flag, swapped sizes count as an edit.
    FCPXMLGenerator::Style swapped = made;
    std::swap(swapped.zhSize, swapped.enSize);
    if (swapped == style) return &preset;
  }
  return nullptr;
}

SubtitleFontPreview templateCardPreview(const SubtitleStylePreset& preset, const QString& chineseFont) {
  constexpr double kSize = 17;
  SubtitleFontPreview sample;
  sample.text = QStringLiteral("自由创作");
  sample.fontName = chineseFont;
  sample.fontSize = kSize;
  // Spacing belongs to text of zhSize, so it shrinks with the sample: 2 at size 60 becomes 2 * 17
  // / 60, about 0.57. kSize being a double keeps the fraction, and max() avoids dividing by zero.
  sample.fontSpacing = preset.fontSpacing * kSize / std::max(preset.zhSize, 1);
  sample.fontColor = preset.zhColor;
  sample.fillEnabled = true;
  sample.strokeEnabled = preset.strokeEnabled;
  sample.strokeColor = preset.strokeColor;
  sample.strokeWidth = preset.strokeWidth;
  sample.glowEnabled = preset.glowEnabled;
  sample.glowColor = preset.glowColor;
  sample.glowRadius = preset.glowRadius;
  sample.shadowOpacity = 0.72;
  sample.addsDefaultOutline = true;
  return sample;
}

}  // namespace vorlane
