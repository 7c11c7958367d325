/*
 * Drives the style panel in a real window, over the session that the shared fixture builds. One
 * test compares grabbed pages with stored reference images for two skins; the other clicks chips,
 * cards, check boxes and sliders and reads the outcome from the session. The panel in the scene
 * has a model of its own, apart from the fixture's `panel()`, and the two meet through the
 * session. After each change the view is advanced, so that the scene has caught up before the next
 * click or grab.
 */
#include "style_panel_support.h"

#include "appearance/skin_controller.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/preview/preview_canvas_view.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The alias lets `load` reach the panel from the root object.
constexpr auto kPanelScene = R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Preview
Rectangle {
    color: Skin.pageBackground
    property alias panel: panel
    StylePanel { id: panel; anchors.fill: parent; landscapeCanvasHeight: 560 }
}
)";

QPoint centreOf(QQuickItem* item) { return test::sceneCentre(item); }

QQuickItem* child(QQuickItem* root, const QString& name) { return test::findItem(root, name, true); }

class StylePanelView : public test::StylePanelTest {
 protected:
  // The skin is shared by all tests in the process, and TearDown runs even after a failed
  // assertion, so the skin is put back here and not at the end of the test.
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    test::StylePanelTest::TearDown();
  }
  // Gives null when the scene does not load, so callers assert on the result. The view is a local
  // of the test and is gone before TearDown destroys the session the panel uses.
  QQuickItem* load(test::ViewFixture& view) {
    QQuickItem* root = view.loadQml(kPanelScene);
    if (!root) return nullptr;
    QQuickItem* panel = root->property("panel").value<QQuickItem*>();
    panel->setProperty("session", QVariant::fromValue(static_cast<QObject*>(&session())));
    view.advance(20ms);
    return panel;
  }
  void click(test::ViewFixture& view, QQuickItem* item) {
    // A failed assertion leaves just this helper; the calling test goes on with its next line.
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(item));
    view.advance(20ms);
  }
};

TEST_F(StylePanelView, GalleryAndCustomPagesPerSkin) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    // The previous round ends in bilingual mode and with the default style, so both are set again
    // before the gallery is grabbed.
    session().setSubtitleMode(ProjectSession::SubtitleMode::chinese);
    // A task styled by "清晰白字": its card is the marked one.
    panel().applyTemplate(u"clean"_s);
    test::ViewFixture view(QSize(452, 560));  // the landscape panel's width
    QQuickItem* panel = load(view);
    ASSERT_NE(panel, nullptr);
    const QString prefix = u"ui/preview/references/style_panel_"_s;
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"gallery_"_s + skin.rawValue() + u".png"_s,
                                       {.channel = 4, .fraction = 0.003}));
    // The custom pages of the default style.
    session().setStyle(FCPXMLGenerator::Style());
    panel->property("model").value<QObject*>()->setProperty("mode", u"custom"_s);
    view.advance(20ms);
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"chinese_"_s + skin.rawValue() + u".png"_s,
                                       {.channel = 4, .fraction = 0.003}));
    session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
    view.advance(20ms);
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"bilingual_"_s + skin.rawValue() + u".png"_s,
                                       {.channel = 4, .fraction = 0.003}));
  }
}

TEST_F(StylePanelView, ChipsCardsCheckBoxesAndSlidersReachTheStyle) {
  test::ViewFixture view(QSize(380, 560));
  QQuickItem* panel = load(view);
  ASSERT_NE(panel, nullptr);

  // The selection chip waits for a selection.
  click(view, child(panel, u"selectionChip"_s));
  EXPECT_EQ(session().styleScope(), ProjectSession::StyleScope::all);
  session().setStyleSelection({0});
  view.advance(20ms);
  click(view, child(panel, u"selectionChip"_s));
  EXPECT_EQ(session().styleScope(), ProjectSession::StyleScope::selected);
  click(view, child(panel, u"allChip"_s));
  EXPECT_EQ(session().styleScope(), ProjectSession::StyleScope::all);

  click(view, child(panel, u"template_yellow"_s));
  EXPECT_EQ(session().style().zhSize, 58);

  auto* model = panel->property("model").value<QObject*>();
  model->setProperty("mode", u"custom"_s);
  view.advance(20ms);
  QQuickItem* strokeRow = child(panel, u"zhStrokeRow"_s);
  ASSERT_NE(strokeRow, nullptr);
  // The click below toggles, so it proves something only if the outline is on beforehand.
  ASSERT_TRUE(session().style().zhStrokeEnabled);
  click(view, child(strokeRow, u"checkBox"_s));
  EXPECT_FALSE(session().style().zhStrokeEnabled);
  EXPECT_EQ(child(strokeRow, u"picker"_s)->property("tooltip").toString(), u"当前无描边"_s);

  // One press adds 2: the template above left the size at 58.
  click(view, child(child(panel, u"zhSizeRow"_s), u"plusButton"_s));
  EXPECT_EQ(session().style().zhSize, 60);
  QQuickItem* slider = child(child(panel, u"zhSizeRow"_s), u"slider"_s);
  // One pixel inside the right edge, as a click at the full width would fall outside the slider.
  // That is a little short of the end, so the check asks for at least 195 and not for the maximum
  // of 200.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                    slider->mapToScene(QPointF(slider->width() - 1, slider->height() / 2)).toPoint());
  view.advance(20ms);
  EXPECT_GE(session().style().zhSize, 195);  // the far end of the track

  // The presets place the block of the canvas the panel is given.
  auto* canvas = new PreviewCanvasView(panel);  // goes with the panel
  canvas->setSession(&session());
  panel->setProperty("canvas", QVariant::fromValue(canvas));
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  view.advance(20ms);
  QQuickItem* presets = child(panel, u"positionPresets"_s);
  ASSERT_NE(presets, nullptr);
  click(view, child(presets, u"positionPreset1"_s));
  EXPECT_EQ(session().style().posY, 0);
  EXPECT_EQ(session().style().posX, 0);

  click(view, child(panel, u"saveStyleButton"_s));
  // Each test starts with a defaults file of its own, so the one style found is the one just
  // saved.
  EXPECT_EQ(session().loadPersonalSubtitleStyles().size(), 1u);
  EXPECT_TRUE(child(panel, u"feedback"_s)->isVisible());
}

}  // namespace
