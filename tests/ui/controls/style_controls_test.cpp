/*
 * Checks the arithmetic and state behind the menu, slider, mode switch, button looks and colour
 * picker by calling them directly, with no window. Menu widths come from a table the test
 * supplies, and a deferred choice arrives only when the test runs its scheduler, so neither
 * depends on installed fonts or on timing. Button looks and menu rows take the skin as an
 * argument, while the picker's swatch shadow follows the process-wide current skin, which the
 * fixture drops after each test.
 */
#include "appearance/skin_palette.h"
#include "core/manual_scheduler.h"
#include "support/gui_application.h"
#include "ui/controls/selection_menu.h"
#include "ui/controls/style_panel_controls.h"
#include "ui/controls/subtitle_color_picker.h"

#include <QColorDialog>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// Takes doubles so that expectations can be written as plain decimals. QColor compares its stored
// channels exactly, alpha included, so a literal has to round to the same stored value as the
// colour under test.
QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// Widths by text, whatever the font; records the fonts it was asked for.
struct TableMeasure {
  std::map<QString, double> widths;
  std::vector<QFont> fonts;
  double operator()(const QString& text, const QFont& font) {
    fonts.push_back(font);
    const auto found = widths.find(text);
    // A text without an entry measures 0, so a width computed from it shows the padding or the
    // minimum alone.
    return found == widths.end() ? 0 : found->second;
  }
};

class StyleControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureGuiApplication(); }
  // The current skin outlives a test, so one that sets it would otherwise pass its choice on to
  // the next.
  void TearDown() override { AppSkin::forgetCurrentForTesting(); }
};

}  // namespace

TEST_F(StyleControlsTest, MenuWidthsFollowTheTitleAndTheWidestOption) {
  // The cache measures through a lambda that shares this table, so the test can still read and
  // clear the recorded fonts after handing the lambda over.
  auto table = std::make_shared<TableMeasure>();
  table->widths = {{u"百"_s, 100}, {u"二十"_s, 20}, {u"四百"_s, 400}, {u"宽"_s, 140.2}, {u"窄"_s, 30}};
  MenuTextWidthCache cache([table](const QString& text, const QFont& font) { return (*table)(text, font); });
  // A label is its text plus 36, at least 72 and at most the width given: 100 gives 136, 20 gives
  // 56 and so 72, 400 gives 436 and so 300. The cap is applied last, which is why a width of 60
  // wins over the minimum.
  EXPECT_EQ(selectionMenuLabelWidth(cache, u"百"_s, 300, false, 13), 136);
  EXPECT_EQ(selectionMenuLabelWidth(cache, u"二十"_s, 300, false, 13), 72);
  EXPECT_EQ(selectionMenuLabelWidth(cache, u"四百"_s, 300, false, 13), 300);
  EXPECT_EQ(selectionMenuLabelWidth(cache, u"四百"_s, 90, true, 13), 90);
  EXPECT_EQ(selectionMenuLabelWidth(cache, u"二十"_s, 60, false, 13), 60);  // never beyond `width`
  // The open list takes the widest option plus 52, rounded up, but no less than the last argument:
  // 140.2 + 52 = 192.2 becomes 193. Without options the text counts as 0, so 52 remains unless
  // that argument is larger.
  EXPECT_EQ(selectionMenuWidth(cache, {u"窄"_s, u"宽"_s}, {}, 136), 193);
  EXPECT_EQ(selectionMenuWidth(cache, {}, {}, 136), 136);
  EXPECT_EQ(selectionMenuWidth(cache, {}, {}, 20), 52);

  // Repeated keys are answered without measuring.
  const int measured = cache.measureCount();
  selectionMenuLabelWidth(cache, u"百"_s, 300, false, 13);
  selectionMenuWidth(cache, {u"窄"_s, u"宽"_s}, {}, 136);
  EXPECT_EQ(cache.measureCount(), measured);
  // The size is written with one decimal, so 15 and 13.5 share one form. A missing font name
  // leaves the middle part empty but keeps both bars.
  EXPECT_EQ(MenuTextWidthCache::key(u"字"_s, u"Kaiti SC"_s, 15), u"15.0|Kaiti SC|字"_s);
  EXPECT_EQ(MenuTextWidthCache::key(u"字"_s, std::nullopt, 13.5), u"13.5||字"_s);

  // A missing font is measured in the 15-point semibold system font.
  table->fonts.clear();
  // This text has not been measured before, so exactly one call reaches the table; a cached one
  // would leave the font list empty.
  selectionMenuWidth(cache, {u"缺"_s}, {{u"缺"_s, u"NoSuchFontAnywhere-Bold"_s}}, 10);
  ASSERT_EQ(table->fonts.size(), 1u);
  EXPECT_EQ(table->fonts[0].pixelSize(), 15);
  EXPECT_EQ(table->fonts[0].weight(), QFont::DemiBold);
}

