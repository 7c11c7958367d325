/*
 * Checks palette colours and font choices against fixed tables. Palette functions called without a
 * skin read the process-wide one, so the main table is run once after setting each skin, and the
 * fixture forgets the skin afterwards. The forms that take a skin depend on that argument alone,
 * which lets the contrast test run without touching shared state. The font test follows a weight
 * to a font name, then to the installed face that stands in for that name.
 */
#include "appearance/app_font.h"
#include "appearance/app_skin.h"
#include "appearance/skin_palette.h"
#include "platform/text/font_catalogue.h"
#include "support/gui_application.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

QColor rgb(double r, double g, double b, double a = 1) {
  // QColor rounds each component to 16 bits, so exact comparison works as long as both sides start
  // from the same decimals and go through the same conversion.
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor white(double a) { return rgb(1, 1, 1, a); }

class PaletteTest : public ::testing::Test {
 protected:
  // Clean-up only: a test in this fixture sets the skin it needs, and the next test must not
  // inherit it.
  void TearDown() override { AppSkin::forgetCurrentForTesting(); }
};

}  // namespace

TEST(ForestColors, HaveTheirComponentsAndAreShared) {
  struct Row {
    // The functions return a reference, which is what lets the loop compare addresses.
    const QColor& (*color)();
    QColor expected;
  };
  const Row rows[] = {
      {Color::forestDeep1, rgb(0.027, 0.086, 0.065)},   {Color::forestDeep2, rgb(0.045, 0.128, 0.1)},
      {Color::forestDeep3, rgb(0.064, 0.172, 0.135)},   {Color::forestDeep4, rgb(0.09, 0.222, 0.176)},
      {Color::forestDeep5, rgb(0.122, 0.272, 0.218)},   {Color::forestDeep6, rgb(0.15, 0.318, 0.256)},
      {Color::forestGreen, rgb(0.3, 0.64, 0.5)},        {Color::forestMintLight, rgb(0.6, 0.82, 0.71)},
      {Color::forestMint, rgb(0.56, 0.8, 0.69)},        {Color::forestMist, rgb(0.918, 0.957, 0.937)},
      {Color::forestSage, rgb(0.69, 0.8, 0.75)},        {Color::forestPink, rgb(0.945, 0.44, 0.625)},
      {Color::forestPinkLight, rgb(0.975, 0.54, 0.7)},  {Color::forestPinkDeep, rgb(0.78, 0.27, 0.47)},
      {Color::forestBlush, rgb(0.97, 0.7, 0.8)},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.color(), row.expected) << row.expected.name().toStdString();
    // Two calls must give the same object, not two equal copies.
    EXPECT_EQ(&row.color(), &row.color());
    // fromRgbF switches to the extended format for components outside 0 to 1, so the plain format
    // also shows that they are in range.
    EXPECT_EQ(row.color().spec(), QColor::Rgb);
  }
}

