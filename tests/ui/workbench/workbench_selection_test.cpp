/*
 * Drives the workbench view through selecting, deleting, stepping through risky lines, replacing
 * text and overriding styles, with a fake player backend, a manual scheduler and a counting
 * beeper. Lines are put in the session before the view opens, and the view then works on drafts of
 * them. Edits are checked on three sides: the drafts, what was staged in the session, and the undo
 * stack. Much of it turns on whether an action also withdraws the Chinese confirmation. Player
 * reactions arrive through the scheduler, so a test has to run it before reading them.
 */
#include "workbench_test_support.h"

#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/workbench/workbench_timeline.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::line;
using test::overlayLine;
using Presentation = ChineseSubtitleReviewView::Presentation;
using Status = MediaPlayback::TimeControlStatus;

namespace {

class WorkbenchSelectionTest : public test::WorkbenchTest {
 protected:
  // Five lines 0–1, 2–3, 4–5, 6–7, 8–9 s over a 60 s medium.
  ChineseSubtitleReviewView& openFive(Presentation presentation = Presentation::embeddedWorkbench) {
    // The texts are "1" to "5", one more than the line's position, and the line at position p
    // starts at 2p seconds. Expected seek targets below follow from that: position 3 is at 6 s.
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60);
    std::vector<SubtitleItem> items;
    for (int i = 0; i < 5; ++i) items.push_back(line(QString::number(i + 1), 2 * i, 2 * i + 1));
    session().setItems(items);
    return open(presentation);
  }
  // The position is counted from 0 in the drafts as they are at the call, with no range check.
  // After a deletion the same position names another line.
  QUuid id(int position) { return view().drafts()[position].id(); }
  // Makes the player report playing.
  void play() {
    // Asking to play is not enough: the backend has to report the playing status, and the
    // scheduler has to run before the audio player says it is playing.
    view().audioPlayer()->play(0, true);
    backend_.last().setStatus(Status::playing);
    scheduler_.runUntilIdle();
  }
  QSet<QUuid> ids(std::initializer_list<int> positions) {
    QSet<QUuid> out;
    for (int p : positions) out.insert(id(p));
    return out;
  }
};

TEST_F(WorkbenchSelectionTest, TheCurrentIndexFollowsTheFocusThePlayheadOrTheLastLineBegun) {
  session().setItems({line(u"a"_s, 0, 1), line(u"b"_s, 5, 6), line(u"c"_s, 9, 10)});
  auto& view = open();
  // Nothing is focused, and 7 s lies between b (5–6) and c (9–10), so the last line begun is b,
  // index 1.
  view.audioPlayer()->publishClockTime(7);
  EXPECT_EQ(view.currentDraftIndex(), 1);
  view.audioPlayer()->publishClockTime(0);
  // At 0 s no line has begun, since the first starts at 0.5, and the first line is taken. With no
  // lines at all there is no index.
  session().setItems({line(u"a"_s, 0.5, 1), line(u"b"_s, 5, 6)});
  EXPECT_EQ(open().currentDraftIndex(), 0);
  session().setItems({});
  EXPECT_FALSE(open().currentDraftIndex().has_value());
}

TEST_F(WorkbenchSelectionTest, WhilePlayingThePlayheadDecidesTheCurrentLine) {
  auto& view = openFive();
  view.setSelection(ids({1, 3}), id(3));
  view.setPlayheadCueID(id(0));
  EXPECT_EQ(view.currentDraftID(), id(3));
  // With two lines selected and no anchor the order of the list decides. The ids sit in an
  // unordered set, so the answer must not depend on the order of the set.
  view.setSelection(ids({1, 3}), std::nullopt);
  EXPECT_EQ(view.currentDraftID(), id(1));  // the first selected in list order
  // The selection and the playhead's cue are unchanged from above. Playing alone moves the current
  // line from position 1 to position 0.
  play();
  ASSERT_TRUE(view.audioPlayer()->isPlaying());
  EXPECT_EQ(view.currentDraftID(), id(0));
  EXPECT_EQ(view.currentDraft()->text(), u"1"_s);
}

