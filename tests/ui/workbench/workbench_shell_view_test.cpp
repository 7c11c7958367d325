// The whole workbench loaded in both presentations: which regions each
// shows, the footer's controls, and acting through the toolbar, the close
// prompt and the keyboard; reference pictures in two skins.

#include "workbench_test_support.h"

#include "appearance/skin_controller.h"
#include "ui/workbench/review_window_bridges.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"

#include <QPainter>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using Presentation = ChineseSubtitleReviewView::Presentation;

namespace {

const QByteArray kEmbedded = R"(
import QtQuick
import Vorlane.Editor
import Vorlane.Workbench
Item {
    id: root
    required property ChineseSubtitleReviewView workbench
    ReviewWorkbenchView { anchors.fill: parent; workbench: root.workbench }
}
)";

const QByteArray kSheet = R"(
import QtQuick
import Vorlane.Editor
import Vorlane.Workbench
Rectangle {
    id: root
    required property ChineseSubtitleReviewView workbench
    color: "#7d8590"
    ReviewWorkbenchView { objectName: "sheet"; anchors.fill: parent; workbench: root.workbench }
}
)";

class WorkbenchShellView : public test::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    SkinController::shared().setSkin(AppSkin::business);
    session().setItems({line(u"大家好"_s, 1, 2), line(u"欢迎回来"_s, 3.5, 4)});
  }
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    WorkbenchTest::TearDown();
  }
  QQuickItem* show(test::ViewFixture& fixture, const QByteArray& host) {
    QQuickItem* root = fixture.loadQml(host, {{u"workbench"_s, QVariant::fromValue(&view())}});
    // Window shortcuts need the window to be the focus window.
    fixture.window().requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&fixture.window()));
    settle(fixture);
    return root;
  }
  void settle(test::ViewFixture& fixture) {
    scheduler_.runUntilIdle();
    fixture.advance(std::chrono::milliseconds(600));
  }
  // Popups live in the window's overlay, so search the whole item tree.
  // Each stack has its own footer: a shown item is preferred.
  static void find(QQuickItem* under, const QString& name, QList<QQuickItem*>& found) {
    for (QQuickItem* child : under->childItems()) {
      if (child->objectName() == name) found.append(child);
      find(child, name, found);
    }
  }
  QQuickItem* item(test::ViewFixture& fixture, const char* name) {
    QList<QQuickItem*> found;
    find(fixture.window().contentItem(), QString::fromUtf8(name), found);
    for (QQuickItem* candidate : found)
      if (candidate->isVisible()) return candidate;
    return found.isEmpty() ? nullptr : found.front();
  }
  bool shown(test::ViewFixture& fixture, const char* name) {
    QQuickItem* found = item(fixture, name);
    return found && found->isVisible();
  }
  void click(test::ViewFixture& fixture, const char* name) {
    QQuickItem* target = item(fixture, name);
    ASSERT_NE(target, nullptr) << name;
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, centre.toPoint());
    settle(fixture);
  }
};