TEST_F(StyleControlsTest, MenuRowsMarkOnlyTheTitleAndFallBackToTheSystemFont) {
  const QHash<QString, QString> fonts{{u"楷体"_s, u"Kaiti SC"_s}, {u"缺"_s, u"NoSuchFontAnywhere-Bold"_s}};
  // A row is selected when its text equals the title. That row gets semibold type and full ink,
  // while an unselected one drops to 0.86 alpha.
  const auto rows = selectionMenuRows(u"黑体"_s, {u"黑体"_s, u"楷体"_s, u"缺"_s}, fonts, AppSkin::business);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].selected);
  EXPECT_EQ(rows[0].font.weight(), QFont::DemiBold);
  EXPECT_EQ(rows[0].font.pixelSize(), 14);  // 13.5, in whole pixels
  EXPECT_EQ(rows[0].textColor, rgb(0.16, 0.18, 0.22));
  EXPECT_FALSE(rows[1].selected);
  EXPECT_EQ(rows[1].font.pixelSize(), 15);  // Kai resolves to its alias face
  EXPECT_EQ(rows[2].font.pixelSize(), 14);
  EXPECT_EQ(rows[2].font.weight(), QFont::Medium);
  EXPECT_EQ(rows[2].textColor, rgb(0.16, 0.18, 0.22, 0.86));
  EXPECT_EQ(rows[2].highlight, rgb(0, 0, 0, 0.055));
  // A title that is not among the options leaves the list unmarked, with no fallback to the first
  // row.
  for (const auto& row : selectionMenuRows(u"无此项"_s, {u"黑体"_s, u"楷体"_s}, fonts, AppSkin::forest))
    EXPECT_FALSE(row.selected);
  EXPECT_EQ(selectionMenuRows(u"黑体"_s, {u"黑体"_s}, {}, AppSkin::forest)[0].highlight, rgb(0.3, 0.64, 0.5, 0.62));
}

TEST_F(StyleControlsTest, AChoiceIsDeliveredOnceAtTheNextTurn) {
  MenuTextWidthCache cache([](const QString&, const QFont&) { return 50.0; });
  ManualScheduler scheduler;
  GreenSelectionMenuModel model(cache, scheduler);
  model.setTitle(u"黑体"_s);
  model.setOptions({u"黑体"_s, u"宋体"_s});
  EXPECT_EQ(model.accessibleName(), u"黑体选项"_s);
  QSignalSpy selected(&model, &GreenSelectionMenuModel::selected);
  model.choose(u"黑体"_s);  // the current option too
  // choose() only queues the choice, so the handler does not run inside the call that made it.
  EXPECT_EQ(selected.count(), 0);
  scheduler.runUntilIdle();
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected[0][0].toString(), u"黑体"_s);
  // A second run would bring out a choice left in the queue.
  scheduler.runUntilIdle();
  EXPECT_EQ(selected.count(), 1);
  // The rows follow the latest options.
  model.setOptions({u"楷体"_s});
  EXPECT_EQ(model.rows().size(), 1);
  // The measure answers 50 for whatever text it is given, so the list needs 50 + 52 = 102.
  EXPECT_EQ(model.menuWidth(), 102);
}

