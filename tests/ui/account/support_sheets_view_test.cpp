/*
 * Opens the legal, help and feedback sheets over the sign-in screen and checks their pictures in
 * two skins and what their buttons do. A test posts a sheet's name to the shared notification
 * center, the gate takes it up and the QML page shows the sheet, so the gate must exist before the
 * post and the page needs settle() after it. A sheet closes by its own buttons, by Return or by
 * dismissSheet(), and the tests read the result back from the gate. Links go into a list instead
 * of a browser.
 */
#include "account_support.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "core/notification_center.h"
#include "service/account_client.h"
#include "service/account_controller.h"
#include "support/view/view_test.h"
#include "ui/account/account_gate_view.h"
#include "ui/account/feedback_view.h"
#include "ui/account/support_sheet.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

class SupportSheetsViewTest : public test::AccountScreenTest {
 protected:
  void SetUp() override {
    start(true);
    controller_ = std::make_unique<AccountController>(AccountClient::logout, EnvironmentSnapshot{}, defaults_.get());
    gate_ = std::make_unique<AccountGateView>(controller_.get(), AccountAccessView::Dependencies{nullptr, defaults_.get()});
    // The opener writes to a member of this fixture, so the gate must not outlive it; TearDown()
    // sees to that.
    gate_->setURLOpener([this](const QUrl& url) { opened_.append(url); });
    // The public pages hang off this host: the tests expect /privacy from the legal sheet and
    // /support from the help sheet.
    gate_->setWebHost(u"https://vorlane.example"_s);
  }
  void TearDown() override {
    // The page uses the gate, and the gate was built on the controller, so each goes before what
    // it depends on.
    fixture_.reset();
    gate_.reset();
    controller_.reset();
    AccountScreenTest::TearDown();
  }
  QQuickItem* show() {
    fixture_ = std::make_unique<test::ViewFixture>(QSize(960, 720));
    QQuickItem* root = fixture_->loadQml(R"(
import QtQuick
import Vorlane.Account
AccountGate {}
)",
                                         {{u"gate"_s, QVariant::fromValue(gate_.get())}});
    settle();
    return root;
  }
  // Within this class the name hides the settle() that takes a condition, so these tests wait a
  // fixed time: 400 ms, the pending work, and 400 ms more for what that work changed.
  void settle() {
    fixture_->advance(std::chrono::milliseconds(400));
    drain();
    fixture_->advance(std::chrono::milliseconds(400));
  }
  void click(const QString& name) {
    QQuickItem* item = test::findNamed(fixture_->window().contentItem(), name, true);
    // On a missing item this ends the helper but not the test that called it.
    ASSERT_NE(item, nullptr) << name.toStdString();
    QTest::mouseClick(&fixture_->window(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    settle();
  }
  QImage half() {
    const QImage image = fixture_->grab();
    return image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // The center is shared, so the post reaches the gate without the test calling it, the way any
  // other sender would.
  static void post(const QString& sheet) { NotificationCenter::shared().post(SupportSheet::requested, sheet); }

  std::unique_ptr<AccountController> controller_;
  std::unique_ptr<AccountGateView> gate_;
  std::unique_ptr<test::ViewFixture> fixture_;
};

TEST_F(SupportSheetsViewTest, EachSheetOverTheSignInScreenInEachSkin) {
  for (AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    SkinController::shared().setSkin(skin);
    const QString skinName = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    ASSERT_NE(show(), nullptr);
    // Makes sure the sign-in form is what lies beneath, since it is part of each picture.
    ASSERT_NE(test::findNamed(fixture_->window().contentItem(), u"vorl.account.formCard"_s, true), nullptr);
    // The privacy policy is the same view as the agreement.
    for (const QString& sheet : {u"terms"_s, u"help"_s, u"feedback"_s}) {
      post(sheet);
      // The diagnostics name the machine's system: not part of a reference.
      if (gate_->feedback()) gate_->feedback()->setIncludeDiagnostics(false);
      settle();
      EXPECT_TRUE(test::matchesReference(half(), u"ui/account/references/sheet_"_s + sheet + u"_"_s + skinName + u".png"_s))
          << sheet.toStdString();
      // Close each sheet before the next is posted, so that every picture starts from the bare
      // sign-in screen.
      gate_->dismissSheet();
      settle();
    }
    if (skin == AppSkin::forest) {
      post(u"help"_s);
      settle();
      QQuickItem* badge = test::findNamed(fixture_->window().contentItem(), u"vorl.help.badge"_s, true);
      ASSERT_NE(badge, nullptr);
      // The badge takes its colour from the skin's palette, so a change of the accent there needs
      // no new number here, though the pictures would change.
      EXPECT_EQ(badge->property("color").value<QColor>(), skinAccent(AppSkin::forest));
      gate_->dismissSheet();
    }
    fixture_.reset();
  }
}

TEST_F(SupportSheetsViewTest, ASkinSwitchRedrawsAnOpenSheetAsIfOpenedInTheNewSkin) {
  ASSERT_NE(show(), nullptr);
  post(u"terms"_s);
  settle();
  // The sheet stays open during the switch. The picture it must match is the one the first test
  // uses for terms opened in forest, so anything still drawn in the old skin shows up as a
  // difference.
  SkinController::shared().setSkin(AppSkin::forest);
  settle();
  EXPECT_TRUE(test::matchesReference(half(), u"ui/account/references/sheet_terms_forest.png"_s));
  QQuickItem* close = test::findNamed(fixture_->window().contentItem(), u"vorl.support.close"_s, true);
  ASSERT_NE(close, nullptr);
  // The colour belongs to the item the button draws as its content, not to the button, so it takes
  // two reads to reach it.
  const QColor glyph = close->property("contentItem").value<QQuickItem*>()->property("color").value<QColor>();
  // The glyph is the body ink at 86 percent of its own opacity. For a fully opaque ink, values
  // from 0.85 to 0.87 would pass.
  EXPECT_NEAR(glyph.alphaF(), skinBodyInk(AppSkin::forest).alphaF() * 0.86, 0.01);
}

TEST_F(SupportSheetsViewTest, ButtonsOfTheSheets) {
  ASSERT_NE(show(), nullptr);
  // Legal: the public page keeps the sheet; "完成", the close button and Return close it.
  post(u"privacy"_s);
  settle();
  QQuickItem* text = test::findNamed(fixture_->window().contentItem(), u"vorl.legal.text"_s, true);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->property("text").toString().contains(u"版本：2026-10-25"_s));
  EXPECT_TRUE(text->property("selectByMouse").toBool());
  click(u"vorl.legal.publicPage"_s);
  // Compares the whole list, so this also shows that nothing else was opened before.
  EXPECT_EQ(opened_, QList<QUrl>{QUrl(u"https://vorlane.example/privacy"_s)});
  EXPECT_EQ(gate_->supportSheetName(), u"privacy"_s);
  click(u"vorl.legal.done"_s);
  // An empty optional means that no sheet is open.
  EXPECT_FALSE(gate_->supportSheet().has_value());
  post(u"terms"_s);
  settle();
  click(u"vorl.support.close"_s);
  EXPECT_FALSE(gate_->supportSheet().has_value());
  post(u"terms"_s);
  settle();
  // The key goes to the window and not to a button, so the sheet must react to Return without a
  // click on it first.
  QTest::keyClick(&fixture_->window(), Qt::Key_Return);
  settle();
  EXPECT_FALSE(gate_->supportSheet().has_value());

  // Help: the page keeps the sheet; "提交反馈" hands over to the form, which
  // asks to sign in first.
  post(u"help"_s);
  settle();
  click(u"vorl.help.page"_s);
  // The list already holds the privacy page from above, so look at the last entry.
  EXPECT_EQ(opened_.last(), QUrl(u"https://vorlane.example/support"_s));
  EXPECT_EQ(gate_->supportSheetName(), u"help"_s);
  // One click replaces help by the form with no new post, and the gate never has to be dismissed
  // in between.
  click(u"vorl.help.feedback"_s);
  EXPECT_EQ(gate_->supportSheetName(), u"feedback"_s);
  EXPECT_NE(test::findNamed(fixture_->window().contentItem(), u"vorl.feedback.signInNote"_s, true), nullptr);
  QQuickItem* submit = test::findNamed(fixture_->window().contentItem(), u"vorl.feedback.submit"_s, true);
  ASSERT_NE(submit, nullptr);
  EXPECT_FALSE(submit->isEnabled());

  // The chips move the selection; the diagnostics preview follows the toggle.
  EXPECT_EQ(gate_->feedback()->category(), u"recognition"_s);
  click(u"vorl.feedback.chip.export"_s);
  EXPECT_EQ(gate_->feedback()->category(), u"export"_s);
  QQuickItem* exportChip = test::findNamed(fixture_->window().contentItem(), u"vorl.feedback.chip.export"_s, true);
  EXPECT_TRUE(exportChip->property("selected").toBool());
  // The preview must be there first, or its absence after the toggle would prove nothing.
  ASSERT_NE(test::findNamed(fixture_->window().contentItem(), u"vorl.feedback.diagnosticsPreview"_s, true), nullptr);
  click(u"vorl.feedback.diagnostics"_s);
  EXPECT_FALSE(gate_->feedback()->includeDiagnostics());
  EXPECT_EQ(test::findNamed(fixture_->window().contentItem(), u"vorl.feedback.diagnosticsPreview"_s, true), nullptr);
  click(u"vorl.feedback.cancel"_s);
  EXPECT_FALSE(gate_->supportSheet().has_value());
}

}  // namespace
