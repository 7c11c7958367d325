/*
 * Checks that known symbol names give an outline and visible ink, that an unknown name gives empty
 * results, and that an icon is centred, sized and tinted as asked. The two helpers measure a
 * rendered image by its alpha, so the tests judge what was drawn and not just what was requested.
 */
#include "appearance/symbols.h"

#include <gtest/gtest.h>

using namespace vorlane;

namespace {

// Every symbol the interface names, as its views give them.
const char* const kSymbolNames[] = {
    "arrow.clockwise", "arrow.down.circle.fill", "arrow.down.to.line.compact", "arrow.left.arrow.right",
    "arrow.up.left.and.arrow.down.right", "arrow.uturn.backward", "arrow.uturn.forward", "bell",
    "captions.bubble", "character.bubble", "checklist", "checkmark", "checkmark.circle", "checkmark.circle.fill",
    "checkmark.seal", "checkmark.shield", "checkmark.square.fill", "chevron.down", "chevron.left", "chevron.up",
    "doc.text", "ellipsis", "ellipsis.circle", "exclamationmark.circle", "exclamationmark.circle.fill",
    "exclamationmark.icloud", "exclamationmark.triangle.fill", "eye", "eye.slash", "figure.run", "gift.fill",
    "gobackward.5", "goforward.5", "lock.badge.checkmark", "magnifyingglass", "megaphone.fill", "minus",
    "minus.circle", "minus.magnifyingglass", "paintbrush", "paintpalette", "paintpalette.fill", "pause.fill",
    "pencil", "person.crop.circle", "person.fill", "pip.enter", "play.fill", "plus", "plus.circle",
    "plus.magnifyingglass", "rectangle.portrait.and.arrow.right", "rectangle.stack", "repeat.circle",
    "repeat.circle.fill", "square", "square.and.arrow.down", "square.and.arrow.up", "square.stack.3d.up.fill",
    "text.alignleft", "text.badge.plus", "text.book.closed", "text.bubble", "trash", "tray", "tray.full",
    "triangle.fill", "waveform", "waveform.badge.minus", "waveform.badge.plus", "xmark", "xmark.circle.fill",
};

// Any alpha above zero counts, faint antialiased edges included. The comparison adds 0 or 1 to the
// count.
int opaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  return count;
}

// Uniting a null QRect with a pixel's rectangle gives that rectangle, so the first inked pixel
// starts the bounds. An image without ink returns a null rectangle.
QRect inkBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

}  // namespace

TEST(Symbols, EveryNamedSymbolHasAnOutlineInsideItsSquare) {
  for (const char* name : kSymbolNames) {
    SCOPED_TRACE(name);
    const QString symbol = QString::fromLatin1(name);
    ASSERT_TRUE(hasSymbol(symbol));
    const QPainterPath path = symbolPath(symbol, 20);
    EXPECT_FALSE(path.isEmpty());
    // Allows an outline to pass the 20-unit square by half a unit on a side, from -0.5 to 20.5.
    EXPECT_TRUE(QRectF(-0.5, -0.5, 21, 21).contains(path.boundingRect()));
    EXPECT_GT(opaquePixels(iconImage(symbol, 20)), 10);
  }
}

TEST(Symbols, UnknownNamesDrawNothingAndNeverFail) {
  EXPECT_FALSE(hasSymbol(QStringLiteral("no.such.symbol")));
  EXPECT_TRUE(symbolPath(QStringLiteral("no.such.symbol"), 20).isEmpty());
  // An unknown name still gets an image of the requested size, fully transparent. Only a side of 0
  // is expected to give a null image, even for a known name.
  const QImage empty = iconImage(QStringLiteral("no.such.symbol"), 22);
  EXPECT_EQ(empty.size(), QSize(22, 22));
  EXPECT_EQ(opaquePixels(empty), 0);
  EXPECT_TRUE(iconImage(QStringLiteral("xmark"), 0).isNull());
}

TEST(Symbols, IconImageCentresTheSymbolInItsSquareInTheCallersTint) {
  struct Case {
    double side, symbolSize, ratio;
  };
  // The second case covers a device pixel ratio of 2, and the last a symbol larger than its
  // square.
  for (const Case& c : {Case{28, 13, 1}, Case{22, 13, 2}, Case{20, 20, 1}, Case{10, 13, 1}}) {
    SCOPED_TRACE(c.side);
    const QImage image = iconImage(QStringLiteral("circle.fill"), c.side, QColor(200, 40, 90), c.ratio, c.symbolSize);
    EXPECT_EQ(image.size(), QSize(int(c.side * c.ratio), int(c.side * c.ratio)));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(c.side, c.side));
    // The ink sits centred; a symbol larger than the square shrinks to it.
    const QRect ink = inkBounds(image);
    // The symbol's size in device pixels: {22, 13, 2} gives 13 * 2 = 26, so its ink may be 20.8 to
    // 27 wide, while {10, 13, 1} is capped by the side and gives 10.
    const double em = std::min(c.symbolSize, c.side) * c.ratio;
    // QRect::center() names a whole pixel, so half a pixel is added to reach that pixel's middle.
    // Ink over pixels 0 to 9 gives 4 + 0.5 against a true centre of 5, which the tolerance of 1
    // absorbs.
    EXPECT_NEAR(ink.center().x() + 0.5, image.width() / 2.0, 1.0);
    EXPECT_NEAR(ink.center().y() + 0.5, image.height() / 2.0, 1.0);
    EXPECT_LE(ink.width(), em + 1);
    EXPECT_GE(ink.width(), em * 0.8);
    // The middle is fully covered by the shape, so the tint can be compared exactly, without edge
    // blending.
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_EQ(centre, QColor(200, 40, 90));
  }
}
