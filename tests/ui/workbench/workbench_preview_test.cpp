#include "workbench_test_support.h"

#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/workbench/workbench_inspector_look.h"
#include "ui/workbench/workbench_stack_geometry.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using test::overlayLine;
using Presentation = ChineseSubtitleReviewView::Presentation;
using Status = MediaPlayback::TimeControlStatus;
using Geometry = WorkbenchStackGeometry;

namespace {

class WorkbenchPreviewTest : public test::WorkbenchTest {
 protected:
  ChineseSubtitleReviewView& openShown(std::vector<SubtitleItem> items,
                                       Presentation presentation = Presentation::embeddedWorkbench) {
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60, 25, 1920, 1080);
    session().setItems(std::move(items));
    auto& view = open(presentation);
    view.appeared();
    return view;
  }
  // The first line alone selected, styled through the selection's hook.
  ChineseSubtitleReviewView& openStylingTheFirstLine(std::vector<SubtitleItem> items) {
    auto& view = openShown(std::move(items));
    view.installItemStyleHook();
    view.selectOnly(view.drafts()[0].id());
    session().setStyleScope(ProjectSession::StyleScope::selected);
    return view;
  }
};

}  // namespace

TEST(WorkbenchStackGeometry, ColumnAndSplitArithmetic) {
  // Column below 806: no preview, the right column gets W − 46.
  auto column = Geometry::column(800, 600, 0.5625);
  EXPECT_EQ(column.previewWidth, 0);
  EXPECT_EQ(column.rightWidth, 754);
  // Wide from exactly 720 (rightWidth − 28).
  EXPECT_TRUE(Geometry::column(794, 600, 0.5625).inspectorIsWide);
  EXPECT_FALSE(Geometry::column(793, 600, 0.5625).inspectorIsWide);
  // Room for the preview: the aspect decides; the rest is the right column's.
  column = Geometry::column(1600, 828, 0.5625);
  EXPECT_DOUBLE_EQ(column.availableHeight, 800);
  EXPECT_DOUBLE_EQ(column.previewWidth, 450);
  EXPECT_DOUBLE_EQ(column.rightWidth, 1600 - 450 - 46);
  // A band kept under the picture for the player bar: the preview is as
  // wide as the picture above it.
  column = Geometry::column(1600, 828, 0.5625, 50);
  EXPECT_DOUBLE_EQ(column.availableHeight, 800);
  EXPECT_DOUBLE_EQ(column.previewWidth, 750 * 0.5625);
  EXPECT_DOUBLE_EQ(column.rightWidth, 1600 - 750 * 0.5625 - 46);
  // Height below 28: nothing available, no preview.
  column = Geometry::column(1600, 20, 0.5625);
  EXPECT_EQ(column.availableHeight, 0);
  EXPECT_EQ(column.previewWidth, 0);

  // Split at contentWidth ≤ 440: all inspector.
  auto split = Geometry::split(482, 500, 16.0 / 9);
  EXPECT_EQ(split.contentWidth, 440);
  EXPECT_EQ(split.previewWidth, 0);
  EXPECT_EQ(split.inspectorWidth, 440);
  split = Geometry::split(1800, 560, 16.0 / 9);
  EXPECT_NEAR(split.previewWidth, 532 * 16.0 / 9, 1e-9);
  EXPECT_NEAR(split.inspectorWidth, 1758 - 532 * 16.0 / 9, 1e-9);
  EXPECT_TRUE(split.inspectorIsWide);
  EXPECT_NEAR(Geometry::split(1800, 560, 16.0 / 9, 50).previewWidth, 482 * 16.0 / 9, 1e-9);
  EXPECT_EQ(Geometry::split(1800, 60, 16.0 / 9, 50).previewWidth, 0);
  EXPECT_TRUE(Geometry::split(762, 560, 0).inspectorIsWide == (Geometry::split(762, 560, 0).inspectorWidth >= 720));

  // Heights 0 and 1 divide by 1; the aspect is never below 0.1; square is split.
  EXPECT_DOUBLE_EQ(Geometry::aspect(QSize(3, 0)), 3);
  EXPECT_DOUBLE_EQ(Geometry::aspect(QSize(3, 1)), 3);
  EXPECT_DOUBLE_EQ(Geometry::aspect(QSize(10, 1000)), 0.1);
  EXPECT_TRUE(Geometry::usesSplitLayout(QSize(1080, 1080)));
  EXPECT_FALSE(Geometry::usesSplitLayout(QSize(1080, 1920)));

  // Down the stack the timeline card (header, lanes and the whole transport
  // strip) and the footer keep their height; the region takes what is left
  // of the stack, within 0 and its largest height.
  EXPECT_EQ(Geometry::kTimelineSectionHeight, 258);
  struct Rows {
    double stack, footer, band, column;
  };
  for (const Rows r : {Rows{775, 94, 385, 661}, Rows{1200, 94, 620, 870}, Rows{300, 94, 0, 186}, Rows{90, 94, 0, 0}}) {
    SCOPED_TRACE(r.stack);
    EXPECT_DOUBLE_EQ(Geometry::splitBandHeight(r.stack, r.footer), r.band);
    EXPECT_DOUBLE_EQ(Geometry::columnRegionHeight(r.stack, r.footer), r.column);
  }
  // The footer right below the layout, also when the region is at its largest.
  EXPECT_DOUBLE_EQ(Geometry::footerTop(true, 775, 94), 775 - 94);
  EXPECT_DOUBLE_EQ(Geometry::footerTop(false, 775, 94), 775 - 94);
  EXPECT_DOUBLE_EQ(Geometry::footerTop(true, 1200, 94), 14 + 620 + 18 + 258 + 6);
  EXPECT_DOUBLE_EQ(Geometry::footerTop(false, 1200, 94), 14 + 870 + 6);
}

