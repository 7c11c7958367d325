/*
 * Covers styles on character ranges of a line, the popover that edits them, and the rules for
 * which style a scope shows. A setter on the workbench changes the draft's spans and records an
 * undo step at once, while the copy to the session is staged 400 ms after the last change; the
 * manual scheduler moves that time. Both the undo history and the staging therefore depend on how
 * far a test has advanced the clock. The popover tests read the same drafts through a value
 * snapshot and a model, and the scope tests work mainly on the session.
 */
#include "workbench_test_support.h"

#include "ui/controls/subtitle_color_picker.h"
#include "ui/editor/char_style_popover_model.h"

#include <QColorDialog>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::line;
using FontColor = FCPXMLGenerator::FontColor;

namespace {

const FontColor kRed{1, 0, 0, 1};
// The same red as kRed, in the type the setters take; the spans store the other.
const QColor kRedColor = QColor::fromRgbF(1, 0, 0, 1);

class CharStyleTest : public test::WorkbenchTest {
 protected:
  // One line "一二三四五六" at size 48, optionally with spans.
  ChineseSubtitleReviewView& openLine(std::vector<CharStyleSpan> spans = {}) {
    SubtitleItem item = line(u"一二三四五六"_s, 0, 2);
    item.charStyles = std::move(spans);
    FCPXMLGenerator::Style style;
    // The base for the sizes below: spans store a scale, not a size, so 72 over 48 becomes 1.5.
    style.zhSize = 48;
    session().setStyle(style);
    session().setItems({item, line(u"七八九"_s, 2, 4)});
    return open();
  }
  QUuid id() { return view().drafts()[0].id(); }
  // A reference into the current draft, so a test that compares before and after has to copy it
  // first.
  const std::vector<CharStyleSpan>& spans() { return view().drafts()[0].charStyles(); }
  std::size_t steps() { return view().editHistory().undoStack.size(); }
};

TEST_F(CharStyleTest, EachSetterStoresItsAttributeOverTheRange) {
  auto& view = openLine();
  const FCPXMLGenerator::Style style = session().style();

  view.applyCharSize(72, id(), 0, 2, 48);
  ASSERT_EQ(spans().size(), 1u);
  EXPECT_DOUBLE_EQ(*spans()[0].sizeScale, 1.5);
  view.applyCharSize(48.04, id(), 0, 2, 48);  // within 0.001 of 1: the scale goes, and the emptied span with it
  EXPECT_TRUE(spans().empty());
  // 8 / 48 is about 0.17 and is raised to 0.2; 400 / 48 is about 8.3 and is cut to 6.0 below.
  view.applyCharSize(8, id(), 0, 1, 48);
  EXPECT_DOUBLE_EQ(*spans()[0].sizeScale, 0.2);
  view.applyCharSize(400, id(), 0, 1, 48);
  EXPECT_DOUBLE_EQ(*spans()[0].sizeScale, 6.0);
  view.applyCharSize(5, id(), 0, 1, 0);  // a base below 1 counts as 1
  EXPECT_DOUBLE_EQ(*spans()[0].sizeScale, 5.0);
  // Empties the line, so that index 0 in the next checks is the span they have just made.
  view.restoreCharStyles(id(), 0, 6);

  // Stroke on: the line's stroke colour only while its stroke is on, else black.
  view.setCharStroke(true, id(), 1, 1, style);
  EXPECT_EQ(spans()[0].strokeColor, FontColor::black);
  FCPXMLGenerator::Style stroked = style;
  stroked.zhStrokeEnabled = true;
  stroked.zhStrokeColor = kRed;
  // Turning on a stroke that is already on sets its colour anew: the black from the first call
  // gives way to the line's red.
  view.setCharStroke(true, id(), 1, 1, stroked);
  EXPECT_EQ(spans()[0].strokeColor, kRed);
  // The stroke was the span's only attribute, so the span goes with it.
  view.setCharStroke(false, id(), 1, 1, stroked);
  EXPECT_TRUE(spans().empty());

  // Glow on: the line's glow colour even though its glow is off.
  ASSERT_FALSE(style.glowEnabled);
  view.setCharGlow(true, id(), 2, 2, style);
  EXPECT_EQ(spans()[0].glowColor, style.glowColor);

  // Fonts by label; "跟随字幕" (or any unknown label) removes the font.
  const ProjectSession::SubtitleFontChoice& font = session().chineseFonts.at(3);
  view.applyCharFont(font.label, id(), 2, 2);
  EXPECT_EQ(spans()[0].fontName, font.fontName);
  view.applyCharFont(u"跟随字幕"_s, id(), 2, 2);
  // The span itself survives, because it still carries the glow set above; only the font is gone.
  EXPECT_FALSE(spans()[0].fontName.has_value());

  // Colours in sRGB components; an invalid colour changes nothing.
  view.applyCharColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f), id(), 0, 1);
  // The new span starts at 0 and so stands before the glow span at 2. The tolerance is there
  // because QColor keeps its components as 16-bit integers.
  EXPECT_NEAR(spans()[0].color->green, 0.5, 1e-4);
  EXPECT_NEAR(spans()[0].color->alpha, 0.5, 1e-4);
  const auto before = spans();
  const std::size_t stepsBefore = steps();
  view.applyCharColor(QColor(), id(), 0, 1);
  view.applyCharStrokeColor(QColor(), id(), 0, 1);
  view.applyCharGlowColor(QColor(), id(), 0, 1);
  EXPECT_EQ(spans(), before);
  EXPECT_EQ(steps(), stepsBefore);
}

