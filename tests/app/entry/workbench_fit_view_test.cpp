// A finished task's workbench in the window's content, as the program wires
// it, at the sizes the window takes: the whole workbench fits the window,
// the transport strip shows whole, and the footer's note and export button
// stay clear of the timeline card; pictures in the light and the dark skin.

#include "appearance/animation_clock.h"
#include "appearance/skin_controller.h"
#include "core/user_defaults.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/main_window/content_view.h"
#include "ui/main_window/preview_export_view.h"
#include "ui/main_window/session_stage_host.h"
#include "ui/workbench/chinese_subtitle_review_view.h"
#include "workspace/task_workspace.h"

#include <QElapsedTimer>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

namespace vorlane {
namespace {

using namespace Qt::StringLiterals;

const QByteArray kContent = R"(
import QtQuick
import Vorlane.Editor
import Vorlane.MainWindow
ContentViewLayout {
    workbenchComponent: Component { ReviewWorkbenchView {} }
}
)";

// The part of an item's scene rectangle that is drawn: inside the window
// and inside every clipping item above it.
QRectF shownPart(QQuickItem* item, QSize window) {
  QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  shown &= QRectF(QPointF(0, 0), QSizeF(window));
  for (QQuickItem* above = item->parentItem(); above != nullptr; above = above->parentItem())
    if (above->clip()) shown &= above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
  return shown;
}

QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

bool wholeShown(QQuickItem* item, QSize window) {
  const QRectF whole = sceneRect(item);
  const QRectF shown = shownPart(item, window);
  return std::abs(whole.width() - shown.width()) < 0.5 && std::abs(whole.height() - shown.height()) < 0.5;
}

// The first visible text item whose text is `text`.
QQuickItem* findText(QQuickItem* root, const QString& text) {
  for (QQuickItem* child : root->childItems()) {
    if (child->isVisible() && child->property("text").toString() == text && child->inherits("QQuickText"))
      return child;
    if (QQuickItem* found = findText(child, text)) return found;
  }
  return nullptr;
}

class WorkbenchFitView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::ensureViewApplication(); }
  void SetUp() override {
    UserDefaults::standard().set(u"didShowParallelTaskCoachmarkV2"_s, true);
    AnimationClock::shared().freeze(800000000.3);
  }
  void TearDown() override {
    AnimationClock::shared().unfreeze();
    SkinController::shared().setSkin(AppSkin::business);
  }

  static bool settle(test::ViewFixture& fixture, const std::function<bool()>& until) {
    QElapsedTimer clock;
    clock.start();
    // A loaded machine takes its time; a state that never comes fails the caller.
    while (!until() && clock.elapsed() < 120'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      fixture.advance(std::chrono::milliseconds(50));
    }
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    fixture.advance(std::chrono::milliseconds(600));
    return until();
  }

  // The window's content with its current task finished, the workbench
  // ready and one edit staged; null on failure.
  ChineseSubtitleReviewView* showFinishedTask(test::ViewFixture& fixture) {
    QQuickItem* root = fixture.loadQml(kContent);
    if (root == nullptr) return nullptr;
    auto* content = root->property("model").value<ContentView*>();
    if (content == nullptr) return nullptr;
    ProjectSession& task = *content->workspace()->currentSession();
    task.setProjectName(u"发布会"_s);
    task.mediaInfo = MediaProbe::Info(12, 25, 1920, 1080);
    task.setItems({SubtitleItem(u"大家好，欢迎来到发布会"_s, 1, 2.6), SubtitleItem(u"今天介绍三款新产品"_s, 3.5, 5.5),
                   SubtitleItem(u"先从第一款说起"_s, 6, 8)});
    task.setStage(ProjectSession::Stage::done);
    ChineseSubtitleReviewView* workbench = nullptr;
    if (!settle(fixture, [&] {
          auto* screen = qobject_cast<PreviewExportView*>(content->stageHost()->screen());
          workbench = screen ? screen->workbench() : nullptr;
          // Ready, and holding the task's lines (they may come after the player under load).
          return workbench && workbench->workbenchPlayerReady() && workbench->drafts().size() == 3;
        })) {
      ADD_FAILURE() << (workbench ? "the workbench's player never became ready" : "no workbench for the finished task");
      return nullptr;
    }
    // An edit, so that the footer shows its note.
    workbench->fillAllGaps();
    if (!settle(fixture, [&] { return test::findItem(root, u"vorl.workbench.stagedStatus"_s, true) != nullptr; })) {
      ADD_FAILURE() << "the footer never showed the staged edit's note (unsaved changes: "
                    << workbench->hasUnsavedChanges() << ", lines: " << workbench->drafts().size() << ")";
      return nullptr;
    }
    return workbench;
  }
};