TEST_F(WorkbenchPreviewTest, PlayerComesAfterTheRevealInTheEmbeddedWorkbenchAtOnceInTheSheet) {
  auto& view = openShown({line(u"一"_s, 0, 2)});
  PreviewCanvasView* canvas = view.previewCanvas();
  EXPECT_EQ(canvas->contentModeName(), u"previewOnly"_s);
  EXPECT_EQ(view.styleCanvas()->contentModeName(), u"styleOnly"_s);
  EXPECT_FALSE(canvas->hasLivePlayer());
  view.startReadiness();
  scheduler_.runNextTurn();
  EXPECT_FALSE(canvas->hasLivePlayer());
  scheduler_.runNextTurn();
  EXPECT_TRUE(canvas->hasLivePlayer());

  auto& sheet = openShown({line(u"一"_s, 0, 2)}, Presentation::sheet);
  EXPECT_TRUE(sheet.previewCanvas()->hasLivePlayer());
}

TEST_F(WorkbenchPreviewTest, EditableTextsFollowTheCurrentLineAndItsTranslation) {
  auto& view = openShown({line(u"一"_s, 0, 2), line(u"二"_s, 2, 4)});
  PreviewCanvasView* canvas = view.previewCanvas();
  view.setSelection({}, std::nullopt);
  view.audioPlayer()->publishClockTime(10);
  EXPECT_FALSE(view.previewEditableSubtitle());
  EXPECT_FALSE(canvas->editableSubtitle());
  view.selectOnly(view.drafts()[1].id());
  EXPECT_EQ(view.previewEditableSubtitle(), u"二"_s);
  EXPECT_EQ(canvas->editableSubtitle(), u"二"_s);
  // No translations, or too few to reach the row: no second-language text.
  EXPECT_FALSE(view.previewEditableSecondLanguage());
  session().setEnglish(QStringList{u"one"_s});
  EXPECT_FALSE(view.previewEditableSecondLanguage());
  // Translated as the session translates: the translations with the texts they were made for.
  session().setEnglish(QStringList{u"one"_s, u"two"_s});
  session().setReviewDraftTranslationSources(std::vector<std::optional<QString>>{u"一"_s, u"二"_s});
  EXPECT_EQ(view.previewEditableSecondLanguage(), u"two"_s);
  EXPECT_EQ(canvas->editableSecondLanguage(), u"two"_s);
  // Made for another wording of the line: still to be made.
  session().setReviewDraftTranslationSources(std::vector<std::optional<QString>>{u"一"_s, u"两"_s});
  EXPECT_EQ(view.previewEditableSecondLanguage(), u"等待生成英语"_s);
}

