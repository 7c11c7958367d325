/*
 * These tests show the preview canvas with its action bar in a real window, click its buttons and,
 * in one case, export an actual video. The fixture replaces the base's session with one whose
 * export dialogs are answered by VideoExportPrompter. finishTask() gives that session the state of
 * a completed task, and show() loads the canvas over it. Exports run in the background, so tests
 * wait by polling with turn() until the session's exportTask is cleared. The last test compares
 * the bar with reference images in both skins.
 */
#include "preview_canvas_support.h"

#include "appearance/skin_controller.h"
#include "core/media_probe.h"
#include "session/session_prompter.h"
#include "support/media_fixtures.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

const QUrl kCanvas(u"qrc:/qt/qml/Vorlane/Preview/PreviewCanvas.qml"_s);

// Answers the export dialogs as a user exporting a video would: the video
// row, MP4, then the given file.
class VideoExportPrompter final : public SessionPrompter {
 public:
  std::optional<int> alert(const Alert&) override { return 0; }
  std::optional<FormatAnswer> chooseExportFormat(const FormatChoice& choice) override {
    // The row is found by its title, so the answer doesn't depend on the order of formats. With no
    // video row the choice is declined.
    for (int i = 0; i < choice.optionTitles.size(); ++i)
      if (choice.optionTitles[i].contains(u"视频"_s)) return FormatAnswer{i};
    return std::nullopt;
  }
  std::optional<QString> chooseSaveLocation(const SaveLocation&) override { return destination; }

  // Read when the save dialog is asked for, so finishTask() can set it after the session has been
  // created.
  QString destination;
};

// The combined canvas with its action bar over a finished task of the
// test's own that exports for real.
class PreviewActionBarView : public test::PreviewCanvasTest {
 protected:
  void SetUp() override {
    test::PreviewCanvasTest::SetUp();
    ASSERT_TRUE(media_.isValid());
    SessionServices services;
    services.glossary = glossary_.get();
    services.defaults = defaults_.get();
    // Every font counts as available, so an export doesn't depend on what the machine has
    // installed.
    services.fontLoadable = [](const QString&) { return true; };
    services.prompter = &prompter_;
    services.fontFolders = FontFolders{};
    services.environment = EnvironmentSnapshot{};
    // Stepped, so the notice stays until the test clears it.
    services.scheduler = &scheduler_;
    // The canvas still points to the base's session, and the assignment below destroys that one.
    // It is detached first and given the new session afterwards.
    canvas_->setSession(nullptr);
    session_ = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                &ProjectSession::makeDefaultTranslator, services);
    canvas_->setSession(session_.get());
    canvas_->setContentMode(PreviewCanvasView::ContentMode::combined);
    canvas_->setShowsActions(true);
  }

  void TearDown() override {
    if (session_ && session_->exportTask) {
      // Cancelling only asks the export to stop. The wait, up to a minute, keeps the session alive
      // until the export has let go of it, even when a test failed halfway.
      session_->exportTask->cancel();
      QTest::qWaitFor([&] { turn(); return !session_->exportTask; }, 60000);
    }
    SkinController::shared().setSkin(AppSkin::business);
    test::PreviewCanvasTest::TearDown();
  }

  // A finished task over a generated clip of `seconds`.
  void finishTask(double seconds) {
    const QString source = test::makeVideo(media_.filePath(u"clip.mp4"_s), 320, 180, 25, seconds, false);
    // Both lines end before 2 s, so they fit the shortest clip used here.
    std::vector<SubtitleItem> lines{SubtitleItem(u"大家好"_s, 0.2, 1.0), SubtitleItem(u"欢迎回来"_s, 1.2, 1.9)};
    session().setItems(lines);
    session().setMediaURL(source);
    session().lastInputs = PipelineInputs(source, QString(), media_.path(), u"访谈"_s);
    PipelineQualityReport report;
    // The stages are taken from the session's own list, so the report stays complete if that list
    // changes.
    for (auto stage : ProjectSession::requiredExportStages()) report.completedStages.insert(stage);
    session().setReport(report);
    session().mediaInfo = MediaProbe::probe(source);
    session().setStage(ProjectSession::Stage::done);
    // Each call uses the same output path, so a test that exports twice has to remove the first
    // result before it can tell the two apart.
    prompter_.destination = media_.filePath(u"out.mp4"_s);
  }

  QQuickItem* show(test::ViewFixture& view) {
    // Media info from finishTask() is kept; only a session without any is given these fixed
    // values.
    if (!session().mediaInfo) session().mediaInfo = MediaProbe::Info(10, 25, 1920, 1080);
    QQuickItem* root = view.load(kCanvas);
    root->setProperty("canvas", QVariant::fromValue(&canvas()));
    // Time for the opening animations to finish before anything is clicked or grabbed.
    view.advance(std::chrono::milliseconds(400));
    return root;
  }

  // A null result is how the tests tell that a control is not on show.
  static QQuickItem* shown(QQuickItem* root, const QString& name) { return test::findItem(root, name, true); }

  // The bar and the notice above it.
  static QImage barArea(test::ViewFixture& view) { return view.grab().copy(110, 370, 540, 130); }

  QTemporaryDir media_;
  VideoExportPrompter prompter_;
};