TEST_F(WorkbenchSelectionTest, AClickSelectsSeeksBeyond35msAndPointsThePreview) {
  auto& view = openFive();
  // The line at position 2 starts at 4 s, so the playhead is 0.02 s off, within the 35 ms that
  // count as already there. No player is even made for it.
  view.audioPlayer()->publishClockTime(4.02);
  view.focusMainTrackDraft(view.drafts()[2]);
  EXPECT_EQ(view.selectedSubtitleIDs(), ids({2}));
  EXPECT_EQ(view.selectedSubtitleID(), id(2));
  EXPECT_EQ(backend_.made, 0);  // 0.02 s away: no seek
  EXPECT_EQ(session().previewIndex(), 2);

  // An active overlay track and a selected overlay are set up first, because clicking a main line
  // has to drop both. Position 4 starts at 8 s, well past the tolerance.
  view.setActiveTrack(3);
  view.setSelectedOverlayID(QUuid::createUuid());
  view.focusMainTrackDraft(view.drafts()[4]);
  EXPECT_FALSE(view.selectedOverlayID().has_value());
  EXPECT_EQ(view.activeTrack(), 1);
  EXPECT_EQ(view.audioPlayer()->clock()->time(), 8);
  EXPECT_EQ(backend_.last().seeks.back().target, 8);

  // A line of a multiple selection keeps the selection.
  view.setSelection(ids({1, 4}), id(4));
  // Only the anchor moves, from position 4 to 1, because the clicked line already belongs to the
  // selection.
  view.selectDraft(view.drafts()[1]);
  EXPECT_EQ(view.selectedSubtitleIDs(), ids({1, 4}));
  EXPECT_EQ(view.selectedSubtitleID(), id(1));
}

TEST_F(WorkbenchSelectionTest, FocusChangesSelectUnlessSuppressedOrAlreadySo) {
  auto& view = openFive();
  view.selectOnly(id(1));
  // The character range belongs to position 3 while the focus goes to position 1. The range must
  // be cleared even though the selection needs no change and no signal is sent.
  view.setSelectedCharRange(ChineseSubtitleReviewView::CharRange{id(3), 0, 1});
  QSignalSpy selection(&view, &ChineseSubtitleReviewView::selectionChanged);
  view.focusedEditorChanged(id(1));  // the selected anchor: nothing
  EXPECT_EQ(selection.count(), 0);
  EXPECT_FALSE(view.selectedCharRange().has_value());  // it belonged to another line

  // The suppression lasts for one focus change: that change uses it up without selecting, and the
  // same call repeated afterwards selects and seeks.
  view.setSuppressFocusSelection(true);
  view.focusedEditorChanged(id(2));
  EXPECT_FALSE(view.suppressFocusSelection());
  EXPECT_EQ(selection.count(), 0);

  view.focusedEditorChanged(id(2));
  EXPECT_EQ(view.selectedSubtitleIDs(), ids({2}));
  EXPECT_EQ(view.selectedSubtitleID(), id(2));
  EXPECT_EQ(view.audioPlayer()->clock()->time(), 4);

  play();
  // Position 4 starts at 8 s, so a clock still at 4 shows that the selection followed the focus
  // and the playhead did not.
  view.focusedEditorChanged(id(4));
  EXPECT_EQ(view.selectedSubtitleID(), id(4));
  EXPECT_EQ(view.audioPlayer()->clock()->time(), 4);  // no seek while playing
}

TEST_F(WorkbenchSelectionTest, RangesRunFromTheCurrentLine) {
  auto& view = openFive();
  view.selectOnly(id(2));
  view.setSelectedOverlayID(QUuid::createUuid());
  // False runs back to the first line and true on to the last one. Both include the current line,
  // which remains the anchor.
  view.selectRangeFromCurrent(false);
  EXPECT_EQ(view.selectedSubtitleIDs(), ids({0, 1, 2}));
  EXPECT_EQ(view.selectedSubtitleID(), id(2));
  EXPECT_FALSE(view.selectedOverlayID().has_value());
  view.selectRangeFromCurrent(true);
  EXPECT_EQ(view.selectedSubtitleIDs(), ids({2, 3, 4}));

  view.selectRange(id(0));
  EXPECT_EQ(view.selectedSubtitleIDs(), ids({0, 1, 2}));
  // The range is counted from the anchor at position 2 and replaces the earlier one. It does not
  // grow from {0, 1, 2} to all five lines.
  view.selectRange(id(4));
  EXPECT_EQ(view.selectedSubtitleIDs(), ids({2, 3, 4}));
  EXPECT_EQ(view.selectedSubtitleID(), id(2));  // the anchor stays
  // An id that no line has leaves the selection alone, without a beep: the count of one at the end
  // of the test comes from the empty list.
  view.selectRange(QUuid::createUuid());
  EXPECT_EQ(view.selectedSubtitleIDs(), ids({2, 3, 4}));

  view.selectAllDrafts();
  EXPECT_EQ(view.selectedSubtitleIDs().size(), 5);
  EXPECT_EQ(view.selectedSubtitleID(), id(0));

  session().setItems({});
  auto& empty = open();
  empty.selectRangeFromCurrent(true);
  EXPECT_EQ(beeper_.beeps, 1);
}

