/*
 * Checks the update sheet against a real UpdateController whose surroundings are faked: offers,
 * downloads, stored defaults and termination go through the fixture's FakeUpdateFunctions. A test
 * brings the controller to a stage, opens the sheet, grabs a frame and then reads items by object
 * name or clicks them; clicks are judged by the controller's stage and the fake's records. A fresh
 * controller has to be handed to the QML host again, or the sheet keeps following the former one.
 * The last two tests compare whole pictures with stored references, and a plain test covers the
 * text for byte counts.
 */
#include "ui/update/update_sheet_model.h"

#include "appearance/app_skin.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "core/updater_version.h"
#include "support/view/view_test.h"
#include "update_controller_support.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

using Stage = UpdateController::Stage;
using test::updateOffer;
using Updater::UpdateInfo;

// The controller is a property of the host, so a test can swap it under a sheet that is already
// loaded; the binding passes the new one on to `updates`.
const QByteArray kHost = R"(
import QtQuick
import Vorlane.Update
Item {
    id: host
    property QtObject controller
    UpdateSheet { objectName: "updateSheet"; updates: host.controller }
}
)";

// Walks the visual tree depth first, `from` included, and returns the first match. Visual children
// are followed rather than QObject children, so an item is found by where it is displayed,
// whatever object owns it.
QQuickItem* findItem(QQuickItem* from, const QString& name) {
  if (from == nullptr) return nullptr;
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  return nullptr;
}

// Visible on screen: itself and every ancestor.
bool shown(QQuickItem* item) {
  // A null item gives true, as the loop never runs. text() and buttons() therefore test for null
  // first, and an expectation of false also demands that the item exists.
  for (; item != nullptr; item = item->parentItem()) {
    if (!item->isVisible()) return false;
  }
  return true;
}

// Units step by 1000, not 1024, and precision grows with the unit: 12,345 bytes read as 12 KB,
// 12,300,000 as 12.3 MB and 1,234,567,890 as 1.23 GB. A decimal that would be zero is dropped, as
// in 12 MB.
TEST(UpdateSheetModel, ByteCountsInDecimalUnits) {
  EXPECT_EQ(UpdateSheetModel::byteCountText(0), u"0 bytes"_s);
  EXPECT_EQ(UpdateSheetModel::byteCountText(999), u"999 bytes"_s);
  EXPECT_EQ(UpdateSheetModel::byteCountText(12'345), u"12 KB"_s);
  EXPECT_EQ(UpdateSheetModel::byteCountText(12'300'000), u"12.3 MB"_s);
  EXPECT_EQ(UpdateSheetModel::byteCountText(12'000'000), u"12 MB"_s);
  EXPECT_EQ(UpdateSheetModel::byteCountText(1'234'567'890), u"1.23 GB"_s);
}

// Gives each test a new controller and the mint skin, and puts the global skin back afterwards.
// The controller belongs to the fixture while the views are locals of the tests, so a view is gone
// before the fixture's last controller is.
class UpdateSheetView : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    SkinController::shared().setSkin(AppSkin::mint);
    f_.makeController();
  }
  void TearDown() override { SkinController::shared().setSkin(AppSkin::business); }

  // Looks the controller up on every call because makeController puts another in its place; a
  // reference kept across that call would be stale.
  UpdateController& controller() { return *f_.controller; }
  QQuickItem* load(test::ViewFixture& view) {
    QQuickItem* root = view.loadQml(kHost, {{u"controller"_s, QVariant::fromValue<QObject*>(f_.controller.get())}});
    return root;
  }
  QQuickItem* item(test::ViewFixture& view, const char* name) {
    // The search starts at the window's content item, not at the loaded root, so parts of the
    // sheet that are displayed outside the host are found too.
    return findItem(view.window().contentItem(), QString::fromLatin1(name));
  }
  // A missing item and a hidden one both read as empty, so the stage table can use an empty string
  // for "not shown".
  QString text(test::ViewFixture& view, const char* name) {
    QQuickItem* found = item(view, name);
    return found != nullptr && shown(found) ? found->property("text").toString() : QString();
  }
  // The shown buttons' actions from left to right.
  QStringList buttons(test::ViewFixture& view) {
    QList<QQuickItem*> found;
    for (const char* action : {"ignore", "quit", "download", "cancel", "dismiss", "retry"}) {
      // The temporary string lives until the call returns, and item() makes its own QString from
      // it.
      QQuickItem* button = item(view, ("updateSheetButton_" + std::string(action)).c_str());
      if (button != nullptr && shown(button)) found << button;
    }
    // The list above is in no particular layout order; sorting by scene x makes the result follow
    // the screen, so a swapped pair of buttons fails the test.
    std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
      return a->mapToScene(QPointF()).x() < b->mapToScene(QPointF()).x();
    });
    QStringList names;
    for (QQuickItem* button : found) names << button->property("text").toString();
    return names;
  }
  // Sends a real mouse click to the middle of the button, so an item covering it would take the
  // click instead. The position comes from the current layout, so grab a frame after a stage
  // change first. A missing button fails the test, but the assertion only leaves this helper and
  // the caller runs on.
  void click(test::ViewFixture& view, const char* action) {
    QQuickItem* button = item(view, ("updateSheetButton_" + std::string(action)).c_str());
    ASSERT_NE(button, nullptr) << action;
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centre.toPoint());
  }

  // Holds the controller as well as what it caused: downloads with their tokens, stored defaults
  // and recorded calls.
  test::FakeUpdateFunctions f_;
};

