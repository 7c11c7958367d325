/*
 * Checks the style panel's model against a real session: which lines an edit goes to, what a
 * template, size, colour or effect control stores, and which card ends up marked. A test typically
 * sets a state on the session, calls the panel and reads the result back from the session's style.
 * Edits aimed at selected lines are read from `hookCalls` instead, since the fixture's hook
 * records them and changes no line. Signal spies are created after the setup, so they count just
 * the writes that follow. The last test needs no session: it reads pixels of a painted card
 * backdrop.
 */
#include "style_panel_support.h"

#include "appearance/resource_image.h"
#include "core/user_defaults.h"
#include "snapshot/personal_subtitle_style.h"
#include "ui/preview/style_template_backdrop.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using FontColor = FCPXMLGenerator::FontColor;
using Style = FCPXMLGenerator::Style;

namespace {

class StylePanelScope : public test::StylePanelTest {};

TEST_F(StylePanelScope, ChipsNoteAndResetFollowTheSelection) {
  StylePanelModel& p = panel();
  EXPECT_EQ(p.selectionChipLabel(), u"仅选中"_s);
  EXPECT_FALSE(p.selectionChipEnabled());
  EXPECT_EQ(p.selectionChipTooltip(), u"先在识别框或时间轴里选中字幕"_s);
  EXPECT_FALSE(p.showsNote());
  // The scope can be `selected` while nothing is selected; edits then go to all lines, and the
  // note has to say so.
  session().setStyleScope(ProjectSession::StyleScope::selected);
  EXPECT_EQ(p.note(), u"未选中字幕，当前修改作用于全部字幕"_s);

  session().setStyleScope(ProjectSession::StyleScope::all);
  // The chip counts the selected indices alone: no draft items have been set yet, and it still
  // reads 3.
  session().setStyleSelection({0, 2, 4});
  EXPECT_EQ(p.selectionChipLabel(), u"仅选中 3 条"_s);
  EXPECT_TRUE(p.selectionChipEnabled());
  EXPECT_EQ(p.selectionChipTooltip(), u"只修改选中的字幕"_s);
  EXPECT_FALSE(p.showsNote());

  session().setReviewDraftItems(std::vector{SubtitleItem(u"一"_s, 0, 1), SubtitleItem(u"二"_s, 1, 2)});
  session().setStyleSelection({0, 1});
  p.chooseScopeSelected();
  EXPECT_EQ(p.note(), u"下面的修改只作用于选中的 2 条"_s);
  EXPECT_FALSE(p.showsResetButton());
  // The recording hook leaves the draft as it was, so the line with its own style has to be staged
  // by hand before the reset button can show.
  SubtitleItem styled(u"一"_s, 0, 1);
  styled.styleOverride = Style();
  session().setReviewDraftItems(std::vector{styled, SubtitleItem(u"二"_s, 1, 2)});  // after one edit
  EXPECT_TRUE(p.showsResetButton());
  p.resetToGlobalStyle();
  ASSERT_EQ(hookCalls.size(), 1u);
  EXPECT_EQ(hookCalls[0].selection, (std::vector{0, 1}));
  // A reset reaches the hook as the selection with no style, which sets it apart from an edit that
  // sends a default `Style`.
  EXPECT_FALSE(hookCalls[0].style.has_value());

  // An overlay's own style published: no reset.
  session().setStyleSelection({-1});
  session().setSelectedOverlayStyle(Style());
  EXPECT_FALSE(p.showsResetButton());
  p.chooseScopeAll();
  EXPECT_TRUE(p.scopeAll());
}

TEST_F(StylePanelScope, PortraitPanelsAre450HighBilingualAnd360Otherwise) {
  panel().setLandscapeCanvasHeight(512);
  EXPECT_EQ(panel().panelHeight(), 512);
  EXPECT_EQ(panel().panelPadding(), 16);
  // From here the 512 given for landscape no longer counts: the height follows the subtitle mode
  // and is worked out anew after each change, 360 to 450 and back.
  panel().setPortraitCanvas(true);
  EXPECT_EQ(panel().panelHeight(), 360);
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  EXPECT_EQ(panel().panelHeight(), 450);
  session().setSubtitleMode(ProjectSession::SubtitleMode::chinese);
  EXPECT_EQ(panel().panelHeight(), 360);
  EXPECT_EQ(panel().panelPadding(), 22);
}

class StylePanelTemplates : public test::StylePanelTest {};

TEST_F(StylePanelTemplates, ElectricPinkWritesItsFieldsAndKeepsPlacement) {
  // Pins the size of the list that other tests loop over; with an empty list those loops would
  // pass without checking anything.
  ASSERT_EQ(SubtitleStylePreset::all().size(), 17u);
  // These fields are either to be kept (line order, horizontal place, width) or overwritten (the
  // fill that is off). Setting them explicitly keeps untouched defaults from passing for the right
  // result.
  Style base;
  base.secondLanguageOnTop = true;
  base.posX = 120;
  base.maxW = 900;
  base.zhFillEnabled = false;
  session().setStyle(base);
  panel().applyTemplate(u"electric-pink"_s);
  const Style& s = session().style();
  EXPECT_TRUE(s.zhFillEnabled && s.enFillEnabled);
  EXPECT_FALSE(s.zhStrokeEnabled || s.enStrokeEnabled);
  // The template stores the colour and width of the outline although it leaves the outline off,
  // and below the same goes for the background colour.
  EXPECT_EQ(s.zhStrokeColor, (FontColor{0.34, 0.02, 0.14, 1}));
  EXPECT_EQ(s.enStrokeColor, s.zhStrokeColor);
  EXPECT_EQ(s.strokeWidth, 2);
  EXPECT_TRUE(s.glowEnabled);
  EXPECT_EQ(s.glowRadius, 11);
  EXPECT_EQ(s.glowColor, (FontColor{1, 0.14, 0.54, 0.94}));
  EXPECT_EQ(s.zhSize, 60);
  EXPECT_EQ(s.enSize, 40);
  EXPECT_EQ(s.fontSpacing, 2);
  EXPECT_FALSE(s.backgroundEnabled);
  EXPECT_EQ(s.backgroundColor, (FontColor{0, 0, 0, 0.56}));
  EXPECT_EQ(s.zhColor, (FontColor{1, 0.52, 0.74, 1}));
  EXPECT_EQ(s.enFont, u"AvenirNext-DemiBold"_s);
  EXPECT_TRUE(s.secondLanguageOnTop);
  EXPECT_EQ(s.posX, 120);
  EXPECT_EQ(s.maxW, 900);
  EXPECT_EQ(panel().selectedPresetID(), u"electric-pink"_s);
}

TEST_F(StylePanelTemplates, ANewPanelMarksTheTemplateTheStyleWasMadeBy) {
  // What a new panel on the session marks (a relaunch makes one).
  const auto markedByANewPanel = [&] {
    // A new model has not seen any template being applied, so its mark can come only from what the
    // session holds. The fixture's own panel would not do here, as it keeps its mark through later
    // edits.
    StylePanelModel fresh;
    fresh.setSession(&session());
    return fresh.selectedPresetID();
  };
  panel().applyTemplate(u"yellow"_s);
  EXPECT_EQ(markedByANewPanel(), u"yellow"_s);
  // The mark has to tell all presets apart: two that left the same trace in the session could not
  // both get their own id back.
  for (const SubtitleStylePreset& preset : SubtitleStylePreset::all()) {
    panel().applyTemplate(preset);
    EXPECT_EQ(markedByANewPanel(), preset.id);
  }

  // The second language put on top takes the larger size: still the template.
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  panel().applyTemplate(u"news"_s);
  panel().setSecondLanguageOnTop(true);
  ASSERT_EQ(session().style().enSize, 52);
  EXPECT_EQ(markedByANewPanel(), u"news"_s);

  // Edited since, or never from a template: no card is marked.
  panel().setGlowRadius(15);
  EXPECT_EQ(markedByANewPanel(), QString());
  session().setStyle(Style());
  EXPECT_EQ(markedByANewPanel(), QString());
  // An edit in this panel leaves its mark where it was.
  panel().applyTemplate(u"mint"_s);
  panel().setFontSpacing(5);
  EXPECT_EQ(panel().selectedPresetID(), u"mint"_s);
}

TEST_F(StylePanelTemplates, ThePositionIsDefaultedAndClampedForTheTemplatesSizes) {
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  // The position is settled while the template is being applied, so the mode and the frame height
  // have to be in place before that call.
  session().mediaInfo = MediaProbe::Info{};
  session().mediaInfo->height = 1080;
  panel().applyTemplate(u"clean"_s);
  EXPECT_EQ(session().style().posY, -300);
  Style low = session().style();
  // -460 is past the limit for this template's lines in a 1080-high frame, so applying it again
  // moves the block to -436. A position within the limit would be kept.
  low.posY = -460;
  session().setStyle(low);
  panel().applyTemplate(u"clean"_s);
  EXPECT_EQ(session().style().posY, -436);
}

TEST_F(StylePanelTemplates, AMissingPreferredFontFallsBackToTheTemplatesOwn) {
  panel().applyTemplate(u"yellow"_s);
  EXPECT_EQ(session().style().zhFont, u"PingFangSC-Semibold"_s);
  // Fonts are checked each time a template is applied. "yellow" prefers "Kaiti SC" and took
  // "PingFangSC-Semibold" just while the first did not load; the earlier fallback is not
  // remembered.
  fonts.insert(u"Kaiti SC"_s);
  panel().applyTemplate(u"yellow"_s);
  EXPECT_EQ(session().style().zhFont, u"Kaiti SC"_s);
  panel().applyTemplate(u"editorial"_s);  // "Songti SC" is there
  EXPECT_EQ(session().style().zhFont, u"Songti SC"_s);
}

TEST_F(StylePanelTemplates, TheSelectedLinesGetOneStyleBuiltOnTheFirst) {
  // The first line's own place and width, 40 and 700, must survive in the style sent for both
  // lines, while the size of 52 comes from the template.
  Style own;
  own.posX = 40;
  own.maxW = 700;
  selectTwoLines(own);
  // A copy, not a reference: the last check compares the project style with what it was before the
  // template went to the lines.
  const Style project = session().style();
  panel().applyTemplate(u"news"_s);
  ASSERT_EQ(hookCalls.size(), 1u);
  EXPECT_EQ(hookCalls[0].selection, (std::vector{0, 1}));
  ASSERT_TRUE(hookCalls[0].style.has_value());
  EXPECT_EQ(hookCalls[0].style->posX, 40);
  EXPECT_EQ(hookCalls[0].style->maxW, 700);
  EXPECT_EQ(hookCalls[0].style->zhSize, 52);
  EXPECT_EQ(session().style(), project);
}

class StylePanelEffects : public test::StylePanelTest {};

TEST_F(StylePanelEffects, BackgroundAlphaGlowAndSpacingRules) {
  StylePanelModel& p = panel();
  // In doubles 0.29 * 100 falls just short of 29 and the label drops the fraction, so it reads
  // 28%.
  p.setBackgroundAlpha(0.29);
  EXPECT_EQ(p.backgroundAlphaLabel(), u"透明度 28%"_s);
  // The binding stores the alpha of the colour it is given too. QColor(10, 20, 30) is opaque, so
  // the 0.29 set above is lost.
  p.styleColorBinding(u"backgroundColor"_s)->set(QColor(10, 20, 30));
  EXPECT_EQ(p.backgroundAlphaLabel(), u"透明度 100%"_s);
  p.setBackgroundAlpha(7);
  EXPECT_EQ(session().style().backgroundColor.alpha, 1);

  // 1 is raised to the lower bound 2, 20.6 is held to 20 and 7.5 rounds up to 8. The glow is
  // switched off before each value because setting a radius has to switch it on again.
  for (const auto& [given, stored] : std::vector<std::pair<double, int>>{{1, 2}, {20.6, 20}, {7.5, 8}}) {
    Style off = session().style();
    off.glowEnabled = false;
    session().setStyle(off);
    p.setGlowRadius(given);
    EXPECT_EQ(session().style().glowRadius, stored) << given;
    EXPECT_TRUE(session().style().glowEnabled);
  }

  Style negative = session().style();
  negative.fontSpacing = -3;
  session().setStyle(negative);
  // The bound applies to what the panel shows; reading does not repair the stored -3, which stays
  // until the next write.
  EXPECT_EQ(p.fontSpacing(), 0);
  EXPECT_EQ(session().style().fontSpacing, -3);
  // Spacing is truncated, 4.9 to 4, where the glow radius above is rounded.
  p.setFontSpacing(4.9);
  EXPECT_EQ(session().style().fontSpacing, 4);
  p.setFontSpacing(-2);
  EXPECT_EQ(session().style().fontSpacing, 0);
}

TEST_F(StylePanelEffects, LineOrderChipsWorkOnTheProjectStyle) {
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  QSignalSpy writes(&session(), &ProjectSession::styleChanged);
  // Choosing the order that already holds must not write: a write here would exchange the two
  // sizes for nothing and emit `styleChanged`.
  panel().setSecondLanguageOnTop(false);  // already so
  EXPECT_EQ(writes.count(), 0);
  EXPECT_EQ(panel().languageName(), u"英语"_s);
  panel().setSecondLanguageOnTop(true);
  // The sizes change places with the lines, so the larger one, 55, goes to the second language now
  // on top and 40 to the Chinese line.
  EXPECT_EQ(session().style().zhSize, 40);
  EXPECT_EQ(session().style().enSize, 55);
  EXPECT_TRUE(panel().secondLanguageOnTop());
}

TEST_F(StylePanelEffects, BindingsWriteWholeStylesAndSkipStillColours) {
  StyleColorBinding* glow = panel().styleColorBinding(u"glowColor"_s);
  ASSERT_NE(glow, nullptr);
  // Asking for a name again gives the same binding object, and a field that is not a colour gives
  // null.
  EXPECT_EQ(panel().styleColorBinding(u"glowColor"_s), glow);
  EXPECT_EQ(panel().styleColorBinding(u"posY"_s), nullptr);
  QSignalSpy writes(&session(), &ProjectSession::styleChanged);
  const FontColor stored = session().style().glowColor;  // (0.12, 0.86, 0.96, 0.92)
  // A difference of 0.0004 in one channel counts as the same colour and is not written; neither is
  // the invalid QColor after it.
  glow->set(QColor::fromRgbF(float(stored.red + 0.0004), float(stored.green), float(stored.blue),
                             float(stored.alpha)));
  glow->set(QColor());
  EXPECT_EQ(writes.count(), 0);
  glow->set(QColor::fromRgbF(1, 0, 0, 0.5));
  EXPECT_EQ(writes.count(), 1);
  // QColor keeps a channel in 16 bits, so 0.5 comes back as about 0.500008 and an exact comparison
  // would fail.
  EXPECT_NEAR(session().style().glowColor.alpha, 0.5, 1e-4);

  // A flag is written even when unchanged.
  StyleFlagBinding* fill = panel().styleFlagBinding(u"zhFillEnabled"_s);
  fill->set(true);
  EXPECT_EQ(writes.count(), 2);
  fill->toggle();
  EXPECT_FALSE(session().style().zhFillEnabled);
}

// Each control's conversion from what it is given to what is stored.
TEST_F(StylePanelEffects, TheBindingsConvertAndBoundWhatTheyStore) {
  StylePanelModel& p = panel();
  struct Case {
    const char* control;
    double given;
    double stored;
  };
  const Case cases[] = {
      {"zhSize", 7.9, 8},            // truncated to 7, then the lower bound
      {"zhSize", 64.99, 64},
      {"strokeWidth", 8.5, 8},       // rounded to 9, then held to 8
      {"strokeWidth", 0.4, 1},
      {"fontSpacing", -3, 0},
      {"backgroundAlpha", 1.3, 1},
      {"backgroundAlpha", -0.2, 0},
      {"glowRadius", 25, 20},
      {"glowRadius", 1, 2},
  };
  // The session is shared by all cases, so each sees what the earlier ones stored. Just the glow
  // is switched off again each time, for the radius cases that must turn it on.
  for (const Case& c : cases) {
    const std::string control = c.control;
    Style off = session().style();
    off.glowEnabled = false;
    session().setStyle(off);
    double stored = 0;
    if (control == "zhSize") p.setZhSize(c.given), stored = session().style().zhSize;
    if (control == "strokeWidth") p.setStrokeWidth(c.given), stored = session().style().strokeWidth;
    if (control == "fontSpacing") p.setFontSpacing(c.given), stored = session().style().fontSpacing;
    if (control == "backgroundAlpha") p.setBackgroundAlpha(c.given), stored = session().style().backgroundColor.alpha;
    if (control == "glowRadius") {
      p.setGlowRadius(c.given), stored = session().style().glowRadius;
      EXPECT_TRUE(session().style().glowEnabled);
    }
    EXPECT_DOUBLE_EQ(stored, c.stored) << c.control << " " << c.given;
  }
  EXPECT_EQ(p.fontSpacing(), 0);

  // The same colour again writes nothing; without the selection hook the
  // reset does nothing.
  QSignalSpy writes(&session(), &ProjectSession::styleChanged);
  StyleColorBinding* fill = p.styleColorBinding(u"zhColor"_s);
  fill->set(fill->value());
  EXPECT_EQ(writes.count(), 0);
  session().applyItemStyle = nullptr;
  // The first line is staged with a style of its own, so a reset that cleared it in the draft
  // without the hook would show in the last check.
  selectTwoLines(Style());
  p.resetToGlobalStyle();
  EXPECT_TRUE(hookCalls.empty());
  EXPECT_TRUE((*session().reviewDraftItems())[0].styleOverride.has_value());
}

// Whatever the template, it keeps the block's horizontal place, width and
// line order, stores a clamped vertical place and becomes the marked card.
TEST_F(StylePanelTemplates, EveryTemplateKeepsThePlacementAndIsMarked) {
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session().mediaInfo = MediaProbe::Info(60, 25, 1920, 1080);
  for (const SubtitleStylePreset& preset : SubtitleStylePreset::all()) {
    // The base is the style the previous preset left, so a field that a template fails to write
    // shows up as a leftover of the one before.
    Style base = session().style();
    base.posX = -75;
    base.maxW = 820;
    base.secondLanguageOnTop = true;
    // Far outside the frame, so the clamp has to act for each template. Half of the 1080 height is
    // 540, hence the bound of -540 below.
    base.posY = -2000;
    session().setStyle(base);
    panel().applyTemplate(preset.id);
    const Style& s = session().style();
    EXPECT_EQ(s.posX, -75) << preset.id.toStdString();
    EXPECT_EQ(s.maxW, 820);
    EXPECT_TRUE(s.secondLanguageOnTop);
    ASSERT_TRUE(s.posY.has_value());
    // The limit is asked for with the resulting style, not the base, because the template's sizes
    // have already replaced the old ones when the position is clamped.
    EXPECT_EQ(*s.posY, session().clampedSubtitlePosY(-2000, s)) << preset.id.toStdString();
    EXPECT_GT(*s.posY, -540);
    // Applying a template does not exchange the sizes. The second language is on top here, yet the
    // Chinese line gets the preset's own `zhSize`; the exchange belongs to
    // `setSecondLanguageOnTop`.
    EXPECT_EQ(s.zhSize, preset.zhSize);
    EXPECT_EQ(panel().selectedPresetID(), preset.id);
  }
}

class StylePanelCustom : public test::StylePanelTest {};

TEST_F(StylePanelCustom, SizesKeepToEightAndTheirMaximum) {
  StylePanelModel& p = panel();
  // Sizes are truncated, 55.9 to 55, and then held to 8 to 200, or to at most 160 for the second
  // language.
  p.setZhSize(55.9);
  EXPECT_EQ(session().style().zhSize, 55);
  p.setZhSize(0);
  EXPECT_EQ(session().style().zhSize, 8);
  // From 9 and from 199 one step ends on the bound, and a further step must stay there.
  p.setZhSize(9);
  p.stepZhSize(-1);
  EXPECT_EQ(p.zhSize(), 8);
  p.stepZhSize(-1);
  EXPECT_EQ(p.zhSize(), 8);
  p.setZhSize(199);
  p.stepZhSize(1);
  EXPECT_EQ(p.zhSize(), 200);
  p.stepZhSize(1);
  EXPECT_EQ(p.zhSize(), 200);
  p.setEnSize(159);
  p.stepEnSize(1);
  EXPECT_EQ(p.enSize(), 160);
  p.setEnSize(500);
  EXPECT_EQ(p.enSize(), 160);

  // A stored 0 is read as it is; minus does not raise it.
  Style zero = session().style();
  zero.zhSize = 0;
  session().setStyle(zero);
  EXPECT_EQ(p.zhSize(), 0);
  p.stepZhSize(-1);
  EXPECT_EQ(session().style().zhSize, 0);

  // Widths are rounded first and bounded after: 0.4 becomes 0 and then 1, 2.5 becomes 3, and 9 is
  // held to 8.
  for (const auto& [given, stored] : std::vector<std::pair<double, int>>{{0.4, 1}, {2.5, 3}, {9, 8}}) {
    p.setStrokeWidth(given);
    EXPECT_EQ(session().style().strokeWidth, stored) << given;
  }
}

TEST_F(StylePanelCustom, FontsGoToTheProjectWithoutASelectionAndTextsFollowTheSwitch) {
  // With the scope at `selected` but nothing selected, the font goes to the project style and the
  // hook stays unused.
  session().setStyleScope(ProjectSession::StyleScope::selected);
  const auto& font = session().chineseFonts.at(1);
  panel().selectChineseFont(font.label);
  EXPECT_EQ(session().style().zhFont, font.fontName);
  EXPECT_TRUE(hookCalls.empty());
  EXPECT_EQ(panel().chineseFontLabel(), font.label);

  EXPECT_EQ(panel().colorTooltip(u"描边"_s, false), u"当前无描边"_s);
  EXPECT_EQ(panel().colorTooltip(u"描边"_s, true), u"选择描边颜色"_s);
  // The name tells what a click would do, not the present state: a box that is off offers to
  // enable, one that is on to close.
  EXPECT_EQ(panel().checkBoxAccessibleName(u"描边"_s, false), u"启用描边"_s);
  EXPECT_EQ(panel().checkBoxAccessibleName(u"填充"_s, true), u"关闭填充"_s);
}

class StylePanelPersonal : public test::StylePanelTest {};

TEST_F(StylePanelPersonal, SavingAndApplyingWorkOnTheProjectStyle) {
  StylePanelModel& p = panel();
  EXPECT_EQ(p.personalMenuTitle(), u"我的样式"_s);
  EXPECT_FALSE(p.personalMenuEnabled());
  EXPECT_EQ(p.personalMenuOpacity(), 0.55);

  // The selected line differs from the project on purpose: saving must store the project's size
  // and not this 99, although the scope is `selected`.
  Style own;
  own.zhSize = 99;
  selectTwoLines(own);
  p.saveCurrentStyle();
  const auto saved = session().loadPersonalSubtitleStyles();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].snapshot.makeStyle().zhSize, session().style().zhSize);
  EXPECT_EQ(p.styleActionFeedback(), u"已保存 我的样式 1"_s);
  EXPECT_EQ(p.personalMenuTitle(), u"我的样式 1"_s);
  EXPECT_TRUE(p.personalMenuEnabled());

  // Two styles of one name: the first applies.
  Style first;
  first.zhSize = 61;
  Style second;
  second.zhSize = 62;
  // The pair is written straight to the defaults the session was given, past the panel, so
  // applying by name has to find styles it did not save itself.
  storePersonalSubtitleStyles(*defaults_, {PersonalSubtitleStyle{QUuid::createUuid(), u"同名"_s,
                                                                  QDateTime::currentDateTimeUtc(), ProjectStyleSnapshot(first)},
                                           PersonalSubtitleStyle{QUuid::createUuid(), u"同名"_s,
                                                                  QDateTime::currentDateTimeUtc(), ProjectStyleSnapshot(second)}});
  p.applyPersonalStyle(u"同名"_s);
  // The scope is still `selected` with two lines, yet a personal style goes to the project.
  EXPECT_EQ(session().style().zhSize, 61);
  EXPECT_EQ(p.styleActionFeedback(), u"已应用 同名"_s);
  // The mark is now an id with the "personal-" prefix, so no gallery card may show as selected.
  EXPECT_TRUE(p.selectedPresetID().startsWith(u"personal-"_s));
  for (const QVariant& card : p.templates()) EXPECT_FALSE(card.toMap().value(u"selected"_s).toBool());
  // An unknown name does nothing, and the message of the last successful apply stays.
  p.applyPersonalStyle(u"没有这个"_s);
  EXPECT_EQ(p.styleActionFeedback(), u"已应用 同名"_s);
}