TEST_F(WorkbenchSelectionTest, DeletionKeepsOneLineAndTakesTheTranslations) {
  session().setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2), line(u"三"_s, 2, 3)});
  // Translations are matched to lines by position, so deleting a line has to remove the entry at
  // the same index.
  session().setEnglish(QStringList{u"one"_s, u"two"_s, u"three"_s});
  session().setChineseConfirmed(true);
  auto& view = open();
  EXPECT_FALSE(view.deleteSelection());

  view.selectAllDrafts();
  // True here does not mean that something was deleted. Removing every line is refused with a
  // beep, and nothing is recorded or unconfirmed. False is the answer when nothing is selected.
  EXPECT_TRUE(view.deleteSelection());
  EXPECT_EQ(beeper_.beeps, 1);
  EXPECT_EQ(view.drafts().size(), 3);
  EXPECT_FALSE(view.canUndo());
  EXPECT_TRUE(session().chineseConfirmed());
  view.deleteDrafts({QUuid::createUuid()});
  EXPECT_EQ(beeper_.beeps, 2);
  EXPECT_FALSE(view.canUndo());

  // Positions 0 and 2 go, so the second line and "two" are left as a pair. The selection empties,
  // the remaining line is staged and the confirmation is withdrawn.
  view.setSelection(ids({0, 2}), id(0));
  EXPECT_TRUE(view.deleteSelection());
  ASSERT_EQ(view.drafts().size(), 1);
  EXPECT_EQ(view.drafts()[0].text(), u"二"_s);
  EXPECT_EQ(session().english(), QStringList{u"two"_s});
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_TRUE(view.selectedSubtitleIDs().isEmpty());
  EXPECT_EQ(session().reviewDraftItems()->size(), 1u);
}

TEST_F(WorkbenchSelectionTest, DeletingTheSelectedOverlayClearsItAndKeepsTheConfirmation) {
  session().setItems({line(u"一"_s, 0, 1)});
  session().setOverlayItems({overlayLine(u"叠"_s, 0, 1, 2), overlayLine(u"加"_s, 1, 2, 3)});
  session().setChineseConfirmed(true);
  auto& view = open();
  view.selectOverlayDraft(view.overlayDrafts()[0].id());
  // An overlay is removed from the session at once and can be undone, but the confirmation speaks
  // for the main lines and so it stays.
  EXPECT_TRUE(view.deleteSelection());
  EXPECT_FALSE(view.selectedOverlayID().has_value());
  ASSERT_EQ(session().overlayItems().size(), 1u);
  EXPECT_EQ(session().overlayItems()[0].text, u"加"_s);
  EXPECT_TRUE(session().chineseConfirmed());
  EXPECT_TRUE(view.canUndo());
}

class WorkbenchRiskTest : public WorkbenchSelectionTest {};

TEST_F(WorkbenchRiskTest, TheReportNamesItemsOnceWhicheverListNamesThem) {
  std::vector<SubtitleItem> items;
  for (int i = 0; i < 8; ++i) items.push_back(line(QString::number(i), i, i + 1));
  session().setItems(items);
  auto& view = open();
  for (const SubtitleReviewDraft& draft : view.drafts()) EXPECT_FALSE(view.isRiskDraft(draft));
  view.jumpToFirstIssue();
  EXPECT_EQ(backend_.made, 0);

  PipelineQualityReport report;
  // The two lists count differently: `suspects` from 1 and `semanticSuspects` from 0. Entry 6 of
  // the first and entry 5 of the second both name position 5, and position 6 is not risky.
  report.suspects = {6};
  report.semanticSuspects = {5};
  session().setReport(report);
  EXPECT_TRUE(view.isRiskDraft(view.drafts()[5]));
  EXPECT_FALSE(view.isRiskDraft(view.drafts()[6]));
  // Both halves of a split keep the source index.
  SubtitleReviewDraft half(u"半"_s, 5.5, 6, 5);
  // This draft is not in the view's list. It is judged by its source index, the last argument, so
  // both pieces of a split line stay risky.
  EXPECT_TRUE(view.isRiskDraft(half));
  // `insertions` counts from 1 as well, so its entry 1 names position 0.
  report.insertions = {1};
  session().setReport(report);
  EXPECT_TRUE(view.isRiskDraft(view.drafts()[0]));
}

