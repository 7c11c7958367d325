/*
 * Loads the workbench's preview stack into a test window and checks what it draws and which layout
 * it shows. A session with one subtitle line is opened at a given video size, the stack is loaded
 * around that view, and two scheduler turns must run before its panes appear. The drawing test
 * subtracts a picture without text from one with text and compares what is left with the burned-in
 * layers at the canvas's scale. The layout tests look items up by object name, compare the window
 * with reference images and click through the tabs.
 */
#include "workbench_test_support.h"

#include "appearance/skin_controller.h"
#include "export/burned_subtitle_layers.h"
#include "support/view/view_test.h"
#include "ui/workbench/workbench_stack_geometry.h"

#include <QPainter>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;

namespace {

const QUrl kStack(u"qrc:/qt/qml/Vorlane/Workbench/WorkbenchPreviewStack.qml"_s);

class WorkbenchPreviewViewTest : public test::WorkbenchTest {
 protected:
  // The skin lives in a shared controller that outlasts the test, so a skin set by one test would
  // reach the pictures of the next. It goes back to business whatever the test chose.
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    test::WorkbenchTest::TearDown();
  }
  // The frame size is what decides between the split and the column layout, so it is in the
  // session before the view opens. The line runs from 0 to 30 s of a 60 s medium.
  ChineseSubtitleReviewView& openWith(int width, int height) {
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60, 25, width, height);
    session().setItems({line(u"竖屏预览的字幕"_s, 0, 30)});
    auto& view = open();
    view.appeared();
    return view;
  }
  void reveal() {
    scheduler_.runNextTurn();
    scheduler_.runNextTurn();
  }
  // By object name, through the visual tree (delegates included).
  static QQuickItem* findIn(QQuickItem* item, const QString& name) {
    // Depth first, with the item itself tested before its children, and the first match wins. Both
    // layouts hold items of the same names, so a caller that wants one layout's item starts the
    // search at that layout and not at the root.
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = findIn(child, name)) return found;
    return nullptr;
  }
  QQuickItem* find(test::ViewFixture& fixture, const QString& name) { return findIn(fixture.root(), name); }
};

// Text drawn in `with` and not in `without`, inside `area` (scene points):
// the box of the pixels it changes, and the centre of the light it adds
// (its fill), each pixel weighted by how much brighter it became.
struct DrawnText {
  QRectF box;
  QPointF fillCentre;
};
// Both images must have the same size and pixel ratio, since `without` is read at the pixel
// positions of `with`. The result is in scene points, and the box stays empty when nothing differs
// enough.
DrawnText drawnOnlyIn(const QImage& with, const QImage& without, const QRectF& area) {
  const double ratio = with.devicePixelRatio();
  // The area is scaled to device pixels, widened to whole ones and clipped to the image, so no
  // pixel outside it is read. At ratio 2, a span from 10.25 to 15.25 points covers 20.5 to 30.5,
  // so columns 20 to 30 are visited.
  const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & with.rect();
  const auto light = [](QRgb p) { return 0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p); };
  QRect box;
  double weight = 0, x = 0, y = 0;
  for (int py = pixels.top(); py <= pixels.bottom(); ++py)
    for (int px = pixels.left(); px <= pixels.right(); ++px) {
      const QRgb a = with.pixel(px, py), b = without.pixel(px, py);
      const int change = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))});
      // A pixel widens the box when one of its channels moved by more than 48, so faint edge
      // pixels do not stretch it. The light sum below has no such threshold.
      if (change > 48) box |= QRect(px, py, 1, 1);
      // Darkening counts as zero, so a dark stroke over a brighter picture does not pull the
      // centre away from the fill.
      const double added = std::max(0.0, light(a) - light(b));
      weight += added;
      // The half moves from a pixel's left edge to its middle: a single lit pixel in column 10 has
      // its centre at 10.5, which is also the middle of its box.
      x += added * (px + 0.5);
      y += added * (py + 0.5);
    }
  DrawnText drawn;
  drawn.box = QRectF(box.x() / ratio, box.y() / ratio, box.width() / ratio, box.height() / ratio);
  // With no light added the centre stays at (0, 0), as the division would have a zero weight.
  if (weight > 0) drawn.fillCentre = QPointF(x / weight / ratio, y / weight / ratio);
  return drawn;
}