TEST_F(StyleControlsTest, SliderTable) {
  using S = SegmentedLevelSlider;
  // 94 of 200 is 0.47 of the range, or 4.7, which snaps to the step at 5. Positions beyond either
  // end clamp to the range.
  EXPECT_EQ(S::dragValue(0.47 * 200, 200, 0, 10, 1), 5);
  EXPECT_EQ(S::dragValue(-30, 200, 0, 10, 1), 0);
  EXPECT_EQ(S::dragValue(260, 200, 0, 10, 1), 10);
  EXPECT_EQ(S::dragValue(0.5, 1, 0, 10, 1), 5);  // a control at most 1 wide takes x itself
  // Six ticks have indices 0 to 5, so halfway is 2.5 and rounds up to tick 3.
  EXPECT_EQ(S::lastLitTick(5, 0, 10, 6), 3);
  EXPECT_EQ(S::lastLitTick(-4, 0, 10, 6), 0);
  // The knob's centre stays 11 inside both ends, leaving 200 - 22 = 178 to travel.
  EXPECT_EQ(S::knobX(-4, 0, 10, 200), 11);
  EXPECT_EQ(S::knobX(5, 0, 10, 200), 11 + 0.5 * 178);
  // An empty range counts as fraction 0 instead of dividing by zero, so the knob rests at its left
  // stop.
  EXPECT_EQ(S::fraction(3, 4, 4), 0);
  EXPECT_EQ(S::knobX(3, 4, 4, 200), 11);
  // A step that would overshoot stops at the bound: 9.5 + 1 gives 10, and 0.5 - 1 gives 0.
  EXPECT_EQ(S::increment(9.5, 10, 1), 10);
  EXPECT_EQ(S::increment(10, 10, 1), 10);
  EXPECT_EQ(S::decrement(0.5, 0, 1), 0);
  // The spoken value drops the decimals towards zero, so 7.9 reads 7 and -2.5 reads -2, not -3.
  EXPECT_EQ(S::accessibilityValue(7.9), u"7"_s);
  EXPECT_EQ(S::accessibilityValue(-2.5), u"-2"_s);
}

TEST_F(StyleControlsTest, ModeSwitchSwipesAndButtonLooks) {
  // A swipe must travel more than 12 to count; exactly 12 either way keeps the mode. Leftward goes
  // to custom and rightward to templates.
  EXPECT_EQ(StyleModeSwitch::afterSwipe(StylePanelMode::templates, -13), StylePanelMode::custom);
  EXPECT_EQ(StyleModeSwitch::afterSwipe(StylePanelMode::templates, -12), StylePanelMode::templates);
  EXPECT_EQ(StyleModeSwitch::afterSwipe(StylePanelMode::custom, 12), StylePanelMode::custom);
  EXPECT_EQ(StyleModeSwitch::afterSwipe(StylePanelMode::custom, 13), StylePanelMode::templates);

  // Once the button is disabled the last two flags make no difference: both on gives the same look
  // as both off.
  const PersonalStyleButtonLook disabled = personalStyleButtonLook(AppSkin::business, false, true, true);
  EXPECT_EQ(disabled.opacity, 0.46);
  EXPECT_EQ(disabled, personalStyleButtonLook(AppSkin::business, false, false, false));
  EXPECT_EQ(disabled.fill, rgb(0.68, 0.72, 0.8));
  const PersonalStyleButtonLook pressed = personalStyleButtonLook(AppSkin::forest, true, true, false);
  EXPECT_EQ(pressed.label, rgb(1, 1, 1, 0.96));
  EXPECT_EQ(pressed.fill, rgb(0.035, 0.2, 0.14));
  EXPECT_EQ(pressed.scale, 0.98);
  EXPECT_EQ(pressed.offsetY, 1);
  // The extra parentheses keep the macro from splitting the braced value at its commas.
  EXPECT_EQ(pressed.shadow, (ButtonShadow{rgb(0.02, 0.11, 0.08, 0.22), 2, QPointF(0, 1)}));

  const ReviewChipButtonLook chip = reviewChipButtonLook(AppSkin::forest, true, false, false);
  EXPECT_EQ(chip.fill, Color::forestPink());
  EXPECT_EQ(chip.border, at(Color::forestPinkLight(), 0.86));
  EXPECT_EQ(chip.shadow, (ButtonShadow{at(Color::forestPink(), 0.28), 7, QPointF(0, 4)}));
  const ReviewChipButtonLook idle = reviewChipButtonLook(AppSkin::business, false, false, true);
  EXPECT_EQ(idle.fill, rgb(1, 1, 1, 0.98));
  EXPECT_EQ(idle.label, at(skinTitleInk(AppSkin::business), 0.82));
  EXPECT_EQ(reviewChipButtonLook(AppSkin::business, false, true, false).scale, 0.97);
  EXPECT_EQ(previewFrameArrowButtonLook(true).opacity, 0.55);
  EXPECT_EQ(previewFrameArrowButtonLook(true).scale, 0.92);
}