TEST_F(WorkbenchRiskTest, StepsCycleThroughRiskyLinesPlayingEach) {
  auto& view = openFive();
  PipelineQualityReport report;
  report.suspects = {2, 4, 5};  // positions 1, 3, 4
  session().setReport(report);
  view.selectOnly(id(0));

  // The cursor counts risky lines, not positions: 0 stands for position 1, which starts at 2 s.
  // Playing begins after the seek has completed, so the test completes it by hand.
  view.jumpToFirstIssue();
  EXPECT_EQ(view.issueCursor(), 0);
  auto& player = backend_.last();
  EXPECT_EQ(player.seeks.back().target, 2);
  player.completeLatestSeek(true);
  scheduler_.runUntilIdle();
  EXPECT_TRUE(view.audioPlayer()->isPlaying());
  EXPECT_EQ(session().previewIndex(), 1);
  EXPECT_EQ(view.selectedSubtitleIDs(), ids({0}));  // the selection stays

  view.jumpToNextIssue();
  EXPECT_EQ(view.issueCursor(), 1);
  EXPECT_EQ(player.seeks.back().target, 6);
  // The risky positions are 1, 3 and 4, so this step reaches cursor 2 and the next one wraps round
  // to 0, at 2 s again.
  view.jumpToNextIssue();
  view.jumpToNextIssue();  // from 2 back to the first
  EXPECT_EQ(view.issueCursor(), 0);
  EXPECT_EQ(player.seeks.back().target, 2);
}

TEST_F(WorkbenchRiskTest, AJumpRequestRunsOneTurnLaterAndOnlyEmbedded) {
  PipelineQualityReport report;
  report.suspects = {3};
  session().setReport(report);
  auto& sheet = openFive(Presentation::sheet);
  // Outside the embedded workbench the request is dropped and not kept for later: even with the
  // scheduler run until idle, no player is made.
  sheet.performWhenEmbedded([&sheet] { sheet.jumpToFirstIssue(); });
  scheduler_.runUntilIdle();
  EXPECT_EQ(backend_.made, 0);

  auto& embedded = openFive();
  embedded.performWhenEmbedded([&embedded] { embedded.jumpToFirstIssue(); });
  // Nothing may happen during the call itself. One turn later the jump goes to suspect 3, which is
  // position 2 and starts at 4 s.
  EXPECT_EQ(backend_.made, 0);
  scheduler_.runNextTurn();
  ASSERT_EQ(backend_.made, 1);
  EXPECT_EQ(backend_.last().seeks.back().target, 4);
}

class WorkbenchReplaceTest : public WorkbenchSelectionTest {
 protected:
  // The overlay's text contains "ab" too, so a replacement that reached into the overlays would
  // show.
  ChineseSubtitleReviewView& openLines(std::vector<SubtitleItem> items) {
    session().setItems(std::move(items));
    session().setOverlayItems({overlayLine(u"ab 叠加"_s, 0, 1, 2)});
    return open();
  }
};

TEST_F(WorkbenchReplaceTest, EveryOccurrenceIsReplacedAndALengthChangeDropsTheSpans) {
  CharStyleSpan span;
  span.offset = 0;
  span.length = 2;
  span.sizeScale = 1.2;
  SubtitleItem styled = line(u"ab ab"_s, 0, 1);
  styled.charStyles = {span};
  SubtitleItem same = line(u"xab"_s, 1, 2);
  same.charStyles = {span};
  auto& view = openLines({styled, same});
  // The first line grows from 5 to 7 characters, so span offsets into the old text no longer fit
  // and are dropped. The last argument says whether the replacement is also learned by the
  // glossary.
  view.applyBatchReplace(u"ab"_s, u"abc"_s, false);
  EXPECT_EQ(view.drafts()[0].text(), u"abc abc"_s);
  EXPECT_TRUE(view.drafts()[0].charStyles().empty());
  EXPECT_EQ(view.overlayDrafts()[0].text(), u"ab 叠加"_s);

  makeSession();  // the replacement was staged: open a fresh task
  auto& again = openLines({same});
  // "xab" and "xcd" are both 3 characters long, so the span still lies within the text and is
  // kept.
  again.applyBatchReplace(u"ab"_s, u"cd"_s, false);
  EXPECT_EQ(again.drafts()[0].text(), u"xcd"_s);
  EXPECT_EQ(again.drafts()[0].charStyles().size(), 1u);
}