// What the burned-in video draws of one line in a frame of that size (its
// layers drawn as the exporter draws them, over black), in video pixels.
DrawnText burnedIn(const SubtitleItem& item, const FCPXMLGenerator::Style& style, QSize video) {
  // The black picture is kept as the one to subtract. `frame` starts as a copy of it and gets its
  // own pixels once the painter begins.
  QImage empty(video, QImage::Format_ARGB32_Premultiplied);
  empty.fill(Qt::black);
  QImage frame = empty;
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const BurnedSubtitleLayer& layer :
       BurnedSubtitleLayers::plan({item}, std::nullopt, style, video.width(), video.height(), item.end + 1)) {
    if (!layer.raster) continue;
    // The layer's frame has y up from the bottom.
    const QRectF target(layer.frame.x(), video.height() - layer.frame.y() - layer.frame.height(), layer.frame.width(),
                        layer.frame.height());
    // In a video 1080 high, a layer 100 high whose bottom is at 60 is drawn with its top at 1080 −
    // 60 − 100 = 920. The raster is scaled to fill the target.
    painter.drawImage(target, layer.raster->render());
  }
  painter.end();
  return drawnOnlyIn(frame, empty, frame.rect());
}

}  // namespace

TEST_F(WorkbenchPreviewViewTest, ACentredLineIsDrawnWhereTheBurnedInVideoPutsIt) {
  for (const QSize video : {QSize(1920, 1080), QSize(1080, 1920)}) {
    SCOPED_TRACE(QStringLiteral("%1 × %2").arg(video.width()).arg(video.height()).toStdString());
    auto& view = openWith(video.width(), video.height());
    FCPXMLGenerator::Style style = session().style();
    // Without a horizontal position the line is expected in the middle of the canvas. Glow and
    // background are turned off below, so the difference between the pictures holds fill and
    // stroke alone.
    style.posX.reset();
    style.posY = session().clampedSubtitlePosY(session().defaultSubtitlePosY());
    style.zhColor = FCPXMLGenerator::FontColor::white;
    style.zhFillEnabled = true;
    style.zhStrokeEnabled = true;
    style.glowEnabled = false;
    style.backgroundEnabled = false;
    session().setStyle(style);
    // The workbench's part of the design, its footer arriving after the stack as in the window.
    test::ViewFixture fixture(QSize(1400, 689));
    QQuickItem* stack = fixture.load(kStack, {{u"workbench"_s, QVariant::fromValue(&view)}, {u"footerHeight"_s, 0}});
    reveal();
    // A frame is rendered at footer height 0 first, so the picture measured afterwards comes from
    // a stack that had to lay itself out again.
    fixture.grab();
    stack->setProperty("footerHeight", 94);
    const QImage with = fixture.grab();
    QQuickItem* preview = nullptr;
    // Both layouts exist in the tree and each has its own preview, so the one to measure is taken
    // from the layout that is visible.
    for (const QString layout : {u"splitLayout"_s, u"columnLayout"_s}) {
      QQuickItem* shown = find(fixture, layout);
      if (shown->isVisible()) preview = findIn(shown, u"vorl.workbench.preview"_s);
    }
    ASSERT_NE(preview, nullptr);
    const QRectF canvas =
        preview->mapRectToScene(view.previewCanvas()->fittedCanvas(preview->width(), preview->height()));

    // The same picture without the text: what differs is the line.
    FCPXMLGenerator::Style invisible = style;
    // `with` was grabbed before this point, so changing the session's style now affects the second
    // picture alone.
    invisible.zhFillEnabled = false;
    invisible.zhStrokeEnabled = false;
    session().setStyle(invisible);
    const DrawnText shown = drawnOnlyIn(with, fixture.grab(), canvas);
    ASSERT_FALSE(shown.box.isEmpty());
    EXPECT_NEAR(shown.box.center().x(), canvas.center().x(), 2);

    // The burned-in video's line, brought to the canvas's scale.
    const double scale = canvas.width() / video.width();
    // Drawn with the visible `style`, not the one the session holds by now. With a 1920 wide video
    // on a 480 wide canvas the scale is 0.25, so a burned centre at 960 is expected 240 points
    // right of the canvas's left edge.
    const DrawnText burned = burnedIn(session().items().front(), style, video);
    ASSERT_FALSE(burned.box.isEmpty());
    EXPECT_NEAR(shown.box.center().x(), canvas.left() + burned.box.center().x() * scale, 2);
    EXPECT_NEAR(shown.fillCentre.x(), canvas.left() + burned.fillCentre.x() * scale, 2);
    EXPECT_NEAR(shown.fillCentre.y(), canvas.top() + burned.fillCentre.y() * scale, 2);
  }
}

