#include "appearance/look_picture_cache.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace vorlane;

namespace {

// A look with antialiased edges, a translucent gradient and a stroke.
void paintLook(QPainter& p, const QColor& colour) {
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(3.3, 2.7, 40.2, 17.1), 8.5, 8.5);
  QLinearGradient fill(0, 0, 40, 20);
  fill.setColorAt(0, colour);
  fill.setColorAt(1, QColor(20, 40, 200, 90));
  p.fillPath(shape, fill);
  p.setPen(QPen(QColor(255, 255, 255, 150), 1.3));
  p.drawPath(shape);
}

QImage cleared(QSize pixels, double ratio) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

// On a cleared item at whole device pixels the kept picture is the painting,
// pixel for pixel, at one and two pixels a point, whether the scale comes
// from the device or from the painter.
TEST(LookPictureCache, AKeptLookIsThePaintedLook) {
  const QSizeF size(47, 23);
  for (double ratio : {1.0, 2.0}) {
    for (bool deviceScale : {true, false}) {
      SCOPED_TRACE(testing::Message() << ratio << " " << deviceScale);
      LookPictureCache cache;
      QImage direct = cleared((size * ratio).toSize(), deviceScale ? ratio : 1);
      {
        QPainter p(&direct);
        if (!deviceScale) p.scale(ratio, ratio);
        paintLook(p, QColor(240, 120, 60, 220));
      }
      for (int round = 0; round < 2; ++round) {
        QImage kept = cleared((size * ratio).toSize(), deviceScale ? ratio : 1);
        {
          QPainter p(&kept);
          if (!deviceScale) p.scale(ratio, ratio);
          // The scene graph clips to the item's own rectangle.
          p.setClipRect(QRectF(QPointF(0, 0), size));
          cache.draw(p, size, "orange", [](QPainter& q) { paintLook(q, QColor(240, 120, 60, 220)); });
        }
        EXPECT_EQ(kept, direct);
      }
      EXPECT_EQ(cache.renders(), 1);
    }
  }
}

// Each look of the last two is kept; a third pushes out the oldest.
TEST(LookPictureCache, KeepsTheLastTwoLooks) {
  const QSizeF size(47, 23);
  LookPictureCache cache;
  QImage target = cleared(size.toSize(), 1);
  auto draw = [&](const QByteArray& key) {
    target.fill(Qt::transparent);
    QPainter p(&target);
    cache.draw(p, size, key, [&](QPainter& q) { paintLook(q, key == "a" ? Qt::red : key == "b" ? Qt::green : Qt::blue); });
  };
  for (const char* key : {"a", "b", "a", "b"}) draw(key);
  EXPECT_EQ(cache.renders(), 2);
  draw("c");
  draw("b");
  EXPECT_EQ(cache.renders(), 3);
  draw("a");
  EXPECT_EQ(cache.renders(), 4);
}

// Where a picture would not give the painting's pixels (a translucent or
// other blend, a clip inside the item, a scale off the pixel grid), the look
// is painted as before and nothing is kept.
TEST(LookPictureCache, PaintsDirectlyWhereAPictureWouldDiffer) {
  const QSizeF size(47, 23);
  struct Case {
    const char* name;
    std::function<void(QPainter&)> setUp;
  };
  const std::vector<Case> cases{
      {"opacity", [](QPainter& p) { p.setOpacity(0.5); }},
      {"blend", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }},
      {"clip", [](QPainter& p) { p.setClipRect(QRectF(5, 5, 10, 10)); }},
      {"scale", [](QPainter& p) { p.scale(1.37, 1.37); }},
      {"move", [](QPainter& p) { p.translate(0.5, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookPictureCache cache;
    QImage direct = cleared(QSize(80, 40), 1), kept = direct;
    {
      QPainter p(&direct);
      c.setUp(p);
      paintLook(p, Qt::magenta);
    }
    {
      QPainter p(&kept);
      c.setUp(p);
      cache.draw(p, size, "look", [](QPainter& q) { paintLook(q, Qt::magenta); });
    }
    EXPECT_EQ(kept, direct);
    EXPECT_EQ(cache.renders(), 0);
  }
}
