// The preview key changes with everything the preview draws and with nothing else.

#include "core/subtitle_item.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace vorlane {
using namespace Qt::StringLiterals;
namespace {

using Color = FCPXMLGenerator::FontColor;

// Base item for the edits below. Its first span has every optional attribute set because the edits
// dereference `color`, `strokeColor` and `glowColor` directly; dropping one here would make those
// edits undefined behaviour. The second span carries only offset and length, so swapping the two
// gives a different list.
SubtitleItem styledLine() {
  return SubtitleItem(u"你好世界"_s, 1.0, 2.5, std::nullopt, false, 2,
                      {CharStyleSpan(0, 2, 1.5, Color(1, 0, 0, 1), u"Noto Sans CJK SC"_s, Color::black,
                                     Color(0.1, 0.2, 0.3, 0.4)),
                       CharStyleSpan(2, 2)});
}

// The rows that expect no change matter as much as the others: `isOverlay` and the alpha of a
// span's colours stay out of the key, while red, green and blue of those colours count. A new
// field on the item or its spans needs a row here on the side it belongs to.
TEST(SubtitleItemPreviewKey, ChangesExactlyWithWhatThePreviewShows) {
  struct Case {
    const char* name;
    std::function<void(SubtitleItem&)> edit;
    bool changes;
  } cases[] = {
      {"nothing", [](SubtitleItem&) {}, false},
      {"isOverlay", [](SubtitleItem& i) { i.isOverlay = true; }, false},
      {"span colour alpha", [](SubtitleItem& i) { i.charStyles[0].color->alpha = 0.2; }, false},
      {"span stroke alpha", [](SubtitleItem& i) { i.charStyles[0].strokeColor->alpha = 0; }, false},
      {"span glow alpha", [](SubtitleItem& i) { i.charStyles[0].glowColor->alpha = 1; }, false},
      {"start sign of zero", [](SubtitleItem& i) { i.start = 0.0; }, true},
      {"text", [](SubtitleItem& i) { i.text += u"!"_s; }, true},
      {"start", [](SubtitleItem& i) { i.start = 1.001; }, true},
      {"end", [](SubtitleItem& i) { i.end = 2.4; }, true},
      {"track", [](SubtitleItem& i) { i.track = 3; }, true},
      {"style added", [](SubtitleItem& i) { i.styleOverride = FCPXMLGenerator::Style(); }, true},
      {"span offset", [](SubtitleItem& i) { i.charStyles[0].offset = 1; }, true},
      {"span length", [](SubtitleItem& i) { i.charStyles[0].length = 3; }, true},
      {"span scale", [](SubtitleItem& i) { i.charStyles[0].sizeScale = 1.25; }, true},
      {"span scale removed", [](SubtitleItem& i) { i.charStyles[0].sizeScale.reset(); }, true},
      {"span colour red", [](SubtitleItem& i) { i.charStyles[0].color->red = 0.9; }, true},
      {"span colour green", [](SubtitleItem& i) { i.charStyles[0].color->green = 0.1; }, true},
      {"span colour blue", [](SubtitleItem& i) { i.charStyles[0].color->blue = 0.1; }, true},
      {"span colour removed", [](SubtitleItem& i) { i.charStyles[0].color.reset(); }, true},
      {"span font", [](SubtitleItem& i) { i.charStyles[0].fontName = u"Noto Serif CJK SC"_s; }, true},
      {"span stroke", [](SubtitleItem& i) { i.charStyles[0].strokeColor = Color::white; }, true},
      {"span glow", [](SubtitleItem& i) { i.charStyles[0].glowColor->green = 0.3; }, true},
      {"span added", [](SubtitleItem& i) { i.charStyles.emplace_back(3, 1); }, true},
      {"spans reordered", [](SubtitleItem& i) { std::swap(i.charStyles[0], i.charStyles[1]); }, true},
      {"spans removed", [](SubtitleItem& i) { i.charStyles.clear(); }, true},
  };
  const std::uint64_t base = styledLine().previewKey();
  for (const Case& c : cases) {
    // A fresh item for each row keeps the edits from piling up, so a changed key can only come
    // from this row's edit.
    SubtitleItem item = styledLine();
    c.edit(item);
    // Comparing two booleans covers both directions: a row with false fails if the key moved, a
    // row with true fails if it stayed.
    EXPECT_EQ(item.previewKey() != base, c.changes) << c.name;
  }
}

// Unlike a span colour, a colour in the style override counts with its alpha: taking
// `enColor.alpha` from 1 to 0.5 must give a new key.
TEST(SubtitleItemPreviewKey, StyleFieldsAllCountAndEqualStylesAgree) {
  const SubtitleItem plain(u"a"_s, 0, 1);
  SubtitleItem withDefault = plain;
  withDefault.styleOverride = FCPXMLGenerator::Style();
  // An override holding only default values is still an override, so it must not share a key with
  // an item that has none.
  EXPECT_NE(plain.previewKey(), withDefault.previewKey());

  const std::function<void(FCPXMLGenerator::Style&)> edits[] = {
      [](auto& s) { s.zhFont = u"X"_s; },          [](auto& s) { s.enColor.alpha = 0.5; },
      [](auto& s) { s.zhStrokeEnabled = true; },   [](auto& s) { s.secondLanguageOnTop = true; },
      [](auto& s) { s.strokeWidth = 4; },          [](auto& s) { s.glowRadius = 9; },
      [](auto& s) { s.fontSpacing = 1; },          [](auto& s) { s.posX = 0; },
      [](auto& s) { s.posY = -520; },              [](auto& s) { s.maxW = 1600; },
      [](auto& s) { s.backgroundColor.red = 0.1; },
  };
  for (size_t i = 0; i < std::size(edits); ++i) {
    SubtitleItem edited = withDefault;
    edits[i](*edited.styleOverride);
    EXPECT_NE(edited.previewKey(), withDefault.previewKey()) << "style edit " << i;
    // The same edit on a second copy must land on the same key, so the key rests on field values
    // and not on which object holds them.
    SubtitleItem same = withDefault;
    edits[i](*same.styleOverride);
    EXPECT_EQ(edited.previewKey(), same.previewKey()) << "style edit " << i;
  }
}

// A NaN component makes the style impossible to encode as JSON. The key must then equal that of an
// item with no style at all, rather than let an exception out.
TEST(SubtitleItemPreviewKey, UnwritableStyleCountsAsAbsent) {
  const SubtitleItem plain(u"a"_s, 0, 1);
  SubtitleItem broken = plain;
  broken.styleOverride = FCPXMLGenerator::Style();
  broken.styleOverride->zhColor.red = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(broken.previewKey(), plain.previewKey());
}

TEST(SubtitleItemPreviewKey, NegativeAndPositiveZeroAgree) {
  // -0.0 and 0.0 compare equal but differ in their sign bit, so a key built from the raw bits of
  // the times has to fold them together.
  EXPECT_EQ(SubtitleItem(u"a"_s, -0.0, 1).previewKey(), SubtitleItem(u"a"_s, 0.0, 1).previewKey());
  EXPECT_NE(SubtitleItem(u"ab"_s, 0, 1).previewKey(), SubtitleItem(u"ba"_s, 0, 1).previewKey());
  // Text and times are fed separately, so shifting characters between them is seen.
  EXPECT_NE(SubtitleItem(QString(), 0, 1).previewKey(), SubtitleItem(u"\u0000"_s, 0, 1).previewKey());
}

}  // namespace
}  // namespace vorlane