TEST_F(PaletteTest, EveryFunctionUnderEverySkin) {
  struct Row {
    const char* name;
    // This pointer type picks the overload without arguments, the one that reads the skin in
    // force. Functions that need arguments, or return a struct, are wrapped in lambdas without
    // captures, which convert to the same type.
    QColor (*function)();
    QColor mint, business, forest;
  };
  // Shared by the link and positive rows, which have the same colour under business only.
  const QColor businessLink = rgb(0.1, 0.48, 1.0);
  const Row rows[] = {
      {"skinTitleInk", skinTitleInk, rgb(0.02, 0.06, 0.04), rgb(0.12, 0.14, 0.18), rgb(0.965, 0.995, 0.98)},
      {"skinHeadingInk", skinHeadingInk, rgb(0.02, 0.06, 0.04), rgb(0.12, 0.14, 0.18), Color::forestMist()},
      {"skinBodyInk", skinBodyInk, rgb(0.075, 0.14, 0.115), rgb(0.22, 0.25, 0.31), Color::forestMist()},
      {"skinBodyInkSoft", skinBodyInkSoft, rgb(0.075, 0.14, 0.115, 0.96), rgb(0.22, 0.25, 0.31, 0.96), white(0.78)},
      {"skinAccent", skinAccent, rgb(0.18, 0.55, 0.43), rgb(0.06, 0.42, 0.96), Color::forestPink()},
      {"skinAccentAlt", skinAccentAlt, rgb(0.72, 0.43, 0.84), rgb(0.12, 0.46, 0.98), Color::forestPink()},
      {"skinAccentSoft", skinAccentSoft, rgb(0.17, 0.5, 0.35), rgb(0.1, 0.48, 1.0), Color::forestGreen()},
      {"skinGreenInk", skinGreenInk, rgb(0.28, 0.72, 0.48), rgb(0.34, 0.68, 1.0), Color::forestGreen()},
      {"skinLinkInk", skinLinkInk, rgb(0.18, 0.45, 0.34), businessLink, Color::forestGreen()},
      {"skinPositiveInk", skinPositiveInk, rgb(0.06, 0.42, 0.28), businessLink, rgb(0.64, 0.96, 0.78)},
      {"skinWarmInk", skinWarmInk, rgb(0.7, 0.39, 0.12), rgb(0.3, 0.33, 0.42), Color::forestBlush()},
      {"skinGoldInk", skinGoldInk, rgb(0.77, 0.61, 0.28), rgb(0.42, 0.66, 1.0), Color::forestBlush()},
      {"skinHairline", skinHairline, rgb(0.1, 0.38, 0.27, 0.46), rgb(0.3, 0.3, 0.32, 0.34), rgb(0.56, 0.8, 0.69, 0.26)},
      {"skinChipFill", skinChipFill, rgb(0.88, 0.88, 0.89), rgb(0.88, 0.88, 0.89), Color::forestDeep3()},
      {"skinChipInk", skinChipInk, rgb(0.18, 0.52, 0.98), rgb(0.18, 0.52, 0.98), Color::forestMintLight()},
      {"skinDeepAccent", skinDeepAccent, rgb(0.1, 0.38, 0.27), rgb(0.04, 0.34, 0.88), rgb(0.055, 0.31, 0.22)},
      {"skinAccentStrong", skinAccentStrong, rgb(0.045, 0.31, 0.245), rgb(0.08, 0.43, 0.96), Color::forestPink()},
      {"skinOnAccentInk", skinOnAccentInk, white(1), white(1), Color::forestDeep1()},
      {"skinGlassHoverFill", skinGlassHoverFill, white(0.76), white(0.92), Color::forestDeep6()},
      {"skinTranslucentTint", skinTranslucentTint, rgb(0.1, 0.38, 0.27, 0.46), rgb(0.3, 0.33, 0.4, 0.22),
       rgb(0.56, 0.8, 0.69, 0.24)},
      {"skinShadow", skinShadow, rgb(0.1, 0.13, 0.18, 0.16), rgb(0.1, 0.13, 0.18, 0.2), rgb(0.1, 0.13, 0.18, 0.34)},
      {"skinPageBackground", skinPageBackground, rgb(0.925, 0.965, 0.95), rgb(0.925, 0.925, 0.935),
       Color::forestDeep2()},
      {"skinPanelFill", skinPanelFill, white(0.64), white(0.52), rgb(0.09, 0.222, 0.176, 0.9)},
      {"skinPanelFillColor", skinPanelFillColor, rgb(0.978, 0.99, 0.985), rgb(0.965, 0.972, 0.985),
       Color::forestDeep4()},
      {"skinGlassFill(0.78, 0.96)", [] { return skinGlassFill(0.78, 0.96); }, white(0.96), white(0.78),
       Color::forestDeep5()},
      {"skinGlassFill(0.2, 0.3)", [] { return skinGlassFill(0.2, 0.3); }, white(0.3), white(0.2),
       Color::forestDeep5()},
      {"skinMatteBackground", [] { return skinMatteBackground().page; }, rgb(0.925, 0.965, 0.95),
       rgb(0.925, 0.925, 0.935), Color::forestDeep2()},
  };
  for (AppSkin skin : {AppSkin(AppSkin::mint), AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    // Sets the process-wide skin directly, with no controller involved.
    AppSkin::setCurrent(skin);
    for (const Row& row : rows) {
      // Mint is the fall-through case, so a skin added to the loop would be compared with the mint
      // column until it gets one of its own.
      const QColor expected = skin == AppSkin::forest ? row.forest : skin == AppSkin::business ? row.business : row.mint;
      const QColor actual = row.function();
      EXPECT_EQ(actual, expected) << row.name << " under " << skin.rawValue().toStdString() << ": "
                                  << actual.name(QColor::HexArgb).toStdString() << " instead of "
                                  << expected.name(QColor::HexArgb).toStdString();
      EXPECT_EQ(actual.spec(), QColor::Rgb) << row.name;
    }
    // Under mint both flags are false, so dark and business are not opposites.
    EXPECT_EQ(skinMatteBackground().dark, skin == AppSkin::forest);
    EXPECT_EQ(skinMatteBackground().business, skin == AppSkin::business);
  }
  AppSkin::setCurrent(AppSkin::forest);
  // Forest has one pink for both accents, while the other two skins keep them apart.
  EXPECT_EQ(skinAccent(), skinAccentAlt());
  // Forest ignores both alphas and gives an opaque fill, so 0.2 and 0.3 leave no trace here.
  EXPECT_EQ(skinGlassFill(0.2, 0.3).alphaF(), 1.0f);
  AppSkin::setCurrent(AppSkin::business);
  EXPECT_EQ(skinPositiveInk(), skinLinkInk());
  // The skin-taking form does not read the skin in force.
  EXPECT_EQ(skinGlassFill(AppSkin::mint, 0.78, 0.96), white(0.96));
}

// Text on the accent fills of the two skins the window offers reads at
// 4.5:1 or better (the usual rule for text of its size).
TEST(SkinPalette, TextOnTheAccentReads) {
  // Relative luminance: each channel is made linear, then weighted by how bright it looks. White
  // gives 1 and black 0.
  const auto luminance = [](QColor c) {
    // The sRGB curve is a straight line near black and a power curve above it, so the two ranges
    // need their own formulas.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const auto contrast = [&](QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the ratio
    // is at least 1. White on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  // Mint is left out on purpose, as the window does not offer it. Business is close to the limit:
  // white on its accent comes to about 4.7, so a slightly lighter blue would fail.
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)})
    for (const QColor& fill : {skinAccent(skin), skinAccentStrong(skin)})
      EXPECT_GE(contrast(skinOnAccentInk(skin), fill), 4.5) << skin.rawValue().toStdString() << ' '
                                                            << fill.name().toStdString();
}

