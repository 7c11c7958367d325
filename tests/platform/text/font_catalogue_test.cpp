// The installed-font catalogue and the text measurer over the fonts the
// install script provides (Noto CJK, LXGW WenKai, Inter, Liberation).

#include "platform/text/font_catalogue.h"
#include "platform/text/font_text_measurer.h"
#include "support/gui_application.h"
#include "support/named_fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFile>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;

// Depends on the fonts being installed on the machine. One lookup accepts both family names and
// PostScript names: a family name gives its Regular face, while a PostScript name gives exactly
// the face it names.
TEST(FontCatalogue, FindsInstalledFamiliesAndPostScriptNames) {
  const FontCatalogue& fonts = FontCatalogue::shared();
  const auto family = fonts.installedFace(u"Noto Sans CJK SC"_s);
  ASSERT_TRUE(family);
  EXPECT_EQ(family->style, u"Regular"_s);
  EXPECT_EQ(family->postScriptName, u"NotoSansCJKsc-Regular"_s);

  const auto bold = fonts.installedFace(u"NotoSansCJKsc-Bold"_s);
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->family, u"Noto Sans CJK SC"_s);
  EXPECT_EQ(bold->style, u"Bold"_s);
  EXPECT_GE(bold->weight, 700);

  // Family names match whatever their case. The names below must all miss, including the empty one
  // and "Noto", which is merely the start of installed family names.
  EXPECT_TRUE(fonts.hasFont(u"noto sans cjk sc"_s));
  EXPECT_TRUE(fonts.hasFont(u"霞鹜文楷"_s));  // a localised family name
  for (const QString& name : {u"PingFangSC-Medium"_s, u"InaiMathi"_s, u""_s, u"Noto"_s})
    EXPECT_FALSE(fonts.hasFont(name)) << name.toStdString();
}

// Covers the three outcomes of resolve: the name is installed, it maps to an installed substitute,
// or neither holds and the semibold fallback is used. A face comes back in every case, and the
// resolution value tells the caller which one happened.
TEST(FontCatalogue, ResolvesStoredNamesThroughAliasesElseTheSemiboldFallback) {
  const FontCatalogue& fonts = FontCatalogue::shared();
  struct Case {
    QString name;
    FontResolution resolution;
    QString family;
  };
  // The fallback rows take their expected family from the catalogue itself, so the test doesn't
  // tie the fallback to one font.
  const Case cases[] = {
      {u"Noto Serif CJK SC"_s, FontResolution::installed, u"Noto Serif CJK SC"_s},
      {u"PingFangSC-Medium"_s, FontResolution::alias, u"Noto Sans CJK SC"_s},
      {u"PingFang SC"_s, FontResolution::alias, u"Noto Sans CJK SC"_s},
      {u"Songti SC"_s, FontResolution::alias, u"Noto Serif CJK SC"_s},
      {u"STKaiti"_s, FontResolution::alias, u"LXGW WenKai"_s},
      {u"HelveticaNeue-Bold"_s, FontResolution::alias, u"Liberation Sans"_s},
      {u"SFProText-Regular"_s, FontResolution::alias, u"Inter"_s},
      {u"InaiMathi"_s, FontResolution::fallback, fonts.semiboldFallback().family},
      {u"No Such Font"_s, FontResolution::fallback, fonts.semiboldFallback().family},
  };
  for (const Case& c : cases) {
    const ResolvedFont r = fonts.resolve(c.name);
    EXPECT_EQ(r.resolution, c.resolution) << c.name.toStdString();
    EXPECT_EQ(r.face.family, c.family) << c.name.toStdString();
  }
  // The alias supplies the family, but the "-Bold" in the requested name still picks the style
  // within it.
  EXPECT_EQ(fonts.resolve(u"HelveticaNeue-Bold"_s).face.style, u"Bold"_s);  // the weight the name asks for
  EXPECT_GE(fonts.semiboldFallback().weight, 600);
  EXPECT_FALSE(fonts.semiboldFallback().family.isEmpty());
}

// canLoad is stricter than hasFont and resolve: it takes no alias, no family name and no
// difference in case. The fonts are written before the catalogue over the folder is made.
TEST(FontCatalogue, LoadsOnlyExactPostScriptOrFullNamesOfItsFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_FALSE(test::writeNamedFont(folder.path(), u"PingFang SC"_s, u"Light"_s, u"PingFangSC-Light"_s,
                                    u"PingFang SC Light"_s).isEmpty());
  // The full name here equals the family name, so "LXGW WenKai Lite" is loadable as a full name.
  // "PingFang SC" is not, because the full name of that face is "PingFang SC Light".
  ASSERT_FALSE(test::writeNamedFont(folder.path(), u"LXGW WenKai Lite"_s, u"Regular"_s, u"LXGWWenKaiLite-Regular"_s,
                                    u"LXGW WenKai Lite"_s).isEmpty());
  const auto fonts = FontCatalogue::overFolder(folder.path());
  struct Case {
    QString name;
    bool loadable;
  };
  const Case cases[] = {
      {u"PingFangSC-Light"_s, true},       {u"PingFang SC Light"_s, true},  // PostScript and full name
      {u"LXGW WenKai Lite"_s, true},       {u"pingfangsc-light"_s, false},   // exact, case included
      {u"PingFangSC-Regular"_s, false},    {u"PingFang SC"_s, false},        // no substitute, no family
      {u"Noto Sans CJK SC"_s, false},      {QString(), false},               // installed elsewhere only
  };
  for (const Case& c : cases) EXPECT_EQ(fonts->canLoad(c.name), c.loadable) << c.name.toStdString();
  // A folder that doesn't exist acts as an empty catalogue: the lookup gives nullopt and doesn't
  // turn to the fonts of the system.
  EXPECT_TRUE(FontCatalogue::overFolder(folder.filePath(u"missing"_s))->installedFace(u"PingFangSC-Light"_s) ==
              std::nullopt);
}