TEST_F(WorkbenchShellView, EmbeddedShowsTheStackForTheFrameAndTheExportFooter) {
  session().mediaInfo = MediaProbe::Info(10);
  session().setResolution(ResolutionChoice::landscapeHD);
  open(Presentation::embeddedWorkbench);
  test::ViewFixture fixture(QSize(960, 620));
  show(fixture, kEmbedded);
  EXPECT_TRUE(shown(fixture, "vorl.workbench.splitWorkbenchStack"));
  EXPECT_FALSE(shown(fixture, "vorl.workbench.workbenchStack"));
  for (const char* region : {"vorl.workbench.preview", "vorl.workbench.inspector", "vorl.workbench.timeline"})
    EXPECT_TRUE(shown(fixture, region)) << region;
  EXPECT_FALSE(shown(fixture, "vorl.workbench.toolbarRow"));
  EXPECT_FALSE(shown(fixture, "vorl.workbench.divider"));
  EXPECT_EQ(item(fixture, "vorl.workbench.windowDragArea"), nullptr);
  EXPECT_EQ(fixture.window().minimumSize(), QSize(960, 620));  // the fixture's own, untouched
  EXPECT_TRUE(view().workbenchContentReady());
  EXPECT_FALSE(view().canUndo());

  // Footer: under the timeline card, 14 above the bottom; the export
  // button, then the note once an edit is staged.
  QQuickItem* exportButton = item(fixture, "vorl.workbench.export");
  ASSERT_NE(exportButton, nullptr);
  EXPECT_TRUE(exportButton->isVisible());
  EXPECT_TRUE(exportButton->isEnabled());
  EXPECT_FALSE(shown(fixture, "vorl.workbench.stagedStatus"));
  QQuickItem* timeline = item(fixture, "vorl.workbench.timeline");
  EXPECT_GE(exportButton->mapToScene(QPointF(0, 0)).y(), timeline->mapToScene(QPointF(0, timeline->height())).y());
  EXPECT_NEAR(620 - exportButton->mapToScene(QPointF(0, exportButton->height())).y(), 14, 1);
  view().fillAllGaps();
  settle(fixture);
  EXPECT_TRUE(view().canUndo());
  EXPECT_TRUE(shown(fixture, "vorl.workbench.stagedStatus"));

  // A video export: cancel and progress, named for accessibility.
  session().setVideoExportProgress(0.5);
  settle(fixture);
  EXPECT_FALSE(shown(fixture, "vorl.workbench.stagedStatus"));
  EXPECT_TRUE(shown(fixture, "vorl.workbench.cancelExport"));
  QQuickItem* progress = item(fixture, "vorl.workbench.exportProgress");
  ASSERT_TRUE(progress && progress->isVisible());
  EXPECT_FALSE(progress->isEnabled());
  EXPECT_EQ(progress->property("text").toString(), u"正在导出 50%"_s);
  session().setVideoExportProgress(std::nullopt);

  // A portrait frame swaps the stack.
  session().setResolution(ResolutionChoice::portraitHD);
  settle(fixture);
  EXPECT_TRUE(shown(fixture, "vorl.workbench.workbenchStack"));
  EXPECT_FALSE(shown(fixture, "vorl.workbench.splitWorkbenchStack"));
}

TEST_F(WorkbenchShellView, TheSheetIsActedThroughItsToolbarPromptAndKeys) {
  open(Presentation::sheet);
  test::ViewFixture fixture(QSize(900, 600));
  show(fixture, kSheet);
  EXPECT_TRUE(shown(fixture, "vorl.workbench.toolbarRow"));
  EXPECT_TRUE(shown(fixture, "vorl.workbench.divider"));
  // The window showing the sheet keeps its minimum size, and the toolbar
  // row's empty parts are the handle that drags it.
  const QSizeF available = fixture.window().screen()->availableSize();
  EXPECT_EQ(QSizeF(fixture.window().minimumSize()), ResizableReviewWindowConfigurator::minimumContentSize(available));
  QQuickItem* dragArea = item(fixture, "vorl.workbench.windowDragArea");
  ASSERT_NE(dragArea, nullptr);
  QQuickItem* toolbar = item(fixture, "vorl.workbench.toolbarRow");
  const QRectF handle = dragArea->mapRectToScene(dragArea->boundingRect());
  EXPECT_TRUE(handle.contains(toolbar->mapRectToScene(toolbar->boundingRect()))) << handle.width() << "x" << handle.height();
  for (const char* region : {"vorl.workbench.preview", "vorl.workbench.inspector", "vorl.workbench.timeline",
                             "vorl.workbench.export"})
    EXPECT_FALSE(shown(fixture, region)) << region;
  EXPECT_TRUE(shown(fixture, "reviewLineList"));
  EXPECT_EQ(item(fixture, "vorl.workbench.summary")->property("text").toString(),
            u"共 2 条，发现 0 处待确认；请逐条核对"_s);
  EXPECT_FALSE(shown(fixture, "vorl.workbench.saveOnly"));
  EXPECT_EQ(item(fixture, "vorl.workbench.confirm")->property("text").toString(), u"保存修改"_s);

  // Fill, undo with the keyboard, fill again.
  click(fixture, "vorl.workbench.fillGaps");
  EXPECT_DOUBLE_EQ(view().drafts()[0].end(), 3.5);
  EXPECT_FALSE(item(fixture, "vorl.workbench.fillGaps")->isEnabled());
  QTest::keyClick(&fixture.window(), Qt::Key_Z, Qt::ControlModifier);
  settle(fixture);
  EXPECT_DOUBLE_EQ(view().drafts()[0].end(), 2.0);
  click(fixture, "vorl.workbench.fillGaps");

  // Close: the prompt, answered by keeping on reviewing.
  ASSERT_TRUE(view().hasUnsavedChanges());
  QQuickItem* closeButton = item(fixture, "vorl.workbench.close");
  ASSERT_NE(closeButton, nullptr);
  EXPECT_EQ(closeButton->width(), 30);
  QSignalSpy promptChanges(&view(), &ChineseSubtitleReviewView::closePromptShownChanged);
  click(fixture, "vorl.workbench.close");
  EXPECT_EQ(promptChanges.count(), 1);
  ASSERT_TRUE(view().isPresented());
  ASSERT_TRUE(view().closePromptShown());
  EXPECT_TRUE(shown(fixture, "vorl.workbench.closePrompt.save"));
  click(fixture, "vorl.workbench.closePrompt.keepReviewing");
  EXPECT_FALSE(view().closePromptShown());
  EXPECT_TRUE(view().isPresented());

  // Ctrl+Return commits with confirmation and closes the sheet.
  QTest::keyClick(&fixture.window(), Qt::Key_Return, Qt::ControlModifier);
  settle(fixture);
  EXPECT_TRUE(session().chineseConfirmed());
  EXPECT_FALSE(view().isPresented());
}