TEST_F(WorkbenchPreviewTest, TheSelectedOverlayLeavesTheOverlayListWhilePausedOnScreen) {
  session().setOverlayItems({overlayLine(u"叠加"_s, 5, 8, 3), overlayLine(u"另一条"_s, 5, 8, 3)});
  auto& view = openShown({line(u"一"_s, 0, 2)});
  view.refreshLiveCaches();
  view.selectOverlayDraft(view.overlayDrafts()[0].id());
  ASSERT_TRUE(session().selectedOverlayItem());
  const auto texts = [&](double t) {
    QStringList out;
    for (const SubtitleItem& item : view.previewOverlayItems(t)) out << item.text;
    return out;
  };
  EXPECT_EQ(texts(4.94), (QStringList{u"叠加"_s, u"另一条"_s}));
  EXPECT_EQ(texts(4.95), (QStringList{u"另一条"_s}));
  EXPECT_EQ(texts(7.99), (QStringList{u"另一条"_s}));
  EXPECT_EQ(texts(8), (QStringList{u"叠加"_s, u"另一条"_s}));
  EXPECT_EQ(view.previewEditableSubtitle(), u"叠加"_s);
  // Typing the same text marks nothing; another text changes the line, with no undo step.
  const auto steps = view.editHistory().undoStack.size();
  view.setOverlayDraftText(u"叠加"_s, view.overlayDrafts()[0].id());
  EXPECT_FALSE(view.hasUnsavedChanges());
  view.setOverlayDraftText(u"叠加字"_s, view.overlayDrafts()[0].id());
  EXPECT_TRUE(view.hasUnsavedChanges());
  EXPECT_EQ(view.overlayDrafts()[0].text(), u"叠加字"_s);
  EXPECT_EQ(view.editHistory().undoStack.size(), steps);
  EXPECT_EQ(session().overlayItems()[0].text, u"叠加字"_s);
}

TEST_F(WorkbenchPreviewTest, OverlayFilterIsOffWhilePlaying) {
  session().setOverlayItems({overlayLine(u"叠加"_s, 5, 8, 3)});
  auto& view = openShown({line(u"一"_s, 0, 2)});
  view.refreshLiveCaches();
  view.selectOverlayDraft(view.overlayDrafts()[0].id());
  view.audioPlayer()->play(6, false);
  backend_.last().completeLatestSeek(true);
  backend_.last().setStatus(Status::playing);
  scheduler_.runUntilIdle();
  ASSERT_TRUE(view.audioPlayer()->isPlaying());
  EXPECT_EQ(view.previewOverlayItems(6).size(), 1u);
}

TEST_F(WorkbenchPreviewTest, ScrubbingClampsPublishesBeyondAMillisecondAndSeeks) {
  auto& view = openShown({line(u"一"_s, 0, 2)});
  view.previewCanvas();
  view.scrubTo(5);
  ASSERT_GE(backend_.made, 1);
  EXPECT_DOUBLE_EQ(view.audioPlayer()->clock()->time(), 5);
  EXPECT_EQ(backend_.last().seeks.back().target, 5);
  view.scrubTo(5.0008);  // within 0.001 s: seeks, publishes nothing
  EXPECT_DOUBLE_EQ(view.audioPlayer()->clock()->time(), 5);
  EXPECT_DOUBLE_EQ(backend_.last().seeks.back().target, 5.0008);
  view.scrubTo(-4);
  EXPECT_DOUBLE_EQ(view.audioPlayer()->clock()->time(), 0);
  // The canvas's slider scrubs through the same path.
  view.previewCanvas()->scrub(7);
  EXPECT_DOUBLE_EQ(view.audioPlayer()->clock()->time(), 7);
  EXPECT_DOUBLE_EQ(view.previewCanvas()->currentTime(), 7);
}