TEST_F(UpdateSheetView, EachStageShowsItsHeaderBodyAndButtons) {
  test::ViewFixture view(QSize(520, 460));
  load(view);
  // One row of the table: `arrange` brings a fresh controller to the stage, the rest is what the
  // sheet must show. Empty strings and false flags are checked too, so a row also fails on parts
  // left over from another stage.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString title, offerLine, bodyText, progressText;
    bool busy, notes, mandatoryLine;
    QStringList buttons;
  };
  // Without release notes the box for them must stay hidden, hence `notes` is false in that row.
  UpdateInfo quiet = updateOffer(118);
  quiet.releaseNotes.clear();
  const QString line = u"Vorlane 2.1.0(构建 118) · 12.3 MB"_s;
  // The lambdas capture by reference and call controller() when run, so they act on the controller
  // made for their own row.
  const std::vector<Case> cases = {
      {"checking", [&] { controller().check(false, false); }, u"正在检查更新…"_s, {}, {}, {}, true, false, false, {}},
      {"optional offer without notes", [&] { f_.offered(quiet); }, u"发现新版本"_s, line, {}, {}, false, false, false,
       {u"忽略当前版本"_s, u"下载并安装"_s}},
      {"mandatory offer with notes", [&] { f_.offered(updateOffer(118, true)); }, u"需要更新才能继续使用"_s, line, {}, {},
       false, true, true, {u"退出应用"_s, u"下载并安装"_s}},
      {"downloading", [&] {
         // The percentage is cut, not rounded: 0.999 reads as 99%, and 100% appears only at a
         // progress of 1. Events are processed so that a report delivered through the event loop
         // has arrived before the sheet is read.
         f_.downloading(updateOffer(118));
         f_.downloads.back().progress(0.999);
         QCoreApplication::processEvents();
       }, u"发现新版本"_s, line, {}, u"正在下载 99%"_s, false, false, false, {u"取消下载"_s}},
      {"downloaded", [&] {
         // A full download still counts as downloading: the text reaches 100% and cancelling stays
         // possible.
         f_.downloading(updateOffer(118));
         f_.downloads.back().progress(1);
         QCoreApplication::processEvents();
       }, u"发现新版本"_s, line, {}, u"正在下载 100%"_s, false, false, false, {u"取消下载"_s}},
      {"mandatory download", [&] { f_.downloading(updateOffer(118, true)); }, u"需要更新才能继续使用"_s, line, {},
       u"正在下载 0%"_s, false, false, false, {u"取消下载"_s, u"退出应用"_s}},
      {"installing", [&] { controller().setStage(Stage::installing()); }, u"正在安装更新…"_s, {}, {}, {}, true, false,
       false, {}},
      {"up to date", [&] {
         // An answer without an offer leads to the up-to-date stage, whose text is built from the
         // running version and build.
         controller().check(false, false);
         f_.answerCheck(std::nullopt);
       }, u"已经是最新版本"_s, {},
       u"当前版本 "_s + Updater::currentVersion() + u"(构建 "_s + QString::number(Updater::currentBuild()) + u")已是最新。"_s,
       {}, false, false, false, {u"好的"_s}},
      {"failed", [&] {
         // The markup in the message must come through unchanged. A failure reported by the check
         // gets a prefix in front of the message; the mandatory row below sets its stage directly
         // and shows its text without one.
         controller().check(false, false);
         f_.failCheck(u"HTTP 500 <b>x</b>"_s);
       }, u"更新未完成"_s, {}, u"下载更新失败：HTTP 500 <b>x</b>"_s, {}, false, false, false, {u"好的"_s}},
      {"failed mandatory", [&] { controller().setStage(Stage::failed(u"安装包校验失败，已放弃本次更新"_s, true)); },
       u"更新未完成"_s, {}, u"安装包校验失败，已放弃本次更新"_s, {}, false, false, false, {u"退出应用"_s, u"重试"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f_.makeController();
    // Goes before arrange, so the sheet sees the new controller pass through its stages instead of
    // only finding the last one.
    view.root()->setProperty("controller", QVariant::fromValue<QObject*>(f_.controller.get()));
    c.arrange();
    // Rows that only set a stage do not ask for the sheet, so it is opened for all of them.
    controller().setShowSheet(true);
    // The picture itself is dropped; the grab is there to bring the frame up to date before
    // visibility and positions are read.
    view.grab();
    EXPECT_EQ(text(view, "updateSheetTitle"), c.title);
    EXPECT_EQ(text(view, "updateSheetOfferLine"), c.offerLine);
    EXPECT_EQ(text(view, "updateSheetBodyText"), c.bodyText);
    EXPECT_EQ(text(view, "updateSheetProgressText"), c.progressText);
    EXPECT_EQ(shown(item(view, "updateSheetBusy")), c.busy);
    EXPECT_EQ(shown(item(view, "updateSheetReleaseNotesBox")), c.notes);
    EXPECT_EQ(shown(item(view, "updateSheetMandatoryLine")), c.mandatoryLine);
    if (c.notes && c.mandatoryLine) {
      // The box first, then the line.
      EXPECT_LT(item(view, "updateSheetReleaseNotesBox")->mapToScene(QPointF()).y(),
                item(view, "updateSheetMandatoryLine")->mapToScene(QPointF()).y());
    }
    EXPECT_EQ(buttons(view), c.buttons);
  }
  // Idle: nothing at all.
  f_.makeController();
  // A new controller is idle, and an idle sheet stays empty even when it is asked to show.
  view.root()->setProperty("controller", QVariant::fromValue<QObject*>(f_.controller.get()));
  controller().setShowSheet(true);
  view.grab();
  EXPECT_TRUE(text(view, "updateSheetTitle").isEmpty());
  EXPECT_FALSE(shown(item(view, "updateSheetBusy")));
  EXPECT_TRUE(buttons(view).isEmpty());
}

// The steps build on each other: download, then cancel, which returns to the same offer, then
// ignore. The frame is grabbed before each click because the buttons change with the stage.
TEST_F(UpdateSheetView, ButtonsDriveTheController) {
  test::ViewFixture view(QSize(520, 460));
  load(view);
  f_.offered(updateOffer(118));
  view.grab();
  click(view, "download");
  EXPECT_EQ(controller().stage(), Stage::downloading(updateOffer(118), 0));
  view.grab();
  click(view, "cancel");
  // Cancelling must reach the running download through its token, not just change the stage.
  EXPECT_TRUE(f_.downloads.back().token->isCancelled());
  EXPECT_EQ(controller().stage(), Stage::available(updateOffer(118)));
  view.grab();
  click(view, "ignore");
  // Ignoring closes the sheet and stores the offer's build number, 118, under the controller's
  // key.
  EXPECT_FALSE(controller().showSheet());
  EXPECT_EQ(f_.defaults.number(controller().ignoredBuildKey()), 118);

  // Retry with a held offer downloads it again; without one nothing happens.
  controller().setStage(Stage::failed(u"x"_s, true));
  controller().setShowSheet(true);
  view.grab();
  click(view, "retry");
  EXPECT_EQ(controller().stage(), Stage::downloading(updateOffer(118), 0));
  // A new controller has no offer, so the same failed stage must survive the click on retry.
  f_.makeController();
  view.root()->setProperty("controller", QVariant::fromValue<QObject*>(f_.controller.get()));
  controller().setStage(Stage::failed(u"x"_s, true));
  controller().setShowSheet(true);
  view.grab();
  click(view, "retry");
  EXPECT_EQ(controller().stage(), Stage::failed(u"x"_s, true));

  // Quitting a mandatory download: the check and the download are cancelled, then the end.
  f_.makeController();
  view.root()->setProperty("controller", QVariant::fromValue<QObject*>(f_.controller.get()));
  f_.downloading(updateOffer(120, true));
  view.grab();
  click(view, "quit");
  EXPECT_TRUE(f_.downloads.back().token->isCancelled());
  // The stage is back at the offer although the application is ending, and termination is the one
  // call recorded.
  EXPECT_EQ(controller().stage(), Stage::available(updateOffer(120, true)));
  EXPECT_EQ(f_.calls, std::vector<std::string>{"terminate"});

  f_.makeController();
  view.root()->setProperty("controller", QVariant::fromValue<QObject*>(f_.controller.get()));
  controller().check(false, false);
  f_.answerCheck(std::nullopt);
  view.grab();
  // Dismissing also resets the stage to idle, unlike Escape on an offer, which keeps it.
  click(view, "dismiss");
  EXPECT_FALSE(controller().showSheet());
  EXPECT_EQ(controller().stage(), Stage::idle());
}

TEST_F(UpdateSheetView, EscapeClosesOnlyAnOptionalSheet) {
  test::ViewFixture view(QSize(520, 460));
  load(view);
  f_.offered(updateOffer(118, true));
  view.window().requestActivate();
  // Key events go to the active window, so the test stops here if activation fails; otherwise the
  // mandatory half would pass without Escape ever arriving.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view.window()));
  view.grab();
  QTest::keyClick(&view.window(), Qt::Key_Escape);
  EXPECT_TRUE(controller().showSheet());
  EXPECT_TRUE(shown(item(view, "updateSheetTitle")));

  f_.makeController();
  view.root()->setProperty("controller", QVariant::fromValue<QObject*>(f_.controller.get()));
  f_.offered(updateOffer(118));
  view.grab();
  QTest::keyClick(&view.window(), Qt::Key_Escape);
  EXPECT_FALSE(controller().showSheet());
  EXPECT_EQ(controller().stage(), Stage::available(updateOffer(118)));  // the offer stays
  controller().setShowSheet(true);  // and the sheet opens again
  view.grab();
  EXPECT_TRUE(shown(item(view, "updateSheetTitle")));
}

TEST_F(UpdateSheetView, ASkinChangeRecoloursTheOpenSheet) {
  test::ViewFixture view(QSize(520, 460));
  load(view);
  f_.offered(updateOffer(118));
  view.grab();
  QQuickItem* title = item(view, "updateSheetTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->property("color").value<QColor>().rgba(), skinTitleInk(AppSkin::mint).rgba());
  SkinController::shared().setSkin(AppSkin::forest);
  // Read through the pointer taken before the change and without a new frame: the title must be
  // recoloured in place, not rebuilt.
  EXPECT_EQ(title->property("color").value<QColor>().rgba(), skinTitleInk(AppSkin::forest).rgba());
}

TEST_F(UpdateSheetView, LooksPerStageAndSkin) {
  struct Shot {
    const char* name;
    AppSkin skin;
    std::function<void()> arrange;
  };
  const std::vector<Shot> shots = {
      {"offer_mint", AppSkin::mint, [&] { f_.offered(updateOffer(118)); }},
      {"mandatory_forest", AppSkin::forest, [&] { f_.offered(updateOffer(118, true)); }},
      {"downloading_business", AppSkin::business, [&] {
         f_.downloading(updateOffer(118));
         f_.downloads.back().progress(0.42);
         QCoreApplication::processEvents();
       }},
      {"failed_mint", AppSkin::mint, [&] { controller().setStage(Stage::failed(u"安装包校验失败，已放弃本次更新"_s, true)); }},
  };
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    SkinController::shared().setSkin(shot.skin);
    // The skin and the controller are set before the view is made, and the view ends with each
    // round, so no picture inherits anything from the one before.
    f_.makeController();
    test::ViewFixture view(QSize(480, 360));
    load(view);
    shot.arrange();
    controller().setShowSheet(true);
    // Every picture is taken after the same fixed second, so opening or busy animations are at the
    // same point in each run.
    view.advance(std::chrono::milliseconds(1000));
    const QString name = u"ui/update/references/update_sheet_%1.png"_s.arg(QString::fromLatin1(shot.name));
    EXPECT_TRUE(test::matchesReference(view.grab(), name)) << name.toStdString();
  }
}

// Every stage in both offered skins, at half size.
TEST_F(UpdateSheetView, LooksInEveryStageInBothOfferedSkins) {
  // This local Stage hides the alias from the top of the file, which is why the installing entry
  // spells out UpdateController::Stage.
  struct Stage {
    const char* name;
    std::function<void()> arrange;
  };
  const std::vector<Stage> stages = {
      {"checking", [&] { controller().check(false, false); }},
      {"offer", [&] { f_.offered(updateOffer(118)); }},
      {"mandatory", [&] { f_.offered(updateOffer(118, true)); }},
      {"downloading", [&] {
         f_.downloading(updateOffer(118));
         f_.downloads.back().progress(0.42);
         QCoreApplication::processEvents();
       }},
      {"installing", [&] { controller().setStage(UpdateController::Stage::installing()); }},
      {"uptodate", [&] {
         controller().check(false, false);
         f_.answerCheck(std::nullopt);
       }},
      {"failed", [&] {
         controller().check(false, false);
         f_.failCheck(u"HTTP 500"_s);
       }},
  };
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    for (const Stage& stage : stages) {
      SCOPED_TRACE(std::string(stage.name) + " " + skin.rawValue().toStdString());
      f_.makeController();
      test::ViewFixture view(QSize(480, 360));
      load(view);
      stage.arrange();
      controller().setShowSheet(true);
      view.advance(std::chrono::milliseconds(1000));
      // 480 x 360 halves to 240 x 180, the same proportions, so ignoring the aspect ratio distorts
      // nothing. Seven stages in two skins make 14 references.
      const QImage half = view.grab().scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      const QString name =
          u"ui/update/references/update_sheet_half_%1_%2.png"_s.arg(QString::fromLatin1(stage.name), skin.rawValue());
      EXPECT_TRUE(test::matchesReference(half, name)) << name.toStdString();
    }
  }
}

}  // namespace