TEST_F(WorkbenchShellView, ABilingualSheetOffersSavingOnly) {
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session().setTargetLanguage(Translator::TargetLanguage::french);
  open(Presentation::sheet);
  test::ViewFixture fixture(QSize(900, 600));
  show(fixture, kSheet);
  EXPECT_TRUE(shown(fixture, "vorl.workbench.saveOnly"));
  EXPECT_EQ(item(fixture, "vorl.workbench.confirm")->property("text").toString(), u"确认并生成法语"_s);
  click(fixture, "vorl.workbench.saveOnly");
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_FALSE(view().isPresented());
}

// The embedded workbench acted through its own controls: a row of the
// inspector's list, its text editor, Return to split, the undo key and the
// confirmation card; the inspector's add button.
TEST_F(WorkbenchShellView, TheWholeWorkbenchIsActedThrough) {
  session().mediaInfo = MediaProbe::Info(10);
  session().setResolution(ResolutionChoice::landscapeHD);
  open(Presentation::embeddedWorkbench);
  test::ViewFixture fixture(QSize(1280, 900));
  show(fixture, kEmbedded);
  ASSERT_TRUE(shown(fixture, "reviewLineList"));
  EXPECT_TRUE(shown(fixture, "vorl.workbench.timeline"));

  // Select the second line by a click into its text, then type at its end.
  QQuickItem* secondRow = item(fixture, "reviewRow-1");
  ASSERT_NE(secondRow, nullptr);
  QList<QQuickItem*> edits;
  find(secondRow, u"lineTextEdit"_s, edits);
  ASSERT_EQ(edits.size(), 1);
  QQuickItem* edit = edits.front();
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, edit->mapToScene(QPointF(4, 8)).toPoint());
  settle(fixture);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{view().drafts()[1].id()});
  ASSERT_TRUE(edit->hasActiveFocus());
  QTest::keyClick(&fixture.window(), Qt::Key_End);
  test::typeText(fixture.window(), u"朋友"_s);
  settle(fixture);
  EXPECT_EQ(view().drafts()[1].text(), u"欢迎回来朋友"_s);
  EXPECT_TRUE(view().canUndo());

  // Return splits at the caret (before the last two characters).
  QTest::keyClick(&fixture.window(), Qt::Key_Left);
  QTest::keyClick(&fixture.window(), Qt::Key_Left);
  QTest::keyClick(&fixture.window(), Qt::Key_Return);
  settle(fixture);
  ASSERT_EQ(view().drafts().size(), 3u);
  EXPECT_EQ(view().drafts()[1].text(), u"欢迎回来"_s);
  EXPECT_EQ(view().drafts()[2].text(), u"朋友"_s);
  EXPECT_NE(item(fixture, "reviewRow-2"), nullptr);

  // Ctrl+Z in the line's editor is the workbench's undo, not the editor's own.
  QQuickItem* focused = fixture.window().activeFocusItem();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->objectName(), u"lineTextEdit"_s);
  QTest::keyClick(&fixture.window(), Qt::Key_Z, Qt::ControlModifier);
  settle(fixture);
  ASSERT_EQ(view().drafts().size(), 2u);
  EXPECT_EQ(view().drafts()[1].text(), u"欢迎回来朋友"_s);
  // The transport's undo goes on from there.
  click(fixture, "undo");
  EXPECT_EQ(view().drafts()[1].text(), u"欢迎回来"_s);
  view().redo();
  EXPECT_EQ(view().drafts()[1].text(), u"欢迎回来朋友"_s);

  // The confirmation card confirms the Chinese text.
  click(fixture, "confirmButton");
  EXPECT_TRUE(session().chineseConfirmed());

  // The inspector's add button adds a line at the playhead, one undo step,
  // and withdraws the confirmation.
  view().audioPlayer()->movePlayhead(6);
  // Its plus is a touch softer while no line is selected.
  QQuickItem* plus = item(fixture, "addSubtitleSymbol");
  ASSERT_NE(plus, nullptr);
  EXPECT_EQ(plus->property("color").value<QColor>().alphaF(), 1.0);
  view().setSelection({}, std::nullopt);
  settle(fixture);
  EXPECT_NEAR(plus->property("color").value<QColor>().alphaF(), 0.94, 0.01);
  click(fixture, "addSubtitleButton");
  ASSERT_EQ(view().drafts().size(), 3u);
  EXPECT_EQ(view().drafts()[2].text(), u"新字幕"_s);
  EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{view().drafts()[2].id()});
  EXPECT_FALSE(session().chineseConfirmed());
  view().undo();
  EXPECT_EQ(view().drafts().size(), 2u);
}