TEST_F(PreviewActionBarView, OnlyTheCombinedCanvasWithActionsHasTheBar) {
  test::ViewFixture view(QSize(780, 520));
  QQuickItem* root = show(view);
  EXPECT_NE(shown(root, u"actionBar"_s), nullptr);
  EXPECT_NE(shown(root, u"reviewButton"_s), nullptr);
  EXPECT_NE(shown(root, u"vorl.main.export"_s), nullptr);

  canvas().setShowsActions(false);
  view.advance(std::chrono::milliseconds(20));
  EXPECT_EQ(shown(root, u"actionBar"_s), nullptr);
  // Actions are turned on again, so that the content mode alone must account for the missing bar
  // in the next check.
  canvas().setShowsActions(true);
  canvas().setContentMode(PreviewCanvasView::ContentMode::previewOnly);
  view.advance(std::chrono::milliseconds(20));
  EXPECT_EQ(shown(root, u"actionBar"_s), nullptr);
}

// The strip shrinks to a width of 1 but keeps its height of 52, so the layout around it doesn't
// jump. A running translation must not bring the progress line in.
TEST_F(PreviewActionBarView, WithoutTheControlAnEmptyStripKeepsTheHeight) {
  test::ViewFixture view(QSize(200, 80));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Preview
PreviewActionButtons {}
)");
  root->setProperty("session", QVariant::fromValue<QObject*>(&session()));
  session().setTranslating(true);
  view.advance(std::chrono::milliseconds(20));
  EXPECT_EQ(root->implicitWidth(), 1);
  EXPECT_EQ(root->implicitHeight(), 52);
  EXPECT_EQ(shown(root, u"reviewButton"_s), nullptr);
  EXPECT_EQ(shown(root, u"translationProgress"_s), nullptr);
  session().setTranslating(false);
}

// The buttons don't contain the review sheet. The owner passes a component, which is created when
// the button is clicked, given the session, and removed after its closed() signal.
TEST_F(PreviewActionBarView, TheReviewButtonOpensTheOwnersSheetUntilItCloses) {
  test::ViewFixture view(QSize(400, 120));
  QQuickItem* root = view.loadQml(R"(
import QtQuick
import Vorlane.Preview
Item {
    property alias buttons: buttons
    property var sheetSession: null
    property int sheetsMade: 0
    PreviewActionButtons {
        id: buttons
        showsControl: true
        reviewSheet: Component {
            Item {
                objectName: "sheet"
                property var session: null
                signal closed()
                Component.onCompleted: { sheetsMade += 1; sheetSession = Qt.binding(() => session) }
            }
        }
    }
}
)");
  auto* buttons = root->property("buttons").value<QQuickItem*>();
  buttons->setProperty("session", QVariant::fromValue<QObject*>(&session()));
  session().setTargetLanguage(Translator::TargetLanguage::french);
  session().setTranslateProgress(u"3/10"_s);
  session().setTranslating(true);
  view.advance(std::chrono::milliseconds(20));
  QQuickItem* line = shown(root, u"translationProgress"_s);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->property("text").toString(), u"正在生成法语 3/10"_s);
  // One line means the text was not wrapped to fit the strip.
  EXPECT_EQ(line->property("lineCount").toInt(), 1);

  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, test::sceneCentre(shown(root, u"reviewButton"_s)));
  view.advance(std::chrono::milliseconds(20));
  EXPECT_TRUE(buttons->property("showingChineseReview").toBool());
  QQuickItem* sheet = test::findItem(root, u"sheet"_s);
  ASSERT_NE(sheet, nullptr);
  // Counts creations, so a sheet built twice for one click would show up here.
  EXPECT_EQ(root->property("sheetsMade").toInt(), 1);
  EXPECT_EQ(root->property("sheetSession").value<QObject*>(), &session());

  // The signal is sent as the sheet itself would send it. Both effects are checked: the flag is
  // cleared and the item is gone, not merely hidden.
  QMetaObject::invokeMethod(sheet, "closed");
  view.advance(std::chrono::milliseconds(20));
  EXPECT_FALSE(buttons->property("showingChineseReview").toBool());
  EXPECT_EQ(test::findItem(root, u"sheet"_s), nullptr);

  session().setTranslating(false);
  view.advance(std::chrono::milliseconds(20));
  EXPECT_EQ(shown(root, u"translationProgress"_s), nullptr);
}