TEST_F(WorkbenchPreviewTest, TabsAndTheirLook) {
  auto& view = openShown({line(u"一"_s, 0, 2)});
  QSignalSpy changed(&view, &ChineseSubtitleReviewView::workbenchPanelChanged);
  view.selectWorkbenchPanel(u"字幕识别"_s);  // the selected tab: nothing
  view.selectWorkbenchPanel(u"别的"_s);
  EXPECT_EQ(changed.count(), 0);
  view.selectWorkbenchPanel(u"字幕样式"_s);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(view.workbenchPanelRaw(), u"字幕样式"_s);

  const auto business = WorkbenchTabLabelLook::of(AppSkin::business, true);
  const auto forest = WorkbenchTabLabelLook::of(AppSkin::forest, true);
  EXPECT_FALSE(business.underline);
  EXPECT_TRUE(forest.underline);
  EXPECT_FALSE(WorkbenchTabLabelLook::of(AppSkin::forest, false).underline);
  EXPECT_NE(business.ink, forest.ink);
  EXPECT_EQ(WorkbenchTabLabelLook::of(AppSkin::business, false).gradientTop.alpha(), 0);
}

TEST_F(WorkbenchPreviewTest, ABlockGestureIsOneUndoStepInScopeSelected) {
  auto& view = openShown({line(u"一"_s, 0, 2), line(u"二"_s, 2, 4)});
  view.installItemStyleHook();
  view.selectOnly(view.drafts()[0].id());
  session().setStyleScope(ProjectSession::StyleScope::selected);
  PreviewCanvasView* canvas = view.previewCanvas();
  canvas->setCanvasSize(960, 540);
  ASSERT_TRUE(session().isStylingSelection());
  const auto steps = view.editHistory().undoStack.size();
  canvas->beginSubtitleGesture();
  for (int i = 0; i < 30; ++i) {
    canvas->magnifySubtitle(1.01);
    scheduler_.advance(std::chrono::milliseconds(1500));  // pauses longer than any merge window
  }
  canvas->endSubtitleGesture();
  EXPECT_EQ(view.editHistory().undoStack.size(), steps + 1);
  ASSERT_TRUE(view.drafts()[0].styleOverride());
  EXPECT_GT(view.drafts()[0].styleOverride()->zhSize, 55);
}

// The style panel's slider, dragged on screen: press to release is one step
// however long the drag lasts.
TEST_F(WorkbenchPreviewTest, AStylePanelSliderDragIsOneUndoStepInScopeSelected) {
  auto& view = openStylingTheFirstLine({line(u"一"_s, 0, 2), line(u"二"_s, 2, 4)});
  test::ViewFixture fixture(QSize(380, 560));
  QQuickItem* root = fixture.loadQml(R"(
import QtQuick
import Vorlane.Preview
Item { property alias panel: panel; StylePanel { id: panel; anchors.fill: parent; landscapeCanvasHeight: 560 } }
)");
  QQuickItem* panel = root->property("panel").value<QQuickItem*>();
  panel->setProperty("session", QVariant::fromValue(static_cast<QObject*>(&session())));
  panel->setProperty("workbench", QVariant::fromValue(static_cast<QObject*>(&view)));
  panel->property("model").value<QObject*>()->setProperty("mode", u"custom"_s);
  fixture.advance(std::chrono::milliseconds(20));
  QQuickItem* slider = test::findItem(test::findItem(panel, u"zhSizeRow"_s, true), u"slider"_s, true);
  ASSERT_NE(slider, nullptr);

  const auto steps = view.editHistory().undoStack.size();
  const auto at = [&](double fraction) {
    return slider->mapToScene(QPointF(slider->width() * fraction, slider->height() / 2)).toPoint();
  };
  QTest::mousePress(&fixture.window(), Qt::LeftButton, {}, at(0.2));
  for (int i = 1; i <= 40; ++i) {
    QTest::mouseMove(&fixture.window(), at(0.2 + 0.015 * i));
    scheduler_.advance(std::chrono::milliseconds(1500));  // pauses longer than any merge window
  }
  QTest::mouseRelease(&fixture.window(), Qt::LeftButton, {}, at(0.8));
  EXPECT_EQ(view.editHistory().undoStack.size(), steps + 1);
  ASSERT_TRUE(view.drafts()[0].styleOverride());
  EXPECT_GT(view.drafts()[0].styleOverride()->zhSize, 140);
  EXPECT_FALSE(view.drafts()[1].styleOverride());
}