// The footer's main button hovered and pressed (its shadow follows), side by
// side in one picture per skin.
// Typing in a line keeps that line current: its card and the timeline stay
// on it (the line after it used to take over) and the caret stays in it.
TEST_F(WorkbenchShellView, TypingInALineKeepsItCurrent) {
  session().mediaInfo = MediaProbe::Info(10);
  session().setResolution(ResolutionChoice::landscapeHD);
  session().setItems({line(u"大家好"_s, 1, 2), line(u"欢迎回来"_s, 2, 3), line(u"再见"_s, 3, 4)});
  open(Presentation::embeddedWorkbench);
  test::ViewFixture fixture(QSize(1280, 900));
  show(fixture, kEmbedded);
  QList<QQuickItem*> edits;
  find(item(fixture, "reviewRow-0"), u"lineTextEdit"_s, edits);
  ASSERT_EQ(edits.size(), 1);
  QQuickItem* edit = edits.front();
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {}, edit->mapToScene(QPointF(4, 8)).toPoint());
  settle(fixture);
  const QUuid first = view().drafts()[0].id();
  ASSERT_EQ(view().currentDraftID(), first);
  const auto outlined = [&](const char* row) {
    QList<QQuickItem*> outlines;
    find(item(fixture, row), u"currentRowOutline"_s, outlines);
    return outlines.size() == 1 && outlines.front()->isVisible();
  };

  QTest::keyClick(&fixture.window(), Qt::Key_End);
  for (const QString& typed : {u"啊"_s, u"！"_s}) {
    test::typeText(fixture.window(), typed);
    settle(fixture);
    EXPECT_EQ(view().currentDraftID(), first) << typed.toStdString();
    EXPECT_EQ(view().selectedSubtitleIDs(), QSet<QUuid>{first});
  }
  EXPECT_EQ(view().drafts()[0].text(), u"大家好啊！"_s);
  EXPECT_EQ(view().drafts()[1].text(), u"欢迎回来"_s);
  EXPECT_TRUE(outlined("reviewRow-0"));
  EXPECT_FALSE(outlined("reviewRow-1"));
  EXPECT_TRUE(edit->hasActiveFocus());
  EXPECT_EQ(edit->property("cursorPosition").toInt(), 5);
}

// The style tab's position presets act on the task: "画面正中" and "顶部"
// move the line on the preview and stay in the session's style.
TEST_F(WorkbenchShellView, PositionPresetsMoveThePreviewedLine) {
  session().mediaInfo = MediaProbe::Info(10, 25, 1920, 1080);
  session().setResolution(ResolutionChoice::landscapeHD);
  session().setItems({line(u"预设位置的字幕"_s, 0, 8)});
  open(Presentation::embeddedWorkbench);
  test::ViewFixture fixture(QSize(1280, 900));
  show(fixture, kEmbedded);
  click(fixture, "workbenchTab-字幕样式");
  QQuickItem* modeSwitch = item(fixture, "modeSwitch");
  ASSERT_NE(modeSwitch, nullptr);
  // The right half of the switch: "自定义".
  QTest::mouseClick(&fixture.window(), Qt::LeftButton, {},
                    modeSwitch->mapToScene(QPointF(modeSwitch->width() * 0.75, modeSwitch->height() / 2)).toPoint());
  settle(fixture);
  ASSERT_TRUE(shown(fixture, "customPage"));
  PreviewCanvasView& preview = *view().previewCanvas();
  ASSERT_TRUE(preview.blockVisible());
  const double bottom = preview.blockY();

  // The presets are at the foot of the page: scrolled to, as the user would.
  QQuickItem* centred = item(fixture, "positionPreset1");
  ASSERT_NE(centred, nullptr);
  QQuickItem* pane = centred->parentItem();
  while (pane != nullptr && !pane->inherits("QQuickFlickable")) pane = pane->parentItem();
  ASSERT_NE(pane, nullptr);
  pane->setProperty("contentY", pane->property("contentY").toDouble() + centred->mapToScene(QPointF(0, 0)).y() -
                                    pane->mapToScene(QPointF(0, pane->height() / 2)).y());
  settle(fixture);
  ASSERT_GE(centred->mapToScene(QPointF(0, 0)).y(), pane->mapToScene(QPointF(0, 0)).y());
  ASSERT_LE(centred->mapToScene(QPointF(0, centred->height())).y(), pane->mapToScene(QPointF(0, pane->height())).y());
  click(fixture, "positionPreset1");  // 画面正中
  ASSERT_TRUE(session().style().posY.has_value());
  EXPECT_EQ(*session().style().posY, session().clampedSubtitlePosY(0));
  EXPECT_EQ(session().style().posX, 0);
  const double middle = preview.blockY();
  EXPECT_LT(middle, bottom - 100);
  EXPECT_NEAR(preview.blockY() + preview.blockHeight() / 2, preview.canvasScale() * 1080 / 2, 2);

  click(fixture, "positionPreset2");  // 顶部
  EXPECT_EQ(*session().style().posY, session().clampedSubtitlePosY(540));
  EXPECT_LT(preview.blockY(), middle);
}