// Two exports in a row over one view: a short one that runs to its end, and a long one that is
// cancelled on the way.
TEST_F(PreviewActionBarView, ARealVideoExportRunsCancelsAndEndsWithTheNotice) {
  finishTask(2);
  test::ViewFixture view(QSize(780, 520));
  QQuickItem* root = show(view);

  // Exported to the end: the notice shows the session's message.
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, test::sceneCentre(shown(root, u"vorl.main.export"_s)));
  // exportTask is cleared however the export ends, so the error and success messages are checked
  // next to tell which way it went.
  ASSERT_TRUE(QTest::qWaitFor([&] { turn(); return !session().exportTask; }, 120000));
  ASSERT_FALSE(session().errorMessage().has_value()) << session().errorMessage()->toStdString();
  ASSERT_TRUE(session().exportSuccessMessage().has_value());
  view.advance(std::chrono::milliseconds(400));
  QQuickItem* toast = shown(root, u"exportSuccessToast"_s);
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->property("message").toString(), *session().exportSuccessMessage());
  EXPECT_TRUE(QFileInfo::exists(prompter_.destination));
  session().setExportSuccessMessage(std::nullopt);
  view.advance(std::chrono::milliseconds(400));
  EXPECT_EQ(shown(root, u"exportSuccessToast"_s), nullptr);

  // A long export: the progress button replaces export; cancel stops it.
  QFile::remove(prompter_.destination);
  // Twenty times the length of the first clip, so that the export is still running when its
  // progress is seen and cancel is clicked.
  finishTask(40);
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, test::sceneCentre(shown(root, u"vorl.main.export"_s)));
  // No progress yet counts as 0, so the wait goes on until the first real step is reported.
  ASSERT_TRUE(QTest::qWaitFor([&] { turn(); return session().videoExportProgress().value_or(0) > 0; }, 60000));
  view.advance(std::chrono::milliseconds(20));
  EXPECT_EQ(shown(root, u"vorl.main.export"_s), nullptr);
  QQuickItem* progress = shown(root, u"vorl.main.exportProgress"_s);
  ASSERT_NE(progress, nullptr);
  // The progress button only displays the percentage; stopping the export is left to the cancel
  // button beside it.
  EXPECT_FALSE(progress->isEnabled());
  EXPECT_TRUE(progress->property("text").toString().startsWith(u"正在导出 "_s));
  QQuickItem* cancel = shown(root, u"vorl.main.cancelExport"_s);
  ASSERT_NE(cancel, nullptr);
  // The session drops its own pointer when the export ends. This copy keeps the token readable
  // after the click.
  const auto task = session().exportTask;
  QTest::mouseClick(&view.window(), Qt::LeftButton, {}, test::sceneCentre(cancel));
  EXPECT_TRUE(task && task->isCancelled());
  // The click has only marked the token; the export button returns once the work has really
  // stopped.
  ASSERT_TRUE(QTest::qWaitFor([&] { turn(); return !session().exportTask; }, 120000));
  view.advance(std::chrono::milliseconds(20));
  // A cancelled export ends quietly: it is reported neither as a success nor as an error.
  EXPECT_FALSE(session().exportSuccessMessage().has_value());
  EXPECT_FALSE(session().errorMessage().has_value());
  EXPECT_NE(shown(root, u"vorl.main.export"_s), nullptr);
  EXPECT_EQ(shown(root, u"vorl.main.export"_s)->property("text").toString(), u"导出"_s);
}

// Each skin gets three pictures: idle, running and with the notice. The session is shared by both
// rounds, so progress and message are cleared again before the next skin starts.
TEST_F(PreviewActionBarView, BothExportFormsAndTheNoticePerSkin) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    // Set before the view is created, so the whole scene is loaded in this skin.
    SkinController::shared().setSkin(skin);
    test::ViewFixture view(QSize(780, 520));
    show(view);
    const QString prefix = u"ui/preview/references/action_bar_"_s + skin.rawValue();
    EXPECT_TRUE(test::matchesReference(barArea(view), prefix + u"_idle.png"_s, {.channel = 4, .fraction = 0.002}));

    // The running form is drawn from this value with no export behind it, so the percentage can't
    // move while the image is taken.
    session().setVideoExportProgress(0.42);
    view.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(test::matchesReference(barArea(view), prefix + u"_running.png"_s, {.channel = 4, .fraction = 0.002}));
    session().setVideoExportProgress(std::nullopt);

    session().setExportSuccessMessage(u"字幕导出成功"_s);
    // The notice gets 400 ms where the progress got 20, so that it has fully appeared before the
    // grab.
    view.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(test::matchesReference(barArea(view), prefix + u"_notice.png"_s, {.channel = 4, .fraction = 0.002}));
    session().setExportSuccessMessage(std::nullopt);
  }
}

}  // namespace
