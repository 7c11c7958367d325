/*
 * Tests how a timeline tile's colours, label and cached drawing follow from a TimelineBlockFace
 * value. The face() helper builds that value, and the look, text and cache calls take it as input.
 * The skin in force is a second input beside the face's own skin: the title ink depends on it, and
 * the cache draws again when it changes. Tests that depend on it therefore set it first, and the
 * fixture forgets it afterwards.
 */
#include "appearance/skin_palette.h"
#include "appearance/timeline_block_face.h"
#include "support/gui_application.h"
#include "support/view/view_test.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor white(double a) { return rgb(1, 1, 1, a); }

// Fills the face by position, so the values must stay in the order of its fields. The colours and
// the help text are fixed, so two calls with the same arguments give equal faces, which the
// equality and cache checks rely on.
TimelineBlockFace face(AppSkin skin, bool active, bool overlapping = false, QString label = u"字幕一行"_s,
                       double width = 120) {
  return {label, width, active, rgb(0.3, 0.55, 0.9, 0.28), rgb(0.2, 0.4, 0.8, 0.6), overlapping, skin, u"00:01"_s};
}

class TimelineBlockFaceTest : public ::testing::Test {
 protected:
  // Font metrics and text drawing need a QGuiApplication to exist first.
  void SetUp() override { test::ensureGuiApplication(); }
  void TearDown() override { AppSkin::forgetCurrentForTesting(); }
};

}  // namespace

TEST_F(TimelineBlockFaceTest, LookPerSkinAndState) {
  // One input state with its expected look. The ring has no column because these faces do not
  // overlap, and check() expects it to be fully transparent.
  struct Row {
    AppSkin skin;
    bool active;
    QColor ink;
    QFont::Weight weight;
    QColor base;
    QColor sheen;
    ButtonShadow shadow;
  };
  AppSkin::setCurrent(AppSkin::business);
  // Read while business is in force, since the ink follows the current skin. For the same reason
  // the business rows are checked before the switch to forest.
  const QColor title = skinTitleInk();
  const Row businessRows[] = {
      {AppSkin::business, false, at(title, 0.88), QFont::Medium, white(0.55), white(0.32),
       {rgb(0.32, 0.32, 0.33, 0.12), 3, QPointF(0, 1)}},
      {AppSkin::business, true, at(title, 0.98), QFont::Bold, white(0.55), white(0.32),
       {rgb(0.32, 0.32, 0.33, 0.2), 5, QPointF(0, 2)}},
  };
  const Row forestRows[] = {
      {AppSkin::forest, false, rgb(0.016, 0.09, 0.065, 0.94), QFont::Medium, Color::forestDeep3(), white(0.18),
       {rgb(0, 0, 0, 0.38), 3, QPointF(0, 1)}},
      {AppSkin::forest, true, white(0.98), QFont::Bold, Color::forestDeep3(), white(0.18),
       {rgb(0, 0, 0, 0.5), 5, QPointF(0, 2)}},
      {AppSkin::mint, false, white(0.92), QFont::Medium, white(0.35), QColor(Qt::transparent),
       {QColor(Qt::transparent), 3, QPointF(0, 1)}},
  };
  auto check = [](const Row& row) {
    const TimelineBlockFaceLook look = timelineBlockFaceLook(face(row.skin, row.active));
    EXPECT_EQ(look.ink, row.ink) << row.skin.rawValue().toStdString() << row.active;
    EXPECT_EQ(look.weight, row.weight);
    EXPECT_EQ(look.base, row.base);
    EXPECT_EQ(look.sheen, row.sheen);
    EXPECT_EQ(look.shadow, row.shadow);
    EXPECT_EQ(look.ring.alpha(), 0);
  };
  for (const Row& row : businessRows) check(row);
  AppSkin::setCurrent(AppSkin::forest);
  // The mint row is checked with forest still in force, so its white ink at 0.92 has to come from
  // the face's own skin.
  for (const Row& row : forestRows) check(row);
  EXPECT_EQ(timelineBlockFaceLook(face(AppSkin::forest, false, true)).ring, at(Color::forestBlush(), 0.95));
}