TEST(AppFont, NamesByWeightAndDrawsWithAnInstalledNotoFace) {
  // Font look-up in Qt needs a running GUI application.
  test::ensureGuiApplication();
  struct Row {
    QFont::Weight weight;
    const char* name;
    const char* face;  // the installed style it draws with
  };
  // Bold and heavier share one name, DemiBold and Medium the next, and Normal and lighter the
  // last. Only the first group draws bold: DemiBold is named Medium but drawn with the Regular
  // face.
  const Row rows[] = {
      {QFont::Black, "PingFangSC-Semibold", "Bold"},  {QFont::ExtraBold, "PingFangSC-Semibold", "Bold"},
      {QFont::Bold, "PingFangSC-Semibold", "Bold"},   {QFont::DemiBold, "PingFangSC-Medium", "Regular"},
      {QFont::Medium, "PingFangSC-Medium", "Regular"}, {QFont::Normal, "PingFangSC-Regular", "Regular"},
      {QFont::Light, "PingFangSC-Regular", "Regular"}, {QFont::ExtraLight, "PingFangSC-Regular", "Regular"},
      {QFont::Thin, "PingFangSC-Regular", "Regular"},
  };
  for (const Row& row : rows) {
    const AppFont font = appFont(13, row.weight);
    EXPECT_EQ(font, (AppFont{QString::fromLatin1(row.name), 13})) << row.name;
    const ResolvedFont resolved = FontCatalogue::shared().resolve(font.postScriptName);
    // The name is not that of the face it draws with, so it has to be resolved as an alias.
    EXPECT_EQ(resolved.resolution, FontResolution::alias) << row.name;
    EXPECT_EQ(resolved.face.family, u"Noto Sans CJK SC"_s) << row.name;
    EXPECT_EQ(resolved.face.style, QString::fromLatin1(row.face)) << row.name;
    const QFont drawn = font.font();
    EXPECT_EQ(drawn.pointSizeF(), 13);
    // QFontInfo reports the font that was really matched, not the one asked for, so this fails on
    // a machine without the Noto family.
    EXPECT_EQ(QFontInfo(drawn).family(), u"Noto Sans CJK SC"_s) << row.name;
    // Wrapped in QByteArray so that the text is compared and not two pointers.
    EXPECT_EQ(QFontInfo(drawn).bold(), QByteArray(row.face) == "Bold") << row.name;
  }
}
