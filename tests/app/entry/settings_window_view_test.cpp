// The settings window: opened by the menu's preferences command, limited in
// size, drawn in the skin in force, and the skin picked there is the one
// the whole application uses.

#include "app/entry/menu_commands.h"
#include "app/entry/pellacor_subtitles_app.h"
#include "appearance/app_skin.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "core/user_defaults.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/main_window/skin_switcher.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vorlane {
namespace {

// The key under which the picked skin is stored, as its name.
const QString kSkinKey = u"uiSkin"_s;

class SettingsWindowView : public ::testing::Test {
 protected:
  void SetUp() override { test::ensureViewApplication(); }
  // The skin belongs to the whole process, so a test that leaves forest in force would change the
  // next one's start. The event loop runs once more to deliver what the change queued.
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    QCoreApplication::processEvents();
  }
};

TEST_F(SettingsWindowView, TheMenuCommandOpensOneWindowWithinItsSizeLimits) {
  PellacorSubtitlesApp app;
  // The window is made on demand: there is none until the first request.
  EXPECT_EQ(app.settingsWindow(), nullptr);
  app.menuCommands().openSettings();
  QQuickWindow* window = app.settingsWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->size(), QSize(520, 360));
  EXPECT_EQ(window->minimumSize(), QSize(360, 260));
  // The upper limit equals the opening size, so the user can shrink the window from 520 by 360
  // down to 360 by 260 but never enlarge it.
  EXPECT_EQ(window->maximumSize(), QSize(520, 360));
  QQuickItem* view = test::findItem(window->contentItem(), u"vorl.settings.view"_s);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->size(), QSizeF(520, 360));

  // Closed and asked for again: the same window comes back.
  window->close();
  app.menuCommands().openSettings();
  // The same pointer as before: closing hides the window and does not destroy it, so the pointer
  // taken above is still good here.
  EXPECT_EQ(app.settingsWindow(), window);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingsWindowView, PickingTheSkinInForceWritesNothingAndAnotherIsStored) {
  SkinController& skins = SkinController::shared();
  skins.setSkin(AppSkin::business);
  QCoreApplication::processEvents();
  // Removed after the skin is set and the events have run, so that whatever the set-up stored
  // cannot be taken for a write by the pick below.
  UserDefaults::standard().remove(kSkinKey);

  PellacorSubtitlesApp app;
  QQuickWindow* window = app.openSettings();
  ASSERT_NE(window, nullptr);
  auto* switcher = window->property("switcher").value<SkinSwitcher*>();
  ASSERT_NE(switcher, nullptr);
  // Attached after the set-up, so it counts the picks alone.
  QSignalSpy changed(&skins, &SkinController::skinChanged);

  // Business is already in force, so this pick must neither signal a change nor store a value, not
  // even the same name.
  switcher->selectNamed(u"business"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(UserDefaults::standard().string(kSkinKey).has_value());

  switcher->selectNamed(u"forest"_s);
  QCoreApplication::processEvents();
  // The spy was not cleared, so 1 is the total of both picks: none from business, one from forest.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(AppSkin::current(), AppSkin(AppSkin::forest));
  EXPECT_EQ(UserDefaults::standard().string(kSkinKey), std::optional<QString>(u"forest"_s));
}

// Each skin's look, at half size; under forest the card is the opaque deep
// green and the inks are the forest ones.
TEST_F(SettingsWindowView, DrawsInTheSkinInForce) {
  // Declared outside the loop, as each view holds a pointer to it and must be gone first.
  SkinSwitcher switcher(&SkinController::shared());
  for (AppSkin skin : {AppSkin(AppSkin::mint), AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SCOPED_TRACE(skin.rawValue().toStdString());
    // Set before the view is made, so the view is built in this skin; skinTitleInk() below is
    // asked while it is still in force and gives the ink to expect.
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(520, 360));
    view.load(QUrl(u"qrc:/qt/qml/Vorlane/App/TranslationSettingsView.qml"_s),
              {{u"switcher"_s, QVariant::fromValue(&switcher)}});
    QQuickItem* card = test::findItem(view.root(), u"vorl.settings.appearance"_s);
    QQuickItem* title = test::findItem(view.root(), u"vorl.settings.title"_s);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(title, nullptr);
    // rgba() compares 8 bits a channel, so tiny rounding differences between the colour values do
    // not matter.
    EXPECT_EQ(title->property("color").value<QColor>().rgba(), skinTitleInk().rgba());
    if (skin == AppSkin::forest) {
      EXPECT_EQ(card->property("color").value<QColor>().rgba(), Color::forestDeep5().rgba());
      EXPECT_EQ(card->property("color").value<QColor>().alphaF(), 1.0);
    }
    // 520 by 360 halves exactly to 260 by 180, so ignoring the aspect ratio distorts nothing.
    const QImage half = view.grab().scaled(260, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(test::matchesReference(half, u"app/entry/references/settings_"_s + skin.rawValue() + u".png"_s));
  }
}

}  // namespace
}  // namespace vorlane