TEST_F(CharStyleTest, GlowInsideARedSpanSplitsItAndOffMergesItBack) {
  auto& view = openLine({CharStyleSpan(0, 6, std::nullopt, kRed)});
  const FCPXMLGenerator::Style style = session().style();
  view.setCharGlow(true, id(), 2, 2, style);
  // The glow covers characters 2 and 3, so the red span is cut into 0 to 1, 2 to 3 and 4 to 5, and
  // the middle part keeps its red beside the glow.
  ASSERT_EQ(spans().size(), 3u);
  EXPECT_EQ(spans()[0], CharStyleSpan(0, 2, std::nullopt, kRed));
  EXPECT_EQ(spans()[1], CharStyleSpan(2, 2, std::nullopt, kRed, std::nullopt, std::nullopt, style.glowColor));
  EXPECT_EQ(spans()[2], CharStyleSpan(4, 2, std::nullopt, kRed));

  view.setCharGlow(false, id(), 2, 2, style);
  // Without the glow the three neighbours are equal again and join into one span.
  EXPECT_EQ(spans(), (std::vector{CharStyleSpan(0, 6, std::nullopt, kRed)}));

  // Restoring removes the red of the middle as well. The two remaining spans are equal but do not
  // touch, so they stay apart.
  view.restoreCharStyles(id(), 2, 2);
  EXPECT_EQ(spans(), (std::vector{CharStyleSpan(0, 2, std::nullopt, kRed), CharStyleSpan(4, 2, std::nullopt, kRed)}));
}

TEST_F(CharStyleTest, AValueAlreadyHeldRecordsAndStagesNothing) {
  auto& view = openLine();
  view.applyCharColor(kRedColor, id(), 0, 2);
  EXPECT_EQ(steps(), 1u);
  // Two seconds outlast both the merge window of one second and the staging delay, so what follows
  // cannot hide in the first step or its pending staging.
  scheduler_.advance(2s);
  ASSERT_FALSE(view.hasPendingCharStyleStage());
  QSignalSpy staged(&session(), &ProjectSession::reviewDraftItemsChanged);
  view.applyCharColor(kRedColor, id(), 0, 2);
  view.applyCharSize(48, id(), 2, 2, 48);  // the base size itself: no scale to store
  view.restoreCharStyles(id(), 3, 3);      // nothing there
  EXPECT_EQ(steps(), 1u);
  EXPECT_FALSE(view.hasPendingCharStyleStage());
  // Longer than the staging delay, so a staging queued by mistake would show up in the spy.
  scheduler_.advance(1s);
  EXPECT_EQ(staged.count(), 0);
}