// A pinch on the preview, as the window system delivers it: 30 zoom events
// between begin and end are one undo step.
TEST_F(WorkbenchPreviewTest, APinchOnThePreviewIsOneUndoStepInScopeSelected) {
  auto& view = openStylingTheFirstLine({line(u"捏合缩放"_s, 0, 5), line(u"二"_s, 5, 8)});
  test::ViewFixture fixture(QSize(480, 270));
  fixture.load(QUrl(u"qrc:/qt/qml/Vorlane/Preview/PreviewCanvas.qml"_s),
               {{u"canvas"_s, QVariant::fromValue(view.previewCanvas())}});
  auto* drag = fixture.root()->findChild<QQuickItem*>(u"subtitleDragView"_s);
  ASSERT_NE(drag, nullptr);
  const QPoint at = test::sceneCentre(drag);
  const auto pinch = [&](Qt::NativeGestureType type, double value) {
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              fixture.window().mapToGlobal(at), value, QPointF());
    QCoreApplication::sendEvent(&fixture.window(), &event);
  };
  const auto steps = view.editHistory().undoStack.size();
  pinch(Qt::BeginNativeGesture, 0);
  for (int i = 0; i < 30; ++i) {
    pinch(Qt::ZoomNativeGesture, 0.02);
    scheduler_.advance(std::chrono::milliseconds(1500));  // pauses longer than any merge window
  }
  pinch(Qt::EndNativeGesture, 0);
  EXPECT_EQ(view.editHistory().undoStack.size(), steps + 1);
  ASSERT_TRUE(view.drafts()[0].styleOverride());
  EXPECT_GT(view.drafts()[0].styleOverride()->zhSize, 80);
  EXPECT_FALSE(view.drafts()[1].styleOverride());
}

// A drag of the block with three of five lines selected: every move stages
// exactly the lines as they were with the selected ones moved, the preview
// draws those lines, and the whole drag is one step whose undo puts the
// staged lines back as they were.
TEST_F(WorkbenchPreviewTest, ADragStagesEveryMoveAndItsUndoPutsTheStagedLinesBack) {
  std::vector<SubtitleItem> items;
  for (int i = 0; i < 5; ++i) items.push_back(line(u"第%1行字幕"_s.arg(i), 2 * i, 2 * i + 1.5));
  items[2].charStyles = {CharStyleSpan(1, 2, 1.3)};
  FCPXMLGenerator::Style own;
  own.zhSize = 70;
  items[3].styleOverride = own;
  auto& view = openShown(items);
  view.installItemStyleHook();
  const auto id = [&](int position) { return view.drafts()[position].id(); };
  view.setSelection({id(0), id(2), id(3)}, id(0));
  session().setStyleScope(ProjectSession::StyleScope::selected);
  PreviewCanvasView* canvas = view.previewCanvas();
  canvas->setCanvasSize(960, 540);
  ASSERT_EQ(session().styleSelection(), (std::vector<int>{0, 2, 3}));
  view.stageDraftsToSession();
  ASSERT_TRUE(session().reviewDraftItems());
  const std::vector<SubtitleItem> before = *session().reviewDraftItems();
  ASSERT_EQ(view.cachedLiveItems(), before);
  const auto steps = view.editHistory().undoStack.size();

  canvas->beginSubtitleGesture();
  std::optional<int> lastX;
  for (int i = 0; i < 12; ++i) {
    canvas->moveSubtitle(i < 6 ? 4 : -3, 2);
    scheduler_.advance(std::chrono::milliseconds(1500));  // longer than any merge window
    const auto style = view.drafts()[0].styleOverride();
    ASSERT_TRUE(style && style->posX) << i;
    EXPECT_NE(style->posX, lastX) << i;
    lastX = style->posX;
    std::vector<SubtitleItem> expected = before;
    for (int p : {0, 2, 3}) expected[p].styleOverride = style;
    ASSERT_EQ(*session().reviewDraftItems(), expected) << i;
    EXPECT_EQ(view.cachedLiveItems(), expected) << i;
  }
  canvas->endSubtitleGesture();
  const std::vector<SubtitleItem> dragged = *session().reviewDraftItems();
  EXPECT_EQ(view.editHistory().undoStack.size(), steps + 1);

  view.undo();
  EXPECT_EQ(*session().reviewDraftItems(), before);
  EXPECT_EQ(view.cachedLiveItems(), before);
  view.redo();
  EXPECT_EQ(*session().reviewDraftItems(), dragged);
  EXPECT_EQ(view.cachedLiveItems(), dragged);
}
