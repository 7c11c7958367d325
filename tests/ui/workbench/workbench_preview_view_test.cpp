#include "workbench_test_support.h"

#include "app/appearance/skin_controller.h"
#include "support/view/view_test.h"
#include "ui/workbench/workbench_stack_geometry.h"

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
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    test::WorkbenchTest::TearDown();
  }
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
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = findIn(child, name)) return found;
    return nullptr;
  }
  QQuickItem* find(test::ViewFixture& fixture, const QString& name) { return findIn(fixture.root(), name); }
};

}  // namespace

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
  EXPECT_EQ(view.inspectorIsWide(), WorkbenchStackGeometry::split(1300, 560, 16.0 / 9).inspectorIsWide);
  // The underline of the selected tab only.
  QQuickItem* split = find(fixture, u"splitLayout"_s);
  EXPECT_TRUE(findIn(findIn(split, u"workbenchTab-字幕识别"_s), u"tabUnderline"_s)->isVisible());
  EXPECT_FALSE(findIn(findIn(split, u"workbenchTab-字幕样式"_s), u"tabUnderline"_s)->isVisible());
  EXPECT_TRUE(test::matchesReference(fixture.grab(), u"ui/workbench/references/preview_split_forest.png"_s));
}