TEST_F(WorkbenchFitView, TheWholeWorkbenchFitsTheWindowAtEverySizeItTakes) {
  // The sizes the window was seen at, and its minimum.
  for (const QSize size : {QSize(1560, 943), QSize(1600, 981), QSize(2000, 1216), QSize(960, 595)}) {
    SCOPED_TRACE(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()).toStdString());
    test::ViewFixture fixture(size);
    ASSERT_NE(showFinishedTask(fixture), nullptr);
    QQuickItem* root = fixture.root();
    fixture.grab();

    QQuickItem* timeline = test::findItem(root, u"vorl.workbench.timeline"_s, true);
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(wholeShown(timeline, size));
    for (const QString& control : {u"undo"_s, u"redo"_s, u"play"_s, u"rate"_s, u"loop"_s, u"fineTune"_s,
                                   u"slider"_s, u"duration"_s}) {
      QQuickItem* item = test::findItem(timeline, control, true);
      ASSERT_NE(item, nullptr) << control.toStdString();
      EXPECT_TRUE(wholeShown(item, size)) << control.toStdString();
      EXPECT_TRUE(sceneRect(timeline).contains(sceneRect(item))) << control.toStdString();
    }

    // The footer under the card, clear of its header label and its ruler.
    QQuickItem* note = test::findItem(root, u"vorl.workbench.stagedStatus"_s, true);
    QQuickItem* exportButton = test::findItem(root, u"vorl.workbench.export"_s, true);
    QQuickItem* trackLabel = findText(timeline, u"字幕轨道"_s);
    QQuickItem* lanes = test::findItem(timeline, u"lanesArea"_s, true);
    ASSERT_TRUE(note && exportButton && trackLabel && lanes)
        << "note " << bool(note) << ", export " << bool(exportButton) << ", track label " << bool(trackLabel)
        << ", lanes " << bool(lanes);
    for (QQuickItem* footerItem : {note, exportButton}) {
      EXPECT_TRUE(wholeShown(footerItem, size)) << footerItem->objectName().toStdString();
      EXPECT_GE(sceneRect(footerItem).top(), sceneRect(timeline).bottom()) << footerItem->objectName().toStdString();
      EXPECT_FALSE(sceneRect(footerItem).intersects(sceneRect(trackLabel)));
      EXPECT_FALSE(sceneRect(footerItem).intersects(sceneRect(lanes)));
    }
    QQuickItem* preview = test::findItem(root, u"vorl.workbench.preview"_s, true);
    QQuickItem* inspector = test::findItem(root, u"vorl.workbench.inspector"_s, true);
    ASSERT_TRUE(preview && inspector);
    EXPECT_TRUE(wholeShown(preview, size));
    EXPECT_TRUE(wholeShown(inspector, size));
    EXPECT_LE(sceneRect(inspector).bottom(), sceneRect(timeline).top());
  }
}

TEST_F(WorkbenchFitView, TheFittedWorkbenchInEachSkin) {
  for (const AppSkin skin : {AppSkin::business, AppSkin::forest}) {
    const QString skinName = skin == AppSkin::forest ? u"forest"_s : u"business"_s;
    SkinController::shared().setSkin(skin);
    for (const QSize size : {QSize(1560, 943), QSize(1600, 981), QSize(2000, 1216)}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(skinName).arg(size.width()).toStdString());
      test::ViewFixture fixture(size);
      ASSERT_NE(showFinishedTask(fixture), nullptr);
      const QImage small = fixture.grab().scaled(size / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      EXPECT_TRUE(test::matchesReference(
          small, QStringLiteral("app/entry/references/workbench_fit_%1_%2.png").arg(size.width()).arg(skinName),
          {10, 0.02}));
    }
  }
}

}  // namespace
}  // namespace vorlane
