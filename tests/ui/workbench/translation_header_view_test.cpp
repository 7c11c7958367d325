/*
 * Checks the translation header against reference images and by clicking through its controls.
 * load() builds the QML scene and hands the header the session and the workbench; from then on a
 * click changes the session, and the header shows the session's confirmed flag and subtitle mode.
 * Tests read results from the session, or from the workbench's drafts where the text itself is
 * converted. Animations run on the fixture's clock, so it has to be advanced before a grab or a
 * state check.
 */
#include "workbench_test_support.h"

#include "appearance/skin_controller.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Mode = ProjectSession::SubtitleMode;

namespace {

// The alias on the root is how load() reaches the header, and the page background gives the grabs
// the colour of the current skin.
constexpr auto kHeaderScene = R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Preview
Rectangle {
    color: Skin.pageBackground
    property alias header: header
    TranslationHeader { id: header; x: 10; y: 6; width: 380 }
}
)";

QQuickItem* child(QQuickItem* root, const QString& name) { return test::findItem(root, name); }

QPoint centreOf(QQuickItem* item) { return test::sceneCentre(item); }

class TranslationHeaderView : public test::WorkbenchTest {
 protected:
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    test::WorkbenchTest::TearDown();
  }
  // Returns the header, not the scene's root, or null when the scene did not load. Session and
  // workbench are set after loading, as plain QObject pointers, so time is advanced once before
  // the header is used.
  QQuickItem* load(test::ViewFixture& view, ChineseSubtitleReviewView& workbench) {
    QQuickItem* root = view.loadQml(kHeaderScene);
    if (!root) return nullptr;
    QQuickItem* header = root->property("header").value<QQuickItem*>();
    header->setProperty("session", QVariant::fromValue(static_cast<QObject*>(&session())));
    header->setProperty("workbench", QVariant::fromValue(static_cast<QObject*>(&workbench)));
    view.advance(20ms);
    return header;
  }
  void click(test::ViewFixture& view, QQuickItem* item) {
    // A fatal assertion in a helper ends only the helper: the test runs on after a missing item,
    // with a failure recorded.
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(item));
    view.advance(50ms);
    QCoreApplication::processEvents();
  }
};

TEST_F(TranslationHeaderView, TheGridInItsThreeStatesPerSkin) {
  session().setItems({test::line(u"一行字幕"_s, 0, 1)});
  auto& workbench = open();
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    // The pass before ends in bilingual mode, so both values are reset for the second skin to
    // start from the same state as the first.
    session().setChineseConfirmed(false);
    session().setSubtitleMode(Mode::chinese);
    test::ViewFixture view(QSize(400, 100));
    ASSERT_NE(load(view, workbench), nullptr);
    const QString prefix = u"ui/workbench/references/translation_header_"_s;
    const test::ImageTolerance tolerance{.channel = 4, .fraction = 0.003};
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"unconfirmed_"_s + skin.rawValue() + u".png"_s, tolerance));
    session().setChineseConfirmed(true);
    view.advance(500ms);
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"chinese_"_s + skin.rawValue() + u".png"_s, tolerance));
    session().setSubtitleMode(Mode::bilingual);
    view.advance(500ms);  // the switch's knob slides
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"bilingual_"_s + skin.rawValue() + u".png"_s, tolerance));
    // Edited again after translating: the switch stays on, dimmed.
    session().setChineseConfirmed(false);
    view.advance(500ms);
    EXPECT_TRUE(test::matchesReference(view.grab(), prefix + u"bilingual_unconfirmed_"_s + skin.rawValue() + u".png"_s,
                                       tolerance));
  }
}

TEST_F(TranslationHeaderView, ButtonsSwitchAndMenusDriveTheTask) {
  session().setItems({test::line(u"這是測試"_s, 0, 1)});
  auto& workbench = open();
  test::ViewFixture view(QSize(400, 300));
  QQuickItem* header = load(view, workbench);
  ASSERT_NE(header, nullptr);

  // Locked until confirmed.
  click(view, child(header, u"translationSwitch"_s));
  // The session has to be confirmed first: this click on the switch changes nothing, while the
  // same click after confirmButton turns bilingual mode on.
  EXPECT_NE(session().subtitleMode(), Mode::bilingual);

  click(view, child(header, u"confirmButton"_s));
  ASSERT_TRUE(session().chineseConfirmed());
  EXPECT_TRUE(child(header, u"confirmedBadge"_s)->isVisible());

  click(view, child(header, u"translationSwitch"_s));
  EXPECT_EQ(session().subtitleMode(), Mode::bilingual);

  // The language menu, then a choice.
  click(view, child(header, u"languageMenu"_s));
  QQuickItem* languageMenu = child(header, u"languageMenu"_s);
  ASSERT_TRUE(languageMenu->property("opened").toBool());
  // The choice is made by emitting the menu's signal with the label, so no entry of the popup has
  // to be hit with the mouse.
  QMetaObject::invokeMethod(languageMenu, "selected", Q_ARG(QString, u"法语"_s));
  view.advance(50ms);
  EXPECT_EQ(session().targetLanguage(), Translator::TargetLanguage::french);

  click(view, child(header, u"editButton"_s));
  // Editing takes the confirmation back, and the confirm button returns with it.
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_TRUE(child(header, u"confirmButton"_s)->isVisible());

  // The script menu converts the lines.
  QMetaObject::invokeMethod(child(header, u"variantMenu"_s), "selected", Q_ARG(QString, u"简体中文"_s));
  view.advance(50ms);
  // The line was set in traditional characters as "這是測試"; the conversion is read from the drafts.
  EXPECT_EQ(workbench.drafts()[0].text(), u"这是测试"_s);
}

}  // namespace
