/*
 * Loads the import screen's QML into a window and drives it with mouse and drag events, then
 * checks the DropZone's state, the calls noted by the Recorder and grabs of the window against
 * reference pictures. Input travels from the window through the QML items to the DropZone and on
 * to the Recorder's callbacks; state set on the session or zone travels the other way and shows in
 * the items. Most tests share a signed-out fixture, while the glossary sheet's test signs in
 * against a fake service. The skin and the account session are shared by the whole process, so
 * tests put them back when they finish.
 */
#include "main_window_test_support.h"

#include "appearance/skin_controller.h"
#include "service/account_session.h"
#include "stores/remote/app_glossary.h"
#include "support/fake_service.h"
#include "support/scoped_environment.h"
#include "support/view/view_test.h"
#include "ui/main_window/drop_zone.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickItem>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using test::findNamed;
using namespace Qt::StringLiterals;

namespace {

// What the screen hands on, recorded.
struct Recorder {
  // One entry per call, in call order, so tests can check how often the screen called as well as
  // with what.
  QList<QStringList> imported;
  QList<std::optional<QString>> panels;
  int starts = 0;
  int beeps = 0;

  // The callbacks hold a pointer to this recorder, so it must stay in place and outlive the zone
  // that receives them.
  DropZone::Services services() {
    DropZone::Services services;
    services.importFiles = [this](const QStringList& paths, ProjectSession&) { imported.append(paths); };
    // The completion is dropped: a panel opened here is noted by its kind and never returns files.
    services.presentOpenPanel = [this](ProjectSession&, const std::optional<QString>& kind,
                                       std::function<void(const QStringList&)>) { panels.append(kind); };
    services.start = [this](ProjectSession&) { ++starts; };
    // Lets the start be enabled without recognition models, so in these tests it depends on the
    // media alone.
    services.localTestEnvironment = [] { return true; };
    services.beep = [this] { ++beeps; };
    return services;
  }
};

// The import screen over `zone` on the page colour, in a 1120 × 720 window.
QQuickItem* showScreen(test::ViewFixture& view, DropZone& zone) {
  // The page declares `zone` as a required property, so it has to be supplied here as the page is
  // created. Only a pointer is passed: the zone belongs to the caller and must outlive the view.
  return view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.MainWindow
Rectangle {
    id: page
    required property DropZone zone
    color: Skin.pageBackground
    DropZoneView { anchors.fill: parent; zone: page.zone }
}
)",
                      {{u"zone"_s, QVariant::fromValue(&zone)}});
}

// The view application, made before anything else of a fixture.
struct ViewApplication {
  // Used as a base class because bases are constructed before members: the fixture builds its
  // session and zone in member initialisers, for which SetUp would come too late.
  ViewApplication() { test::ensureViewApplication(); }
};

// A signed-out session on a glossary of its own and its screen's state.
class SignedOutImportScreen : public ::testing::Test, protected ViewApplication {
 protected:
  // Runs before the members are destroyed, so the volatile storage is still in force during the
  // reset.
  void TearDown() override { AccountSession::resetForTesting(); }

  // Members are initialised in the order they are declared, and this order is needed: storage
  // before the account reset, folder before glossary, glossary before session, and recorder before
  // zone. Moving one above what it uses would hand on something not yet built.
  test::ScopedEnvironment storage_{"VORL_ACCOUNT_STORAGE", "volatile"};
  // The value is unused. The comma expression gives the reset a place in the initialisation order,
  // after the storage is set and before the glossary is made.
  int reset_ = (AccountSession::resetForTesting(), 0);
  QTemporaryDir folder_;
  AppGlossary glossary_{folder_.filePath(u"glossary"_s)};
  test::SessionMaker maker_;
  std::unique_ptr<ProjectSession> session_ = maker_.make(&glossary_);
  Recorder recorder;
  // No model controller is given. Being declared last, the zone is destroyed first, while the
  // session, glossary and recorder it refers to still exist.
  DropZone zone{*session_, nullptr, glossary_, recorder.services()};
};