TEST_F(WorkbenchPreviewViewTest, PortraitColumnThenTheStyleTab) {
  auto& view = openWith(1080, 1920);
  test::ViewFixture fixture(QSize(1000, 800));
  fixture.load(kStack, {{u"workbench"_s, QVariant::fromValue(&view)}, {u"footerHeight"_s, 0}});
  EXPECT_FALSE(find(fixture, u"recognitionPane"_s)->isVisible());  // the first pass shows surfaces only
  reveal();
  fixture.grab();
  EXPECT_TRUE(find(fixture, u"columnLayout"_s)->isVisible());
  EXPECT_FALSE(find(fixture, u"splitLayout"_s)->isVisible());
  // 1000 wide: the preview takes 194, the right column 760, its inspector 732: wide.
  EXPECT_TRUE(view.inspectorIsWide());
  EXPECT_TRUE(view.previewCanvas()->hasLivePlayer());
  EXPECT_TRUE(test::matchesReference(fixture.grab(), u"ui/workbench/references/preview_column_business.png"_s));

  QQuickItem* column = find(fixture, u"columnLayout"_s);
  // The style tab's canvas is built when the tab first opens, and then kept.
  EXPECT_EQ(findIn(column, u"styleCanvas"_s), nullptr);
  // ASSERT_NE returns from the enclosing function, here the lambda, which is why it returns
  // nothing. The click goes to the middle of the tab, and 400 ms then pass before the caller reads
  // which pane is visible.
  auto clickTab = [&](const QString& title) {
    QQuickItem* tab = findIn(column, u"workbenchTab-"_s + title);
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(&fixture.window(), Qt::LeftButton, {},
                      tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint());
    fixture.advance(std::chrono::milliseconds(400));
  };
  clickTab(u"字幕样式"_s);
  EXPECT_EQ(view.workbenchPanelRaw(), u"字幕样式"_s);
  EXPECT_TRUE(findIn(column, u"stylePane"_s)->isVisible());
  EXPECT_FALSE(findIn(column, u"recognitionPane"_s)->isVisible());
  QQuickItem* styleCanvas = findIn(column, u"styleCanvas"_s);
  ASSERT_NE(styleCanvas, nullptr);
  EXPECT_TRUE(styleCanvas->isVisible());
  EXPECT_EQ(styleCanvas->size(), findIn(column, u"stylePane"_s)->size());
  clickTab(u"字幕识别"_s);
  EXPECT_TRUE(findIn(column, u"recognitionPane"_s)->isVisible());
  // The same pointer as before shows that leaving the tab hides the canvas without rebuilding it.
  EXPECT_EQ(findIn(column, u"styleCanvas"_s), styleCanvas);
}

TEST_F(WorkbenchPreviewViewTest, LandscapeSplitInTheForestSkin) {
  SkinController::shared().setSkin(AppSkin::forest);
  auto& view = openWith(1920, 1080);
  test::ViewFixture fixture(QSize(1300, 820));
  fixture.load(kStack, {{u"workbench"_s, QVariant::fromValue(&view)}, {u"footerHeight"_s, 0}});
  reveal();
  fixture.grab();
  EXPECT_TRUE(find(fixture, u"splitLayout"_s)->isVisible());
  EXPECT_FALSE(find(fixture, u"columnLayout"_s)->isVisible());
  // The expected width class is computed with the stack's own geometry function instead of being
  // written down, so it follows a change of the geometry.
  EXPECT_EQ(view.inspectorIsWide(), WorkbenchStackGeometry::split(1300, 560, 16.0 / 9).inspectorIsWide);
  // The underline of the selected tab only.
  QQuickItem* split = find(fixture, u"splitLayout"_s);
  // Each tab has an underline of the same name, so the search starts from the tab itself.
  EXPECT_TRUE(findIn(findIn(split, u"workbenchTab-字幕识别"_s), u"tabUnderline"_s)->isVisible());
  EXPECT_FALSE(findIn(findIn(split, u"workbenchTab-字幕样式"_s), u"tabUnderline"_s)->isVisible());
  EXPECT_TRUE(test::matchesReference(fixture.grab(), u"ui/workbench/references/preview_split_forest.png"_s));
}