// canCreate is looser than canLoad: a name also passes when the face its alias leads to is in the
// folder. It still fails when that face is absent, however well the alias is known.
TEST(FontCatalogue, CreatesNamesWhoseOwnOrAliasFaceIsInItsFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_FALSE(test::writeNamedFont(folder.path(), u"Noto Sans CJK SC"_s, u"Regular"_s, u"NotoSansCJKsc-Regular"_s,
                                    u"Noto Sans CJK SC"_s).isEmpty());
  ASSERT_FALSE(test::writeNamedFont(folder.path(), u"LXGW WenKai"_s, u"Regular"_s, u"LXGWWenKai-Regular"_s,
                                    u"LXGW WenKai"_s).isEmpty());
  ASSERT_FALSE(test::writeNamedFont(folder.path(), u"Moon Stars Kai"_s, u"Regular"_s, u"MoonStarsKai-Regular"_s,
                                    u"Moon Stars Kai"_s).isEmpty());
  const auto fonts = FontCatalogue::overFolder(folder.path());
  struct Case {
    QString name;
    bool creatable;
  };
  // With one sans and two Kai faces present, "PingFangSC-Light" passes through the sans alias,
  // whereas "STSongti-SC-Bold" fails because its serif face isn't there. Empty and blank names are
  // refused as well.
  const Case cases[] = {
      {u"Moon Stars Kai"_s, true},          {u"PingFangSC-Light"_s, true},    // itself; sans alias
      {u"HiraginoSansGB-W6"_s, true},       {u"STKaitiSC-Bold"_s, true},      // sans alias; Kai alias
      {u"LXGW WenKai Lite"_s, true},        {u"STSongti-SC-Bold"_s, false},   // Kai; no serif face here
      {u"MaShanZheng-Regular"_s, false},    {u"STFangsong"_s, false},         // neither nor an alias
      {QString(), false},                   {u"  "_s, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fonts->canCreate(c.name), c.creatable) << c.name.toStdString();
}

// The registration affects the fontconfig state of the whole process and is not undone here, so
// the probe name must not be used by other tests that expect it to be absent.
TEST(FontCatalogue, TheSharedCatalogueSeesFontsTheProcessRegistersLater) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = test::writeNamedFont(folder.path(), u"Vorlane Probe"_s, u"Regular"_s, u"VorlaneProbe-Regular"_s,
                                            u"Vorlane Probe Regular"_s);
  ASSERT_FALSE(path.isEmpty());
  const FontCatalogue& fonts = FontCatalogue::shared();
  // Asked before the font is registered on purpose: if the catalogue kept this negative answer,
  // the same question below would still fail.
  EXPECT_FALSE(fonts.canLoad(u"VorlaneProbe-Regular"_s));
  // A null config means the current one of fontconfig. The temporary from encodeName lives until
  // the end of the full expression, so the pointer stays valid during the call.
  ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(QFile::encodeName(path).constData())));
  EXPECT_TRUE(fonts.canLoad(u"VorlaneProbe-Regular"_s));
  EXPECT_TRUE(fonts.canLoad(u"Vorlane Probe Regular"_s));
}

TEST(FontTextMeasurer, MeasuresWithTheResolvedFontAndLetterSpacing) {
  // Qt needs a GUI application object before fonts can be used, so this comes ahead of any
  // measuring.
  test::ensureGuiApplication();
  const TextMeasurer& m = TextMeasurer::system();
  const QString font = u"Noto Sans CJK SC"_s;
  // Two ideographs at size 55 give 2 × 55 = 110; the tolerance of 2 allows for small differences
  // in font advances.
  const double two = m.width(u"你好"_s, font, 55, 0);
  EXPECT_NEAR(two, 110, 2);  // CJK ideographs are one em wide
  // Two characters with spacing 10 add 20. Spacing placed only between characters would add 10 and
  // fail.
  EXPECT_NEAR(m.width(u"你好"_s, font, 55, 10) - two, 20, 0.5);  // spacing after each character
  EXPECT_EQ(m.width(QString(), font, 55, 0), 0);
  EXPECT_GT(m.width(u"Hello"_s, u"InaiMathi"_s, 40, 0), 40);  // the fallback still measures

  // Ascent and descent are both expected as positive distances, and leading may be zero. The
  // limits are loose, as exact values depend on the font file.
  const FontLineMetrics metrics = m.lineMetrics(font, 55);
  EXPECT_GT(metrics.ascent, 40);
  EXPECT_GT(metrics.descent, 5);
  EXPECT_GE(metrics.leading, 0);

  // The alias draws with the Noto face, not a silent substitute.
  EXPECT_EQ(QFontInfo(FontTextMeasurer::font(u"PingFangSC-Medium"_s, 55)).family(), u"Noto Sans CJK SC"_s);
}

}  // namespace
}  // namespace vorlane