TEST_F(SignedOutImportScreen, StartButtonSlotsAndTheTargetedSurface) {
  int& starts = recorder.starts;
  QList<std::optional<QString>>& panels = recorder.panels;

  test::ViewFixture view(QSize(1120, 720));
  QQuickItem* root = showScreen(view, zone);
  ASSERT_NE(root, nullptr);
  QQuickItem* start = findNamed(root, u"vorl.main.start"_s);
  ASSERT_NE(start, nullptr);
  // Only the media is missing. The title already reads "生成字幕" because the recorder reports a local
  // test environment.
  EXPECT_FALSE(start->isEnabled());
  EXPECT_EQ(start->property("text").toString(), u"生成字幕"_s);
  view.advance(std::chrono::milliseconds(200));
  // The idle screen's glow follows wall time a little on a loaded machine.
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/import_business_idle.png"_s,
                                     {.channel = 16, .fraction = 0.03}));

  session_->setMediaURL(u"/media/interview-with-a-rather-long-file-name-2026.mp4"_s);
  session_->setPastedScript(u"文稿"_s);
  // Read straight after the media is set, with no time advanced: the button's enabled state
  // follows the zone at once.
  EXPECT_TRUE(start->isEnabled());
  // Mouse events take window positions, so the button's centre is mapped from its own coordinates
  // to the scene.
  const QPoint centre = start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint();
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centre);
  view.advance(std::chrono::milliseconds(50));
  EXPECT_EQ(starts, 1);

  QQuickItem* slot = findNamed(root, u"vorl.main.slot.2"_s);
  ASSERT_NE(slot, nullptr);
  QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                    slot->mapToScene(QPointF(slot->width() / 2, slot->height() / 2)).toPoint());
  view.advance(std::chrono::milliseconds(150));
  ASSERT_EQ(panels.size(), 1);
  // Slot 2 is the subtitle slot; the kind shows that the click reached this slot and not its
  // neighbours.
  EXPECT_EQ(panels[0], u"subtitle"_s);

  // Set on the zone directly, without a drag, and with media and script filled in, so the picture
  // shows the targeted surface above filled slots.
  zone.setTargeted(true);
  view.advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(test::matchesReference(view.grab(), u"ui/main_window/references/import_business_targeted.png"_s));
  AccountSession::resetForTesting();
}