TEST_F(CharStyleTest, ChangesOfOneRangeMergeWithinASecondOfTheLast) {
  auto& view = openLine();
  view.applyCharColor(kRedColor, id(), 0, 2);
  scheduler_.advance(800ms);
  view.applyCharColor(Qt::blue, id(), 0, 2);
  EXPECT_EQ(steps(), 1u);
  scheduler_.advance(800ms);  // 1.6 s after the first, 0.8 s after the last: still one step
  view.applyCharColor(Qt::green, id(), 0, 2);
  EXPECT_EQ(steps(), 1u);
  // More than a second since the last change, so the same range starts a new step.
  scheduler_.advance(1200ms);
  view.applyCharColor(kRedColor, id(), 0, 2);
  EXPECT_EQ(steps(), 2u);
  // No time has passed since the last change, but the length differs, and a merge needs the same
  // range.
  view.applyCharColor(Qt::blue, id(), 0, 3);  // another range
  EXPECT_EQ(steps(), 3u);

  // Undo goes back to before the first change of a merged series.
  view.undo();
  view.undo();
  // Two undos took back the blue on three characters and the red set after the pause. What remains
  // is green, the last colour of the merged series; its blue and first red have no step of their
  // own.
  EXPECT_EQ(spans()[0].color, (FontColor{0, 1, 0, 1}));
  view.undo();
  EXPECT_TRUE(spans().empty());
}

TEST_F(CharStyleTest, ABurstStagesOnce400msAfterTheLastChangeAndNeverUnconfirms) {
  auto& view = openLine();
  session().setChineseConfirmed(true);
  QSignalSpy staged(&session(), &ProjectSession::reviewDraftItemsChanged);
  // Changes come every 90 ms and each starts the 400 ms wait again, so nothing is staged although
  // 900 ms pass in all.
  for (int i = 0; i < 10; ++i) {
    view.applyCharColor(QColor::fromRgbF(0.1f * float(i), 0.2f, 0.3f), id(), 0, 2);
    scheduler_.advance(90ms);
  }
  EXPECT_EQ(staged.count(), 0);
  EXPECT_TRUE(view.hasUnsavedChanges());
  // The loop already left 90 ms after its last change: 90 + 309 is 399, and the next millisecond
  // completes the 400.
  scheduler_.advance(309ms);
  EXPECT_EQ(staged.count(), 0);
  scheduler_.advance(1ms);
  EXPECT_EQ(staged.count(), 1);
  EXPECT_EQ((*session().reviewDraftItems())[0].charStyles, spans());
  // Staging styles leaves the confirmation standing, since the text is unchanged.
  EXPECT_TRUE(session().chineseConfirmed());
  EXPECT_EQ(view.drafts()[0].text(), u"一二三四五六"_s);
  scheduler_.advance(2s);
  EXPECT_EQ(staged.count(), 1);
}

TEST_F(CharStyleTest, RangesAreCutAtTheEndAndStaleSpansGoOnARealChange) {
  // A span past the text and a span without attributes, as an old file may hold.
  auto& view = openLine({CharStyleSpan(10, 3, std::nullopt, kRed), CharStyleSpan(0, 1)});
  // The line has six characters, so 10 from offset 4 are cut to 2. The rewrite also drops the span
  // past the text and the one without attributes.
  view.applyCharColor(kRedColor, id(), 4, 10);
  EXPECT_EQ(spans(), (std::vector{CharStyleSpan(4, 2, std::nullopt, kRed)}));

  // Wholly past the end, or empty: nothing, and the spans stay as they were.
  auto& stale = openLine({CharStyleSpan(10, 3, std::nullopt, kRed)});
  // Offset 6 is the first position after the last character, so nothing of this range is left.
  stale.applyCharColor(Qt::blue, id(), 6, 2);
  stale.applyCharColor(Qt::blue, id(), 0, 0);
  EXPECT_EQ(spans(), (std::vector{CharStyleSpan(10, 3, std::nullopt, kRed)}));
  // open() gave a new workbench, and steps() counts in that one; the step recorded above belongs
  // to the earlier one.
  EXPECT_EQ(steps(), 0u);
}