TEST_F(WorkbenchReplaceTest, MatchingIsCaseSensitiveAndCanonical) {
  auto& view = openLines({line(u"AB"_s, 0, 1), line(u"cafe\u0301"_s, 1, 2)});
  // "AB" does not match "ab". Finding nothing beeps and leaves no undo step.
  view.applyBatchReplace(u"ab"_s, u"x"_s, false);
  EXPECT_EQ(beeper_.beeps, 1);
  EXPECT_FALSE(view.canUndo());
  // The line spells é as e plus a combining accent, 5 code units in all, and the search text uses
  // the single character, 4 units. Comparing unit by unit would miss it, yet they are canonically
  // the same text.
  view.applyBatchReplace(u"caf\u00e9"_s, u"咖啡"_s, false);
  EXPECT_EQ(view.drafts()[1].text(), u"咖啡"_s);
}

TEST_F(WorkbenchReplaceTest, OneReplacementIsOneUndoAndUnconfirms) {
  auto& view = openLines({line(u"沃尔兰 一"_s, 0, 1), line(u"二 沃尔兰"_s, 1, 2), line(u"三"_s, 2, 3)});
  session().setChineseConfirmed(true);
  view.applyBatchReplace(u"沃尔兰"_s, u"Vorlane"_s, false);
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(session().reviewDraftItems()->at(1).text, u"二 Vorlane"_s);
  EXPECT_EQ(view.editHistory().undoStack.size(), 1u);
  // One undo restores both changed lines and also the confirmation that the replacement withdrew.
  view.undo();
  EXPECT_EQ(view.drafts()[0].text(), u"沃尔兰 一"_s);
  EXPECT_EQ(view.drafts()[1].text(), u"二 沃尔兰"_s);
  EXPECT_TRUE(session().chineseConfirmed());
}

// In a translated bilingual task a replacement leaves the changed lines'
// translations stale: the translation lane and the preview say they are
// still to be made, the other lines keep theirs, and the task stays bilingual.
TEST_F(WorkbenchReplaceTest, ReplacingInATranslatedTaskLeavesTheChangedLinesTranslationsStale) {
  session().setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session().setEnglish(QStringList{u"AI one"_s, u"two"_s});
  auto& view = openLines({line(u"人工智能 一"_s, 0, 1), line(u"二"_s, 1, 2)});
  session().setChineseConfirmed(true);
  view.timeline()->setContainerWidth(400);
  ASSERT_EQ(view.timeline()->lanesModel().lines.at(0).translation, u"AI one"_s);
  // The preview's second language is asked for the selected line, so the first line is selected
  // before and stays so during the replacement.
  view.selectOnly(view.drafts()[0].id());
  EXPECT_EQ(view.previewEditableSecondLanguage(), u"AI one"_s);

  view.applyBatchReplace(u"人工智能"_s, u"AI"_s, false);
  EXPECT_EQ(session().subtitleMode(), ProjectSession::SubtitleMode::bilingual);
  EXPECT_FALSE(session().chineseConfirmed());
  const TimelineLanesModel lanes = view.timeline()->lanesModel();
  EXPECT_TRUE(lanes.bilingual);
  // The old translation is not shown as if it still fitted: the lane has no value, and the preview
  // shows a waiting text in its place.
  EXPECT_EQ(lanes.lines.at(0).translation, std::nullopt);  // drawn as "待生成译文"
  EXPECT_EQ(lanes.lines.at(1).translation, u"two"_s);
  EXPECT_EQ(view.previewEditableSecondLanguage(), u"等待生成英语"_s);
  session().setPreviewIndex(0);
  EXPECT_TRUE(session().previewTranslationIsMissing());
  session().setPreviewIndex(1);
  EXPECT_FALSE(session().previewTranslationIsMissing());
  // Undone, the translation is the line's again.
  view.undo();
  EXPECT_EQ(view.timeline()->lanesModel().lines.at(0).translation, u"AI one"_s);
}