TEST_F(SignedOutImportScreen, TheDropSurfaceAtRestHoveredAndTargetedAndFilledSlotsInEachSkin) {
  // The idle screen's glow follows wall time a little on a loaded machine.
  const test::ImageTolerance loose{.channel = 16, .fraction = 0.03};
  // Pictures are compared at half size: a 1120 × 720 grab becomes 560 × 360, and the smooth
  // scaling averages out differences of single pixels.
  const auto half = [](const QImage& image) {
    return image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  for (AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    SkinController::shared().setSkin(skin);
    const QString name = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    // Both rounds share one session and the first ends with its slots filled. Without emptying
    // them the forest idle picture would show the files of the business round.
    session_->setMediaURL(std::nullopt);
    session_->setPastedScript(QString());
    test::ViewFixture view(QSize(1120, 720));
    QQuickItem* root = showScreen(view, zone);
    ASSERT_NE(root, nullptr);
    view.advance(std::chrono::milliseconds(200));
    QQuickItem* target = findNamed(root, u"vorl.main.dropTarget"_s);
    ASSERT_NE(target, nullptr);
    // Rounded outwards to whole pixels, so no part of the target's edge is cut off. It is used
    // both to aim the mouse and to crop the grab, which relies on one image pixel per scene unit.
    const QRect targetFrame = target->mapRectToScene(QRectF(0, 0, target->width(), target->height())).toAlignedRect();
    // The business skin's idle and targeted pictures are compared in the test above, so only
    // forest is taken here.
    if (skin == AppSkin::forest) {
      EXPECT_TRUE(test::matchesReference(half(view.grab()), u"ui/main_window/references/import_forest_idle.png"_s, loose));
    }

    // Hover alone brightens the surface and shows the rim; prompt and border stay.
    const QString prompt = zone.prompt();
    // A real mouse move, so the hover has to come through the view and not from setHoveredDrop.
    QTest::mouseMove(&view.window(), targetFrame.center());
    view.advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(zone.hoveredDrop());
    EXPECT_TRUE(zone.highlighted());
    EXPECT_EQ(zone.prompt(), prompt);
    EXPECT_TRUE(zone.borderDashed());
    // The crop reaches 8 pixels beyond the target on each side, to take in what is drawn around
    // its frame.
    EXPECT_TRUE(test::matchesReference(half(view.grab().copy(targetFrame.adjusted(-8, -8, 8, 8))),
                                       u"ui/main_window/references/import_"_s + name + u"_hovered.png"_s, loose));
    // A point near the lower left corner, off the target: the hover must end before the next
    // pictures are taken.
    QTest::mouseMove(&view.window(), QPoint(4, 700));
    view.advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(zone.hoveredDrop());

    if (skin == AppSkin::forest) {
      zone.setTargeted(true);
      view.advance(std::chrono::milliseconds(200));
      EXPECT_TRUE(
          test::matchesReference(half(view.grab()), u"ui/main_window/references/import_forest_targeted.png"_s, loose));
      zone.setTargeted(false);
    }

    session_->setMediaURL(u"/media/interview-with-a-rather-long-file-name-2026.mp4"_s);
    session_->setPastedScript(u"文稿"_s);
    view.advance(std::chrono::milliseconds(300));
    QRectF slots;
    for (int i = 0; i < 3; ++i) {
      QQuickItem* slot = findNamed(root, u"vorl.main.slot.%1"_s.arg(i));
      ASSERT_NE(slot, nullptr);
      // Uniting with the empty starting rectangle gives the first slot's frame; the others then
      // widen it until it covers all three.
      slots |= slot->mapRectToScene(QRectF(0, 0, slot->width(), slot->height()));
    }
    EXPECT_TRUE(test::matchesReference(half(view.grab().copy(slots.toAlignedRect().adjusted(-12, -12, 12, 16))),
                                       u"ui/main_window/references/import_"_s + name + u"_slots.png"_s, loose));
  }
  // The skin controller is shared, so without this the tests that follow would run in the forest
  // skin.
  SkinController::shared().setSkin(AppSkin::business);
}

TEST(ImportScreenView, TheGlossarySheetFromTheGlossaryRow) {
  test::ensureViewApplication();
  // A steady text cursor: a blinking one would differ between grabs.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  test::FakeService service;
  // Each sync fails with this text, which must turn up at the end of the sheet's warning.
  service.script(u"/v1/glossary/sync"_s, test::FakeService::Reply::json(503, {{"error", "服务维护中"}}));
  test::ScopedEnvironment storage("VORL_ACCOUNT_STORAGE", "volatile");
  test::ScopedEnvironment api("VORL_API", service.baseURL().toUtf8());
  AccountSession::resetForTesting();
  // Saved after the reset, which would otherwise discard it. This test needs an account because
  // opening the sheet is expected to contact the service.
  AccountSession::save({u"someone@example.com"_s, u"tok"_s, 4e9, u"u1"_s});
  QTemporaryDir folder;
  AppGlossary glossary(folder.filePath(u"glossary"_s));
  glossary.store().add(u"黄浦江\n陆家嘴"_s, GlossaryStore::Source::manual);
  // Added last, so it heads the list, which is newest first; the removal below relies on that.
  glossary.store().add(u"外滩"_s, GlossaryStore::Source::learned);
  glossary.publishChanges();
  test::SessionMaker maker;
  auto session = maker.make(&glossary);
  Recorder recorder;
  DropZone zone(*session, nullptr, glossary, recorder.services());
  // The count runs on across both skins: one refusal in each makes it 1 and then 2.
  const int& beeps = recorder.beeps;

  for (AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(1120, 720));
    QQuickItem* root = showScreen(view, zone);
    ASSERT_NE(root, nullptr);
    // The sheet's items live in its popup, below the root object but not its items.
    auto inSheet = [&](const QString& name) { return root->findChild<QQuickItem*>(name); };
    auto click = [&](QQuickItem* item) {
      // ASSERT_NE needs a function returning void, and a failure leaves only this lambda, not the
      // test.
      ASSERT_NE(item, nullptr);
      QTest::mouseClick(&view.window(), Qt::LeftButton, {},
                        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
      view.advance(std::chrono::milliseconds(300));
      QCoreApplication::processEvents();
    };
    // Taken before the click, so that the wait below looks for a request of this round; in the
    // second round earlier ones are already recorded.
    const size_t syncs = service.requests(u"/v1/glossary/sync"_s).size();
    click(findNamed(root, u"vorl.main.glossaryButton"_s));
    ASSERT_NE(zone.glossaryEditor(), nullptr);
    QQuickItem* editor = inSheet(u"vorl.glossary.editor"_s);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasActiveFocus());
    // Opening synchronises at once; its failure shows while the terms stay.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for both the request and its visible failure, since the warning comes only after the
    // reply. The deadline turns a missing sync into failed checks below instead of a hang.
    while ((service.requests(u"/v1/glossary/sync"_s).size() == syncs || zone.glossaryEditor()->syncWarning().isEmpty()) &&
           std::chrono::steady_clock::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(service.requests(u"/v1/glossary/sync"_s).size(), syncs);
    EXPECT_EQ(zone.glossaryEditor()->syncWarning(), u"同步失败，修改已保存在本机，稍后会自动重试：服务维护中"_s);
    EXPECT_EQ(zone.glossaryEditor()->entryCount(), 3);

    // Blank lines only: "添加" stays disabled at its full size.
    zone.glossaryEditor()->setDraft(u" \n\t"_s);
    view.advance(std::chrono::milliseconds(300));
    QQuickItem* add = inSheet(u"vorl.glossary.add"_s);
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(add->size(), QSizeF(160, 44));
    EXPECT_DOUBLE_EQ(add->property("fillOpacity").toDouble(), 0.66);
    EXPECT_DOUBLE_EQ(add->property("labelOpacity").toDouble(), 0.88);
    // Already in the glossary, so the button is enabled but the add is refused, with a beep and
    // the validation text that the picture then shows.
    zone.glossaryEditor()->setDraft(u"黄浦江"_s);
    view.advance(std::chrono::milliseconds(300));
    click(add);
    EXPECT_EQ(beeps, skin == AppSkin::business ? 1 : 2);
    EXPECT_NE(inSheet(u"vorl.glossary.validation"_s), nullptr);
    QTest::mouseMove(&view.window(), QPoint(5, 5));  // no tooltip in the picture
    view.advance(std::chrono::milliseconds(300));
    const QImage image = view.grab();
    EXPECT_TRUE(test::matchesReference(image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                       u"ui/main_window/references/glossary_sheet_"_s +
                                           (skin == AppSkin::forest ? u"forest"_s : u"business"_s) + u".png"_s));

    // The row's "−" removes at once; "完成" drops the sheet.
    // Rows are items of the list, not its objects.
    click(findNamed(inSheet(u"vorl.glossary.terms"_s), u"vorl.glossary.remove"_s));
    // The first row's button was clicked, which belongs to 外滩, so three entries become two.
    EXPECT_EQ(glossary.entries().size(), 2u);
    click(inSheet(u"vorl.glossary.done"_s));
    QCoreApplication::processEvents();
    EXPECT_EQ(zone.glossaryEditor(), nullptr);
    // The removed term comes back for the next skin.
    glossary.store().add(u"外滩"_s, GlossaryStore::Source::learned);
    // Added again, the term is the newest once more, so the second round starts with the same
    // three rows in the same order.
    glossary.publishChanges();
  }
  SkinController::shared().setSkin(AppSkin::business);
  AccountSession::resetForTesting();
}

TEST_F(SignedOutImportScreen, FilesDraggedOverTheSurfaceAndDroppedReachTheWorkspaceInOrder) {
  const QList<QStringList>& imported = recorder.imported;
  test::ViewFixture view(QSize(1120, 720));
  QQuickItem* root = showScreen(view, zone);
  ASSERT_NE(root, nullptr);
  view.advance(std::chrono::milliseconds(100));
  QQuickItem* target = findNamed(root, u"vorl.main.dropTarget"_s);
  ASSERT_NE(target, nullptr);
  const QPoint inside = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();

  QMimeData files;
  // Deliberately not in alphabetical order: a list sorted on the way would fail the check at the
  // end. The drag events hold only a pointer to this data, so it must outlive them.
  files.setUrls({QUrl::fromLocalFile(u"/media/b.mp4"_s), QUrl::fromLocalFile(u"/media/a.srt"_s),
                 QUrl::fromLocalFile(u"/media/c.docx"_s)});
  auto send = [&](QEvent& event) {
    // sendEvent delivers at once and leaves ownership with the caller, which is why the events can
    // live on the stack.
    QCoreApplication::sendEvent(&view.window(), &event);
    view.advance(std::chrono::milliseconds(50));
  };
  QDragEnterEvent enter(inside, Qt::CopyAction, &files, Qt::LeftButton, {});
  send(enter);
  EXPECT_TRUE(zone.isTargeted());
  EXPECT_EQ(zone.prompt(), u"松开即可导入"_s);
  EXPECT_EQ(zone.borderWidth(), 2);
  EXPECT_FALSE(zone.borderDashed());
  QDragLeaveEvent leave;
  // Leaving without a drop has to restore the resting border, and nothing may be imported: the
  // single import counted at the end belongs to the drop.
  send(leave);
  EXPECT_FALSE(zone.isTargeted());
  EXPECT_EQ(zone.borderWidth(), 1.4);
  EXPECT_TRUE(zone.borderDashed());

  // The leave ended the first drag, so a second enter is needed before a drop can reach the
  // target.
  QDragEnterEvent again(inside, Qt::CopyAction, &files, Qt::LeftButton, {});
  send(again);
  QDropEvent drop(QPointF(inside), Qt::CopyAction, &files, Qt::LeftButton, {});
  send(drop);
  // No leave event follows a drop, so the drop itself must end the targeted state.
  EXPECT_FALSE(zone.isTargeted());
  // The three files arrive in one call, not in one call per file.
  ASSERT_EQ(imported.size(), 1);
  EXPECT_EQ(imported[0], (QStringList{u"/media/b.mp4"_s, u"/media/a.srt"_s, u"/media/c.docx"_s}));
  AccountSession::resetForTesting();
}

}  // namespace