TEST_F(CharStyleTest, ClearIsOneStepToNoSpansAndNothingWithoutSpans) {
  auto& view = openLine();
  view.clearCharStyles(id());
  EXPECT_EQ(steps(), 0u);
  EXPECT_FALSE(view.hasUnsavedChanges());

  auto& styled = openLine({CharStyleSpan(0, 2, 1.5), CharStyleSpan(3, 2, std::nullopt, kRed)});
  styled.clearCharStyles(id());
  EXPECT_TRUE(spans().empty());
  EXPECT_EQ(steps(), 1u);
  // One undo brings both spans back, as the clear was a single step.
  styled.undo();
  EXPECT_EQ(spans().size(), 2u);
}

TEST_F(CharStyleTest, AGoneLineChangesNothing) {
  auto& view = openLine();
  // An id that no draft has, as when the line was deleted while its popover was open.
  const QUuid gone = QUuid::createUuid();
  view.applyCharColor(kRedColor, gone, 0, 2);
  view.setCharGlow(true, gone, 0, 2, session().style());
  view.clearCharStyles(gone);
  EXPECT_EQ(steps(), 0u);
  EXPECT_FALSE(view.hasPendingCharStyleStage());
  EXPECT_FALSE(view.draftLocation(gone).has_value());
}

TEST_F(CharStyleTest, OverlayLinesAreFoundAfterTheMainTrackAndStaged) {
  session().setOverlayItems({test::overlayLine(u"叠加字幕"_s, 0, 1, 3)});
  auto& view = openLine();
  const QUuid overlay = view.overlayDrafts()[0].id();
  // The flag in the location tells the overlay track from the main one, and the index counts
  // within that track: both lines are at 0 here.
  EXPECT_EQ(view.draftLocation(overlay), (ChineseSubtitleReviewView::DraftLocation{true, 0}));
  EXPECT_EQ(view.draftLocation(id()), (ChineseSubtitleReviewView::DraftLocation{false, 0}));
  view.applyCharColor(kRedColor, overlay, 1, 2);
  EXPECT_EQ(view.overlayDrafts()[0].charStyles(), (std::vector{CharStyleSpan(1, 2, std::nullopt, kRed)}));
  scheduler_.advance(400ms);
  // An overlay's styles are staged to the session's overlay items, not to the review drafts.
  EXPECT_EQ(session().overlayItems()[0].charStyles, view.overlayDrafts()[0].charStyles());
}

TEST_F(CharStyleTest, ADiscardWithinTheDelayKeepsTheDiscardedState) {
  auto& view = openLine();
  // Stages the plain lines first, so that the session holds a state to return to.
  view.stageDraftsToSession();
  const std::vector<SubtitleItem> staged = *session().reviewDraftItems();
  view.applyCharColor(kRedColor, id(), 0, 2);
  scheduler_.advance(200ms);
  // What a discard does: the pending staging goes, the session is put back.
  view.cancelPendingCharStyleStage();
  // The pending staging has to be cancelled as well: it would otherwise run 200 ms later and write
  // the red over the restored lines.
  session().setReviewDraftItems(staged);
  scheduler_.advance(1s);
  EXPECT_TRUE((*session().reviewDraftItems())[0].charStyles.empty());

  // The workbench's end drops it as well.
  auto& next = openLine();
  next.applyCharColor(kRedColor, id(), 0, 2);
  // Destroys the workbench while its staging is still queued; next and the helpers that read
  // view() must not be used after this. The session lives on and is checked directly.
  view_.reset();
  scheduler_.advance(1s);
  EXPECT_TRUE((*session().reviewDraftItems())[0].charStyles.empty());
}

TEST_F(CharStyleTest, ACommitWithinTheDelayStagesFirstAndOnce) {
  auto& view = openLine();
  view.applyCharColor(kRedColor, id(), 0, 2);
  scheduler_.advance(100ms);
  // Only 100 of the 400 ms have passed, so the commit must take in the waiting change itself and
  // leave nothing pending.
  view.commitDrafts(false);
  ASSERT_FALSE(session().errorMessage().has_value());
  EXPECT_EQ(session().items()[0].charStyles, (std::vector{CharStyleSpan(0, 2, std::nullopt, kRed)}));
  EXPECT_FALSE(view.hasPendingCharStyleStage());
  // The spy is attached after the commit, so it counts only a staging that comes late.
  QSignalSpy staged(&session(), &ProjectSession::reviewDraftItemsChanged);
  scheduler_.advance(1s);
  EXPECT_EQ(staged.count(), 0);
}