TEST_F(StyleControlsTest, ColourPickerPresetsSwatchAndPanel) {
  const auto& presets = subtitleColorPresets();
  EXPECT_EQ(presets[7].name, u"墨绿"_s);
  EXPECT_EQ(presets[9].name, u"靛蓝"_s);

  SubtitleColorPickerModel picker;
  picker.setEffectLabel(u"荧光"_s);
  EXPECT_EQ(picker.accessibleName(), u"选择荧光颜色"_s);
  EXPECT_EQ(picker.accessibleValue(), u"未启用"_s);
  QSignalSpy enabled(&picker, &SubtitleColorPickerModel::enabledEdited);
  QSignalSpy colours(&picker, &SubtitleColorPickerModel::selectionEdited);
  // The first click both turns the effect on and opens the palette. The second only closes the
  // palette, so the effect stays on.
  picker.clickSwatch();
  EXPECT_TRUE(picker.effectEnabled());
  EXPECT_TRUE(picker.showsPalette());
  EXPECT_EQ(enabled.count(), 1);
  picker.clickSwatch();
  EXPECT_FALSE(picker.showsPalette());
  EXPECT_TRUE(picker.effectEnabled());
  EXPECT_EQ(picker.accessibleValue(), u"已启用"_s);

  // Starts from effect off and palette open, so that choosing a preset has to change both as well
  // as the colour.
  picker.setEffectEnabled(false);
  picker.setShowsPalette(true);
  picker.choosePreset(7);
  EXPECT_EQ(picker.selection(), rgb(0.06, 0.26, 0.19));
  EXPECT_TRUE(picker.effectEnabled());
  EXPECT_FALSE(picker.showsPalette());
  EXPECT_EQ(colours.count(), 1);
  picker.choosePreset(10);  // out of range
  EXPECT_EQ(colours.count(), 1);

  // The same picker answers differently after each switch, so the opacity is looked up when asked
  // and not kept from construction.
  AppSkin::setCurrent(AppSkin::forest);
  EXPECT_EQ(picker.swatchShadowOpacity(), 0.3);
  AppSkin::setCurrent(AppSkin::business);
  EXPECT_EQ(picker.swatchShadowOpacity(), 0.2);
}

TEST_F(StyleControlsTest, SRGBConversion) {
  const QColor hsv = QColor::fromHsvF(0.6f, 0.5f, 0.8f, 0.9f);
  const QColor converted = toSRGB(hsv);
  EXPECT_EQ(converted.spec(), QColor::Rgb);
  // Compares 16 bits a channel, alpha included, so a conversion that went through 8 bits would
  // show.
  EXPECT_EQ(converted.rgba64(), hsv.toRgb().rgba64());
  // Components outside 0 to 1 make Qt store an extended RGB colour. The conversion has to bring it
  // back to plain RGB, with 1.4 becoming 1 and -0.2 becoming 0.
  const QColor extended = QColor::fromRgbF(1.4f, -0.2f, 0.5f);
  const QColor clamped = toSRGB(extended);
  EXPECT_EQ(clamped.spec(), QColor::Rgb);
  EXPECT_FLOAT_EQ(clamped.redF(), 1);
  EXPECT_FLOAT_EQ(clamped.greenF(), 0);
}