// A card's backdrop: the skin's diagonal gradient without the picture; with
// it, the picture muted and blurred, treated once for all cards of a size.
TEST(StyleTemplateBackdrop, GradientWithoutThePictureAndTheTreatedPictureWithIt) {
  const QSizeF size(160, 88);
  const auto paint = [&size] {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent makes the rounded corner visible to the test: a pixel the backdrop
    // does not paint keeps alpha 0.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    StyleTemplateBackdrop{QColor(200, 0, 0), QColor(0, 0, 200)}.paint(painter, size, 1);
    return image;
  };
  QTemporaryDir resources;
  ASSERT_TRUE(resources.isValid());
  // The folder is still empty, so the picture cannot be found and the gradient has to stand in.
  ResourceImages::setSharedDirectoryForTesting(resources.path());

  const QImage gradient = paint();
  EXPECT_EQ(qAlpha(gradient.pixel(0, 0)), 0);  // the rounded corner is cut
  // The two samples lie near opposite corners, far enough in to miss the rounding: top left is
  // close to the first colour, bottom right to the second.
  EXPECT_GT(qRed(gradient.pixel(14, 14)), 170);
  EXPECT_GT(qBlue(gradient.pixel(145, 73)), 170);
  // Diagonal: it changes along a row too.
  EXPECT_GT(qRed(gradient.pixel(14, 44)), qRed(gradient.pixel(145, 44)) + 40);
  EXPECT_TRUE(StyleTemplateBackdrop::picture(size, 1).isNull());

  // A saturated green picture: muted and darkened, never the gradient.
  QImage green(64, 64, QImage::Format_RGB32);
  green.fill(QColor(0, 255, 0));
  ASSERT_TRUE(green.save(resources.filePath(u"bubble-figure-clean.png"_s)));
  // The lookups above ran while the picture was absent, so the folder is set once more after the
  // file is written.
  ResourceImages::setSharedDirectoryForTesting(resources.path());
  const QImage pictured = paint();
  // The gradient runs from pure red to pure blue and has no green anywhere, so a clearly green
  // centre shows that the picture was used.
  const QColor middle = pictured.pixelColor(80, 44);
  EXPECT_GT(middle.green(), middle.red() + 40);
  EXPECT_GT(middle.red(), 30);  // saturation 0.62 mixes in grey
  EXPECT_LT(middle.green(), 230);
  EXPECT_LT(middle.blue(), 150);
  EXPECT_EQ(qAlpha(pictured.pixel(0, 0)), 0);
  // Equal cache keys mean both calls returned the same image data, so the picture was not treated
  // a second time.
  EXPECT_EQ(StyleTemplateBackdrop::picture(size, 1).cacheKey(), StyleTemplateBackdrop::picture(size, 1).cacheKey());
  // The folder setting outlives this test, while the temporary directory is deleted at its end, so
  // the path must not stay set.
  ResourceImages::setSharedDirectoryForTesting(QString());
}

}  // namespace