// --- the popover ---

class CharStylePopoverTest : public CharStyleTest {
 protected:
  // A snapshot of what the popover shows for the character at this offset; it has to be taken
  // again after a change.
  CharStylePopoverValues values(int offset) { return CharStylePopoverValues::of(view(), id(), offset); }
};

TEST_F(CharStylePopoverTest, TheFirstSpanHoldingTheFirstCharacterDecides) {
  const FontColor blue{0, 0, 1, 1};
  // The first span covers characters 1 and 2, the second 2 to 4, so they overlap at 2. The size
  // there is 48 * 1.5 = 72.
  openLine({CharStyleSpan(1, 2, 1.5, kRed, std::nullopt, blue), CharStyleSpan(2, 3, std::nullopt, blue)});
  const FCPXMLGenerator::Style style = session().style();

  const CharStylePopoverValues inside = values(2);  // both spans hold character 2: the first wins
  ASSERT_TRUE(inside.span.has_value());
  EXPECT_EQ(inside.size, 72);
  EXPECT_EQ(inside.color, kRed);
  EXPECT_TRUE(inside.strokeOn);
  EXPECT_EQ(inside.strokeColor, blue);
  EXPECT_FALSE(inside.glowOn);
  // The deciding span has no glow, so the switch is off and the colour offered is the line's.
  EXPECT_EQ(inside.glowColor, style.glowColor);

  const CharStylePopoverValues plain = values(0);  // no span: the line's values, both switches off
  EXPECT_FALSE(plain.span.has_value());
  EXPECT_EQ(plain.size, 48);
  EXPECT_EQ(plain.color, style.zhColor);
  EXPECT_FALSE(plain.strokeOn);
  EXPECT_EQ(plain.strokeColor, FontColor::black);  // the line's stroke is off
  EXPECT_FALSE(plain.glowOn);
  EXPECT_EQ(plain.glowColor, style.glowColor);
  EXPECT_EQ(plain.fontTitle, u"苹方 · 中黑"_s);
}

TEST_F(CharStylePopoverTest, LineStyleSizesAndFontTitles) {
  auto& view = openLine({CharStyleSpan(0, 1, 1.5, std::nullopt, u"NotAChineseChoice"_s)});
  FCPXMLGenerator::Style own;
  own.zhSize = 47;
  own.zhStrokeEnabled = true;
  own.zhStrokeColor = kRed;
  // Works on a copy and hands it back with setDrafts, so the line's own style is in place without
  // going through a setter under test.
  SubtitleReviewDrafts drafts = view.drafts();
  drafts[0].setStyleOverride(own);
  view.setDrafts(drafts);

  EXPECT_EQ(values(0).size, 71);  // 70.5, halves away from zero
  EXPECT_EQ(values(0).fontTitle, u"跟随字幕"_s);
  // No span holds character 3, so the colour comes from the line's own style, whose stroke is on.
  EXPECT_EQ(values(3).strokeColor, kRed);
  own.zhSize = 0;
  own.zhFont = u"NotAChineseChoice"_s;
  drafts[0].setStyleOverride(own);
  view.setDrafts(drafts);
  // A size of 0 is raised to 1, which keeps the base usable as a divisor.
  EXPECT_DOUBLE_EQ(values(3).baseSize, 1);
  EXPECT_EQ(values(3).size, 1);
  EXPECT_EQ(values(3).fontTitle, u"跟随字幕"_s);
}