TEST_F(TimelineBlockFaceTest, LabelStaysOnOneLineAndEqualityCountsEveryField) {
  const TimelineBlockFace longLabel = face(AppSkin::business, false, false, u"这是一行很长很长的字幕文字，放不下"_s, 90);
  const QString shown = timelineBlockFaceText(longLabel);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(u'\n'));
  // The label may use the tile's width less 12, here 78. The font is the inactive one, to match
  // the face being measured.
  EXPECT_LE(QFontMetricsF(timelineBlockFaceFont(false)).horizontalAdvance(shown), 90 - 12);
  EXPECT_EQ(timelineBlockFaceText(face(AppSkin::business, false, false, u"短"_s, 90)), u"短"_s);
  // A width of 10 is less than the 12 taken off above, so the label is empty and not a lone
  // ellipsis.
  EXPECT_TRUE(timelineBlockFaceText(face(AppSkin::business, false, false, u"短"_s, 10)).isEmpty());

  TimelineBlockFace other = face(AppSkin::business, false);
  EXPECT_EQ(other, face(AppSkin::business, false));
  EXPECT_EQ(qHash(other), qHash(face(AppSkin::business, false)));
  other.help = u"00:02"_s;
  EXPECT_NE(other, face(AppSkin::business, false));
  other = face(AppSkin::business, false);
  // Moves the width from 120 to the very next double, which shows that equality allows no
  // tolerance.
  other.width = std::nextafter(other.width, 1000.0);
  EXPECT_NE(other, face(AppSkin::business, false));
}

TEST_F(TimelineBlockFaceTest, NarrowTilesStillDrawAndTheCacheRedrawsOnlyChangedFaces) {
  AppSkin::setCurrent(AppSkin::business);
  QImage canvas(60, 50, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  TimelineBlockFaceCache cache;
  {
    // Scoped so that the painter has finished before the canvas is read below.
    QPainter painter(&canvas);
    cache.paint(painter, QPointF(20, 10), face(AppSkin::business, false, false, u"长标签"_s, 8), 1);
  }
  EXPECT_GT(qAlpha(canvas.pixel(24, 23)), 100);  // the tile, with no room for text
  // The tile is 8 wide and starts at x 20, so 24 is its middle and 35 lies 7 past its right edge
  // at 28.
  EXPECT_EQ(qAlpha(canvas.pixel(35, 23)), 0);

  QImage other(400, 60, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&other);
  for (int i = 0; i < 3; ++i) cache.paint(painter, QPointF(10 + i * 20, 10), face(AppSkin::business, true), 1);
  // The narrow face above was the first rendering. The three paints at x 10, 30 and 50 add just
  // one more, because the position is not part of what the cache tells faces apart by.
  EXPECT_EQ(cache.renderCount(), 2);
  cache.paint(painter, QPointF(10, 10), face(AppSkin::business, true, true), 1);
  EXPECT_EQ(cache.renderCount(), 3);
  AppSkin::setCurrent(AppSkin::forest);  // the title ink follows the skin in force
  cache.paint(painter, QPointF(10, 10), face(AppSkin::business, true, true), 1);
  EXPECT_EQ(cache.renderCount(), 4);
  // The rendering made under business is still held beside the forest one, so a skin change adds
  // an entry and drops none here.
  EXPECT_EQ(cache.size(), 4u);
}

TEST_F(TimelineBlockFaceTest, RowOfFacesInEveryState) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    AppSkin::setCurrent(skin);
    QImage row(448, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled first. The backdrop matters to the
    // picture because tile colours are partly transparent.
    row.fill(skin == AppSkin::forest ? Color::forestDeep2() : rgb(0.86, 0.87, 0.89));
    QPainter painter(&row);
    TimelineBlockFaceCache cache;
    const TimelineBlockFace faces[] = {
        face(skin, false, false, u"字幕一行"_s, 96),
        face(skin, true, false, u"字幕一行"_s, 96),
        face(skin, false, true, u"字幕一行"_s, 96),
        face(skin, false, false, u"放不下的一整行长字幕"_s, 80),
        face(skin, false, false, u"窄"_s, 10),
    };
    double x = 8;
    for (const TimelineBlockFace& f : faces) {
      cache.paint(painter, QPointF(x, 10), f, 1);
      // With gaps of 10 the tiles start at 8, 114, 220, 326 and 416. The last ends at 426, inside
      // the row's 448.
      x += f.width + 10;
    }
    // Ends the painting explicitly, since the painter is still in scope when the row is compared.
    painter.end();
    EXPECT_TRUE(
        test::matchesReference(row, u"appearance/references/block_faces_"_s + skin.rawValue() + u".png"_s));
  }
}
