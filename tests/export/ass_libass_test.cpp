// Written ASS files as libass reads and renders them: the same events,
// layers, times and style fields, and text placed where the style says.

#include "export/ass.h"
#include "libass_reader.h"
#include "support/gui_application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;
using Style = FCPXMLGenerator::Style;

using test::Libass;

// The style the first event uses (libass keeps a built-in "Default" of its
// own before the file's styles).
const ASS_Style* defaultStyle(const ASS_Track& track) {
  if (track.n_events == 0) return nullptr;
  const int index = track.events[0].Style;
  if (index < 0 || index >= track.n_styles || std::string(track.styles[index].Name) != "Default") return nullptr;
  return &track.styles[index];
}

struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

// The extent of the glyph fill images at a time, in frame pixels.
Box fillBox(const Libass& ass, ASS_Track* track, long long ms) {
  Box box;
  int changed = 0;
  for (ASS_Image* image = ass_render_frame(ass.renderer, track, ms, &changed); image; image = image->next) {
    if (image->type != ASS_Image::IMAGE_TYPE_CHARACTER || image->w == 0 || image->h == 0) continue;
    if ((image->color & 0xFF) == 0xFF) continue;  // fully transparent
    box.left = std::min(box.left, image->dst_x);
    box.top = std::min(box.top, image->dst_y);
    box.right = std::max(box.right, image->dst_x + image->w);
    box.bottom = std::max(box.bottom, image->dst_y + image->h);
  }
  return box;
}

TEST(ASSReadByLibass, EventsLayersAndTimes) {
  test::ensureGuiApplication();
  Style style;
  style.backgroundEnabled = true;
  style.glowEnabled = true;
  style.zhFont = u"Noto Sans CJK SC"_s;
  const std::vector<SubtitleItem> items{SubtitleItem(u"第一句{不是标签}\\N"_s, 1.0, 2.5),
                                        SubtitleItem(u"第二句"_s, 3725.456, 3726)};
  const Libass ass;
  const auto track = ass.read(ASS::render(items, QStringList{u"First"_s, u"Second"_s}, false, 1920, 1080, style));
  ASSERT_TRUE(track);
  EXPECT_EQ(track->PlayResX, 1920);
  EXPECT_EQ(track->PlayResY, 1080);
  ASSERT_EQ(track->n_events, 6);
  const struct {
    long long start, duration;
    int layer;
    const char* name;
  } expected[] = {{1000, 1500, 0, "Background"}, {1000, 1500, 1, "Glow"},   {1000, 1500, 2, ""},
                  {3725460, 540, 0, "Background"}, {3725460, 540, 1, "Glow"}, {3725460, 540, 2, ""}};
  for (int i = 0; i < 6; ++i) {
    const ASS_Event& e = track->events[i];
    EXPECT_EQ(e.Start, expected[i].start) << i;
    EXPECT_EQ(e.Duration, expected[i].duration) << i;
    EXPECT_EQ(e.Layer, expected[i].layer) << i;
    EXPECT_STREQ(e.Name, expected[i].name) << i;
  }
  const ASS_Style* s = defaultStyle(*track);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->FontName, "Noto Sans CJK SC");
  // ASS sizes are line heights: larger than the 55 px em.
  EXPECT_GT(s->FontSize, 55);
  EXPECT_EQ(s->MarginV, 240);
  EXPECT_EQ(s->Alignment, 2);
}

TEST(ASSReadByLibass, DefaultLineIsCentredWhereThePreviewCentresIt) {
  test::ensureGuiApplication();
  const Libass ass;
  // The default style's font is not installed here; libass falls back like any player would.
  const auto standard =
      ass.read(ASS::render({SubtitleItem(u"你好世界"_s, 1.0, 2.5)}, std::nullopt, false, 1920, 1080, Style()));
  const Box fallback = fillBox(ass, standard.get(), 1500);
  ASSERT_LT(fallback.left, fallback.right) << "nothing rendered";
  // 340 px below the centre.
  EXPECT_NEAR((fallback.top + fallback.bottom) / 2.0, 880, 14);
  EXPECT_NEAR((fallback.left + fallback.right) / 2.0, 960, 8);

  Style style;
  style.zhFont = u"Noto Sans CJK SC"_s;
  const auto track = ass.read(ASS::render({SubtitleItem(u"你好世界"_s, 1.0, 2.5)}, std::nullopt, false, 1920, 1080,
                                          style));
  ASSERT_TRUE(track);
  const Box box = fillBox(ass, track.get(), 1500);
  ASSERT_LT(box.left, box.right) << "nothing rendered";
  // Ideographs sit a little below the middle of the line's height.
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 880, 14);
  // Glyph side bearings leave the inked box a few pixels off the advance box.
  EXPECT_NEAR((box.left + box.right) / 2.0, 960, 8);
  // Four ideographs of 55 px to the em, less their side bearings.
  EXPECT_NEAR(box.right - box.left, 4 * 55, 24);
  EXPECT_EQ(fillBox(ass, track.get(), 3000).right, INT_MIN);  // gone after its end

  // A placement moves the block: 200 px right, 300 px below the centre.
  style.posX = 200;
  style.posY = -300;
  const auto moved = ass.read(ASS::render({SubtitleItem(u"你好世界"_s, 1.0, 2.5)}, std::nullopt, false, 1920, 1080,
                                          style));
  const Box shifted = fillBox(ass, moved.get(), 1500);
  EXPECT_NEAR((shifted.top + shifted.bottom) / 2.0, 840, 14);
  EXPECT_NEAR((shifted.left + shifted.right) / 2.0, 1160, 8);
}

TEST(ASSReadByLibass, FontNameWithACommaLeavesTheOtherStyleFields) {
  test::ensureGuiApplication();
  Style style;
  style.zhFont = u"Noto Sans, CJK\nSC"_s;
  style.zhSize = 61;
  style.zhStrokeEnabled = true;
  style.strokeWidth = 4;
  const Libass ass;
  const auto track = ass.read(ASS::render({SubtitleItem(u"你好"_s, 0, 1)}, std::nullopt, false, 1920, 1080, style));
  ASSERT_TRUE(track);
  const ASS_Style* s = defaultStyle(*track);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->FontName, "Noto Sans  CJK SC");
  EXPECT_GE(s->FontSize, 61);
  EXPECT_EQ(s->Outline, 4);
  EXPECT_EQ(s->Shadow, 2);
  EXPECT_EQ(s->Alignment, 2);
  EXPECT_EQ(s->MarginL, 40);
  EXPECT_EQ(s->MarginV, 200);
  EXPECT_EQ(s->Encoding, 1);
  ASSERT_EQ(track->n_events, 1);
}

}  // namespace
}  // namespace vorlane