TEST_F(CharStylePopoverTest, TheModelShowsWhatTheSettersStored) {
  auto& view = openLine();
  CharStylePopoverModel model;
  model.setWorkbench(&view);
  model.setDraftID(id());
  model.setOffset(4);
  model.setLength(9);
  EXPECT_EQ(model.countLabel(), u"9 个字"_s);  // the full length, past the end too
  EXPECT_EQ(model.sizeLabel(), u"字号 48"_s);
  EXPECT_EQ(model.fontOptions().front(), u"跟随字幕"_s);
  EXPECT_EQ(model.fontOptions().size(), qsizetype(session().chineseFonts.size()) + 1);

  model.setSize(8);  // 8 at base 48: the scale stops at 0.2, shown as 10
  EXPECT_DOUBLE_EQ(*spans()[0].sizeScale, 0.2);
  EXPECT_EQ(model.sizeLabel(), u"字号 10"_s);
  model.stepSize(-1);  // 10 − 2 = 8 → 0.2 again: nothing
  EXPECT_EQ(model.size(), 10);
  // One step is two points: 10 becomes 12.
  model.stepSize(1);
  EXPECT_EQ(model.size(), 12);

  model.setGlow(true);
  EXPECT_TRUE(model.glowOn());
  // Picking a stroke colour also switches the stroke on, without a call to setStroke.
  model.applyStrokeColor(kRedColor);
  EXPECT_TRUE(model.strokeOn());
  EXPECT_EQ(spans()[0].offset, 4);
  // Size, glow and stroke all sit on one span. Its length is 2, not the model's 9, because only
  // two characters follow offset 4.
  EXPECT_EQ(spans()[0].length, 2);
  model.restore();
  EXPECT_TRUE(spans().empty());
  EXPECT_FALSE(model.strokeOn());
}

TEST_F(CharStylePopoverTest, AGoneLineShowsTheSessionStyleAndChangesNothing) {
  auto& view = openLine({CharStyleSpan(0, 6, 2.0)});
  CharStylePopoverModel model;
  model.setWorkbench(&view);
  model.setDraftID(QUuid::createUuid());
  model.setLength(2);
  EXPECT_FALSE(model.values().lineExists);
  // The session's size, not the 96 that the real line's scale of 2.0 would give.
  EXPECT_EQ(model.size(), 48);
  EXPECT_EQ(model.values().lineStyle, session().style());
  model.applyColor(kRedColor);
  model.setStroke(true);
  model.restore();
  EXPECT_EQ(steps(), 0u);
}

// --- the scope rules ---

class StyleScopeTest : public CharStyleTest {};

TEST_F(StyleScopeTest, TheScopeDecidesWhichStyleIsShownAndEdited) {
  FCPXMLGenerator::Style own;
  own.zhSize = 70;
  SubtitleItem first = line(u"一"_s, 0, 1);
  SubtitleItem second = line(u"二"_s, 1, 2);
  second.styleOverride = own;
  session().setItems({first, second});
  session().setOverlayItems({test::overlayLine(u"叠"_s, 0, 1, 2)});
  auto& view = open();
  view.installItemStyleHook();
  const FCPXMLGenerator::Style project = session().style();

  // No staged lines yet: the project style, even with a selection.
  session().setStyleScope(ProjectSession::StyleScope::selected);
  session().setStyleSelection({1});
  ASSERT_FALSE(session().reviewDraftItems().has_value());
  EXPECT_EQ(session().styleForCurrentScope(), project);

  // The selected scope looks its lines up among the staged ones, so the selection takes effect
  // only from here on.
  view.stageDraftsToSession();
  EXPECT_EQ(session().styleForCurrentScope(), own);
  session().setStyleSelection({0, 1});  // the first selected line has no own style
  EXPECT_EQ(session().styleForCurrentScope(), project);

  // Scope all ignores the selection.
  session().setStyleScope(ProjectSession::StyleScope::all);
  session().setStyleSelection({1});
  EXPECT_EQ(session().styleForCurrentScope(), project);
  FCPXMLGenerator::Style edited = project;
  edited.zhSize = 33;
  session().applyStyleForCurrentScope(edited);
  EXPECT_EQ(session().style().zhSize, 33);
  // The line's own style is left alone when the project style is edited.
  EXPECT_EQ(view.drafts()[1].styleOverride(), own);

  // An overlay without its own style shows the project style; its first edit gives it one.
  view.selectOverlayDraft(view.overlayDrafts()[0].id());
  EXPECT_EQ(session().styleForCurrentScope(), session().style());
  edited.zhSize = 90;
  // The scope is still all, yet the selected overlay comes first: it receives the edit, and the
  // project size stays at 33.
  session().applyStyleForCurrentScope(edited);
  EXPECT_EQ(view.overlayDrafts()[0].styleOverride(), edited);
  EXPECT_EQ(session().style().zhSize, 33);

  // The drawn style of a line.
  EXPECT_EQ(session().effectiveStyle(second), own);
  // A line without its own style is drawn with the project's, and so is the case of no line at
  // all.
  EXPECT_EQ(session().effectiveStyle(first), session().style());
  EXPECT_EQ(session().effectiveStyle(std::nullopt), session().style());
}