TEST_F(WorkbenchShellView, TheSaveButtonHoveredAndPressed) {
  const QByteArray host = R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.Workbench
Rectangle {
    color: Skin.panelFillColor
    ReviewSaveButtonStyle { objectName: "button"; x: 30; y: 26; text: "保存修改"; symbol: "checkmark" }
}
)";
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    test::ViewFixture fixture(QSize(280, 116));
    QQuickItem* root = fixture.loadQml(host);
    QQuickItem* button = root->findChild<QQuickItem*>(u"button"_s);
    ASSERT_NE(button, nullptr);
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseMove(&fixture.window(), centre);
    fixture.advance(std::chrono::milliseconds(400));
    const QImage hovered = fixture.grab();
    QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, centre);
    fixture.advance(std::chrono::milliseconds(400));
    const QImage pressed = fixture.grab();
    QTest::mouseRelease(&fixture.window(), Qt::LeftButton, {}, centre);
    QTest::mouseMove(&fixture.window(), QPoint(1, 1));
    EXPECT_TRUE(button->property("down").toBool() == false);

    QImage both(hovered.width() * 2, hovered.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&both);
    painter.drawImage(0, 0, hovered);
    painter.drawImage(hovered.width(), 0, pressed);
    painter.end();
    const QString file = u"ui/workbench/references/save_button_%1.png"_s.arg(skin.rawValue());
    EXPECT_TRUE(test::matchesReference(both, file)) << file.toStdString();
  }
}

TEST_F(WorkbenchShellView, ReferencePictures) {
  for (AppSkin skin : {AppSkin(AppSkin::business), AppSkin(AppSkin::forest)}) {
    SkinController::shared().setSkin(skin);
    const QString name = skin.rawValue();
    makeSession();
    session().setItems({line(u"大家好"_s, 1, 2), line(u"欢迎回来"_s, 3.5, 4)});
    for (ResolutionChoice resolution : {ResolutionChoice(ResolutionChoice::landscapeHD),
                                        ResolutionChoice(ResolutionChoice::portraitHD)}) {
      session().mediaInfo = MediaProbe::Info(10);
      session().setResolution(resolution);
      open(Presentation::embeddedWorkbench);
      test::ViewFixture fixture(QSize(1200, 940));
      show(fixture, kEmbedded);
      const QString file = u"ui/workbench/references/workbench_embedded_%1_%2.png"_s.arg(
          resolution == ResolutionChoice::portraitHD ? u"portrait"_s : u"landscape"_s, name);
      EXPECT_TRUE(test::matchesReference(fixture.grab(), file)) << file.toStdString();
    }
    open(Presentation::sheet);
    test::ViewFixture fixture(QSize(760, 540));
    show(fixture, kSheet);
    const QString sheetFile = u"ui/workbench/references/workbench_sheet_%1.png"_s.arg(name);
    EXPECT_TRUE(test::matchesReference(fixture.grab(), sheetFile)) << sheetFile.toStdString();
    view().fillAllGaps();
    view().requestClose();
    settle(fixture);
    const QString promptFile = u"ui/workbench/references/workbench_close_prompt_%1.png"_s.arg(name);
    EXPECT_TRUE(test::matchesReference(fixture.grab(), promptFile)) << promptFile.toStdString();
    view().answerClosePrompt(1002);
  }
}

}  // namespace