TEST_F(WorkbenchReplaceTest, LearningSkipsABlankReplacementAndPassesTheRestUntrimmed) {
  auto& view = openLines({line(u"甲乙丙"_s, 0, 1)});
  // Two spaces are a valid replacement for the text and go in as they are, but they make no
  // glossary entry.
  view.applyBatchReplace(u"乙"_s, u"  "_s, true);
  EXPECT_EQ(view.drafts()[0].text(), u"甲  丙"_s);
  EXPECT_TRUE(glossary_->entries().empty());
  view.applyBatchReplace(u"甲"_s, u" 术语 "_s, true);
  ASSERT_EQ(glossary_->entries().size(), 1u);
  EXPECT_EQ(glossary_->entries()[0].term, u"术语"_s);  // the glossary trims
  EXPECT_EQ(glossary_->entries()[0].source, GlossaryStore::Source::replace);
}

class WorkbenchStyleTest : public WorkbenchSelectionTest {};

TEST_F(WorkbenchStyleTest, OverridesReachTheValidLinesAsOneStepAndOnlyWhenTheyChange) {
  auto& view = openFive();
  session().setChineseConfirmed(true);
  FCPXMLGenerator::Style big;
  big.zhSize = 80;
  // The list comes with 7 and −1, which no line of the five has. They are skipped, and the valid
  // positions 1 and 3 share one undo step.
  view.applyStyleOverride({1, 7, -1, 3}, big);
  EXPECT_EQ(view.drafts()[1].styleOverride(), big);
  EXPECT_EQ(view.drafts()[3].styleOverride(), big);
  EXPECT_FALSE(view.drafts()[0].styleOverride().has_value());
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(session().reviewDraftItems()->at(3).styleOverride, big);
  EXPECT_EQ(view.editHistory().undoStack.size(), 1u);

  session().setChineseConfirmed(true);
  // An override equal to the one held, or one whose positions are all out of range, is no edit: no
  // undo step, and the confirmation stays.
  view.applyStyleOverride({1, 3}, big);  // already held
  view.applyStyleOverride({9}, std::nullopt);
  EXPECT_TRUE(session().chineseConfirmed());
  EXPECT_EQ(view.editHistory().undoStack.size(), 1u);

  // Style changes close together are joined into one undo step. The two seconds set this removal
  // apart, so it gets a step of its own.
  scheduler_.advance(2s);
  view.applyStyleOverride({1, 3}, std::nullopt);  // back to the project style
  EXPECT_FALSE(view.drafts()[1].styleOverride().has_value());
  EXPECT_EQ(view.editHistory().undoStack.size(), 2u);
}

TEST_F(WorkbenchStyleTest, ASelectedOverlayTakesTheStyleAloneAndKeepsTheConfirmation) {
  session().setOverlayItems({overlayLine(u"叠"_s, 0, 1, 2)});
  auto& view = openFive();
  session().setChineseConfirmed(true);
  view.setSelection(ids({0}), id(0));
  view.selectOverlayDraft(view.overlayDrafts()[0].id());
  FCPXMLGenerator::Style red;
  red.zhColor = FCPXMLGenerator::FontColor{1, 0, 0, 1};
  view.applyStyleOverride({0}, red);
  EXPECT_EQ(view.overlayDrafts()[0].styleOverride(), red);
  EXPECT_EQ(session().overlayItems()[0].styleOverride, red);
  EXPECT_FALSE(view.drafts()[0].styleOverride().has_value());
  EXPECT_TRUE(session().chineseConfirmed());

  // A deleted overlay acts as none.
  view.setOverlayDrafts({});
  // The overlay's id is still selected although its draft is gone. The style then goes to the
  // position list, so a stale id does not swallow the change.
  view.applyStyleOverride({0}, red);
  EXPECT_EQ(view.drafts()[0].styleOverride(), red);
}

TEST_F(WorkbenchStyleTest, TwentyOverridesFromOneSliderDragAreOneStep) {
  auto& view = openFive();
  for (int i = 0; i < 20; ++i) {
    FCPXMLGenerator::Style style;
    style.zhSize = 40 + i;
    // The sizes run from 40 to 59 at 100 ms intervals. The single undo goes back to no override at
    // all, not to size 58.
    view.applyStyleOverride({0, 1}, style);
    scheduler_.advance(100ms);
  }
  EXPECT_EQ(view.editHistory().undoStack.size(), 1u);
  view.undo();
  EXPECT_FALSE(view.drafts()[0].styleOverride().has_value());
}

}  // namespace