TEST_F(StyleScopeTest, PlacementIsClampedToTheFrame) {
  FCPXMLGenerator::Style style;
  style.zhSize = 60;
  style.enSize = 40;
  session().setStyle(style);
  session().mediaInfo = MediaProbe::Info{};
  session().mediaInfo->height = 1080;
  EXPECT_EQ(session().defaultSubtitlePosY(), -340);
  // Half of the 1080 frame is 540, and 540 - 38 - 40 is 462. The portrait case below subtracts the
  // same two amounts from its half height of 1920.
  EXPECT_EQ(session().clampedSubtitlePosY(-500), -462);
  EXPECT_EQ(session().clampedSubtitlePosY(-340), -340);
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  EXPECT_EQ(session().defaultSubtitlePosY(), -300);
  // With two languages the block is taller and the limit moves in from 462 to 432, the same on
  // both sides of the centre.
  EXPECT_EQ(session().clampedSubtitlePosY(-500), -432);
  EXPECT_EQ(session().clampedSubtitlePosY(500), 432);

  // No height: the resolution decides; a block taller than the frame gives 0.
  session().setSubtitleMode(ProjectSession::SubtitleMode::chinese);
  // The media info itself stays; only its height is missing, which is enough to fall back to the
  // resolution.
  session().mediaInfo->height.reset();
  session().setResolution(ResolutionChoice::portrait4K);
  EXPECT_EQ(session().clampedSubtitlePosY(-5000), -(1920 - 38 - 40));
  session().setResolution(ResolutionChoice::square);
  EXPECT_EQ(session().clampedSubtitlePosY(-5000), -462);
  FCPXMLGenerator::Style huge = style;
  huge.zhSize = 900;
  EXPECT_EQ(session().clampedSubtitlePosY(-300, huge), 0);
  EXPECT_EQ(session().clampedSubtitlePosY(300, huge), 0);
}

TEST_F(StyleScopeTest, FontLabelsMapToNamesAndTheFirstOfEqualLabelsWins) {
  const auto names = ProjectSession::fontNamesByLabel(
      {{u"黑体"_s, u"A"_s}, {u"宋体"_s, u"B"_s}, {u"黑体"_s, u"C"_s}});
  // Three choices but two labels: the second "黑体" does not replace the first, so the name stays A.
  EXPECT_EQ(names.size(), 2);
  EXPECT_EQ(names.value(u"黑体"_s), u"A"_s);
  EXPECT_TRUE(ProjectSession::fontNamesByLabel({}).isEmpty());
  const auto& first = session().chineseFonts.front();
  EXPECT_EQ(session().fontNameByLabel().value(first.label), first.fontName);
}

TEST_F(StyleScopeTest, ASecondPresentationCutsTheFirstClientOff) {
  SubtitleColorPanelTarget& target = SubtitleColorPanelTarget::shared();
  std::vector<QColor> first;
  std::vector<QColor> second;
  target.present(Qt::red, [&](const QColor& c) { first.push_back(c); });
  // Reaches the first client, the only one so far. After the second present() the yellow goes to
  // the second alone, so the first still counts one.
  target.colorChanged(Qt::green);
  target.present(Qt::blue, [&](const QColor& c) { second.push_back(c); });
  target.colorChanged(Qt::yellow);
  EXPECT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0], QColor(Qt::yellow));
  // The target and its panel are shared and outlive the test, so the panel is hidden again.
  target.panel().hide();
}

}  // namespace
