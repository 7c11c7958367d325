/*
 * Exercises the subtitle review workbench against a project session: how lines and overlays load,
 * how edits are staged back, and how undo history records them. A test fills the session first and
 * then calls open(), since the view builds its drafts from the session when it opens. Edits
 * replace whole draft lists on the view and reach the session only through a staging, sync or undo
 * call, so many checks compare the two sides or count the session's change signals. History tests
 * record a snapshot before changing anything, and drive the merging window with a manual scheduler
 * instead of real time.
 */
#include "workbench_test_support.h"

#include "ui/timeline/subtitle_review_audio_player.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::line;
using test::overlayLine;
using Presentation = ChineseSubtitleReviewView::Presentation;

namespace {

class WorkbenchLoadTest : public test::WorkbenchTest {};

// A small gap is closed by moving the earlier line's end up to the next start, never by moving the
// start: 10–12 followed by 12.1 becomes 10–12.1. The 0.5 s before the third line is too wide and
// stays.
TEST_F(WorkbenchLoadTest, LinesOpenFromTheStagedDraftsOrTheItemsWithSmallGapsClosed) {
  session().setItems({line(u"一"_s, 10, 12), line(u"二"_s, 12.1, 13), line(u"三"_s, 13.5, 14)});
  auto& view = open();
  ASSERT_EQ(view.drafts().size(), 3);
  EXPECT_EQ(view.drafts()[0].end(), 12.1);
  EXPECT_EQ(view.drafts()[1].end(), 13);  // 0.5 s gap kept
  EXPECT_EQ(view.drafts()[2].sourceIndex(), 2);
  EXPECT_EQ(view.drafts()[0].track(), 2);
  // The session has no translations here, so a line records no text that a translation was made
  // from.
  EXPECT_FALSE(view.drafts()[0].translationSourceText().has_value());
  EXPECT_NE(view.drafts()[0].id(), view.drafts()[1].id());

  // A gap one ten-millionth of a second wider than the closed one above must survive, which pins
  // the limit at about 0.1 s. The third line starts at 12.5, inside the second, and neither is
  // trimmed.
  session().setItems({line(u"一"_s, 10, 12), line(u"二"_s, 12.1000001, 13), line(u"叠"_s, 12.5, 13.5)});
  auto& again = open();
  EXPECT_EQ(again.drafts()[0].end(), 12.0);
  EXPECT_EQ(again.drafts()[1].end(), 13);  // overlaps are kept
  EXPECT_EQ(again.drafts()[2].start(), 12.5);

  // An empty staged list is present: no fallback to the items.
  session().setReviewDraftItems(std::vector<SubtitleItem>{});
  EXPECT_TRUE(open().drafts().isEmpty());
}

TEST_F(WorkbenchLoadTest, SourcesAndTranslationSourcesComeFromTheStagedFields) {
  session().setReviewDraftItems(std::vector{line(u"甲"_s, 0, 1), line(u"乙"_s, 1, 2), line(u"丙"_s, 2, 3)});
  session().setReviewDraftSourceIndices(std::vector{7});
  session().setEnglish(QStringList{u"a"_s, u"b"_s, u"c"_s});
  auto& view = open();
  EXPECT_EQ(view.drafts()[0].sourceIndex(), 7);
  EXPECT_EQ(view.drafts()[1].sourceIndex(), 1);
  EXPECT_EQ(view.drafts()[2].sourceIndex(), 2);
  // No staged sources but translations: each line's own text.
  EXPECT_EQ(view.drafts()[1].translationSourceText(), u"乙"_s);

  // Two entries for three lines separate the cases: an explicit nullopt is kept as "no source",
  // while a missing entry falls back to the line's own text.
  session().setReviewDraftTranslationSources(std::vector<std::optional<QString>>{u"旧"_s, std::nullopt});
  auto& staged = open();
  EXPECT_EQ(staged.drafts()[0].translationSourceText(), u"旧"_s);
  EXPECT_FALSE(staged.drafts()[1].translationSourceText().has_value());
  EXPECT_EQ(staged.drafts()[2].translationSourceText(), u"丙"_s);
}

TEST_F(WorkbenchLoadTest, OverlaysOpenOnTheirTracksAndSetTheTrackCount) {
  struct Case {
    std::vector<int> tracks;
    int extraTrackCount;
  };
  // The expected count is the highest track minus one, with a floor of 2: tracks 2, 5 and 3 give 5
  // - 1 = 4, track 4 gives 3, and track 3 or no overlay at all gives 2.
  for (const Case& c : {Case{{}, 2}, Case{{0}, 2}, Case{{2, 5, 3}, 4}, Case{{3}, 2}, Case{{4}, 3}}) {
    std::vector<SubtitleItem> overlays;
    for (int track : c.tracks) overlays.push_back(overlayLine(u"叠加"_s, 1, 2, track));
    session().setOverlayItems(overlays);
    auto& view = open();
    EXPECT_EQ(view.extraTrackCount(), c.extraTrackCount) << c.tracks.size();
    for (qsizetype i = 0; i < view.overlayDrafts().size(); ++i) {
      // An overlay stored on a track below 2 is lifted to 2, so the {0} case opens on track 2.
      EXPECT_EQ(view.overlayDrafts()[i].track(), std::max(c.tracks[i], 2));
      // Overlays carry -1 because they have no position among the source lines.
      EXPECT_EQ(view.overlayDrafts()[i].sourceIndex(), -1);
    }
  }
}

TEST_F(WorkbenchLoadTest, OpeningWritesNothingAndKeepsTheDiscardState) {
  session().setItems({line(u"一"_s, 0, 1)});
  session().setEnglish(QStringList{u"one"_s});
  session().setChineseConfirmed(true);
  session().setOverlayItems({overlayLine(u"叠"_s, 0, 1, 3)});
  // The spies are attached after the setup calls, so they count only what open() itself writes.
  QSignalSpy staged(&session(), &ProjectSession::reviewDraftItemsChanged);
  QSignalSpy overlays(&session(), &ProjectSession::overlayItemsChanged);
  QSignalSpy confirmed(&session(), &ProjectSession::chineseConfirmedChanged);
  auto& view = open();
  EXPECT_EQ(staged.count() + overlays.count() + confirmed.count(), 0);
  // The view shows a line taken from the items, yet nothing was staged, and the discard state must
  // keep that difference: nullopt, not a list of one.
  EXPECT_FALSE(view.discardState().draftItems.has_value());
  EXPECT_EQ(view.discardState().translations, QStringList{u"one"_s});
  EXPECT_TRUE(view.discardState().chineseConfirmed);
  EXPECT_EQ(view.discardState().overlayItems.size(), 1u);
  EXPECT_EQ(backend_.made, 0);
}

TEST_F(WorkbenchLoadTest, ThePlayerTakesTheMediaAndItsDuration) {
  // Without media the player still exists and reports a duration of 0. Media and info are set
  // before the second open(), which picks both up.
  EXPECT_EQ(open().audioPlayer()->duration(), 0);
  EXPECT_FALSE(view().audioPlayer()->hasMedia());
  session().setMediaURL(u"/media/clip.mp4"_s);
  session().mediaInfo = MediaProbe::Info(42.5);
  auto& view = open();
  EXPECT_EQ(view.audioPlayer()->duration(), 42.5);
  ASSERT_TRUE(view.audioPlayer()->mediaURL().has_value());
  EXPECT_EQ(view.audioPlayer()->mediaURL()->toLocalFile(), u"/media/clip.mp4"_s);
}

TEST(WorkbenchPanel, RawValuesRoundTrip) {
  using View = ChineseSubtitleReviewView;
  EXPECT_EQ(View::rawValue(View::WorkbenchPanel::recognition), u"字幕识别"_s);
  EXPECT_EQ(View::workbenchPanelFromRaw(u"字幕样式"_s), View::WorkbenchPanel::style);
  // The lookup needs the whole string; the tail of a valid value gives nullopt rather than a near
  // match.
  EXPECT_FALSE(View::workbenchPanelFromRaw(u"样式"_s).has_value());
}

class WorkbenchStagingTest : public test::WorkbenchTest {};

TEST_F(WorkbenchStagingTest, StagingWritesTheThreeReviewFieldsInOrderEveryTime) {
  auto& view = open();
  QStringList order;
  // Looping over the signals in one list works because their member pointers share a type. The
  // lambda captures the pointer by value, so each connection can tell which signal it stands for.
  for (auto signal : {&ProjectSession::reviewDraftItemsChanged, &ProjectSession::reviewDraftSourceIndicesChanged,
                      &ProjectSession::reviewDraftTranslationSourcesChanged, &ProjectSession::overlayItemsChanged}) {
    QObject::connect(&session(), signal, &session(), [&order, signal] {
      order << (signal == &ProjectSession::reviewDraftItemsChanged            ? u"items"_s
                : signal == &ProjectSession::reviewDraftSourceIndicesChanged ? u"sources"_s
                : signal == &ProjectSession::reviewDraftTranslationSourcesChanged ? u"translations"_s
                                                                                    : u"overlays"_s);
    });
  }
  view.stageDraftsToSession();
  // No overlay entry appears, because the overlay drafts already equal what the session holds.
  EXPECT_EQ(order, (QStringList{u"items"_s, u"sources"_s, u"translations"_s}));
  ASSERT_TRUE(session().reviewDraftItems().has_value());
  // With no lines the staged list is present but empty. That matters on the next open, where a
  // present list prevents the fallback to the items.
  EXPECT_TRUE(session().reviewDraftItems()->empty());
  ASSERT_TRUE(session().reviewDraftSourceIndices().has_value());
  ASSERT_TRUE(session().reviewDraftTranslationSources().has_value());
  view.stageDraftsToSession();
  EXPECT_EQ(order.size(), 6);  // written again, unchanged or not
}

// The text has two characters. The span at 1 with length 5 is cut to length 1, the one at 4 starts
// past the end and is dropped, and the one that sets no style is dropped although it fits.
TEST_F(WorkbenchStagingTest, StagedSpansAreClippedToTheText) {
  auto& view = open();
  SubtitleReviewDraft draft(u"你好"_s, 0, 1, 0);
  CharStyleSpan reaching;
  reaching.offset = 1;
  reaching.length = 5;
  reaching.sizeScale = 1.2;
  CharStyleSpan beyond = reaching;
  beyond.offset = 4;
  CharStyleSpan plain;
  plain.offset = 0;
  plain.length = 1;
  draft.setCharStyles({reaching, beyond, plain});
  draft.setTrack(5);  // main-track lines are staged on track 2 whatever they carry
  view.setDrafts({draft});
  view.stageDraftsToSession();
  const SubtitleItem& staged = session().reviewDraftItems()->front();
  ASSERT_EQ(staged.charStyles.size(), 1u);
  EXPECT_EQ(staged.charStyles[0].offset, 1);
  EXPECT_EQ(staged.charStyles[0].length, 1);
  EXPECT_EQ(staged.track, 2);
  EXPECT_FALSE(staged.isOverlay);
  EXPECT_EQ(session().reviewDraftSourceIndices()->front(), 0);
}

// Staging orders overlays by start, so 甲 at 1 s moves to the front. 乙 and 丙 both start at 3 s and
// keep their order, which is also their track order.
TEST_F(WorkbenchStagingTest, OverlaysAreStagedByStartAndOnlyWhenChanged) {
  session().setOverlayItems({overlayLine(u"乙"_s, 3, 4, 2), overlayLine(u"丙"_s, 3, 4, 3),
                             overlayLine(u"甲"_s, 1, 2, 2)});
  auto& view = open();
  QSignalSpy written(&session(), &ProjectSession::overlayItemsChanged);
  view.syncOverlayDraftsToSession();
  ASSERT_EQ(written.count(), 1);  // the session held them unsorted
  const auto& staged = session().overlayItems();
  EXPECT_EQ(staged[0].text, u"甲"_s);
  EXPECT_EQ(staged[1].text, u"乙"_s);
  EXPECT_EQ(staged[2].text, u"丙"_s);
  EXPECT_TRUE(staged[2].isOverlay);
  EXPECT_EQ(staged[2].track, 3);
  view.syncOverlayDraftsToSession();
  // Staging the main lines does not rewrite unchanged overlays either, so the count stays at 1
  // after both calls.
  view.stageDraftsToSession();
  EXPECT_EQ(written.count(), 1);

  SubtitleReviewDrafts moved = view.overlayDrafts();
  // A shift of a tenth of a millisecond still counts as a change; the comparison must not round it
  // away.
  moved[0].setStart(moved[0].start() + 0.0001);
  view.setOverlayDrafts(moved);
  view.syncOverlayDraftsToSession();
  EXPECT_EQ(written.count(), 2);
}

TEST_F(WorkbenchStagingTest, SelectingAnOverlaySwitchesTheScopeOnceAndSeeksBeyond35ms) {
  session().setMediaURL(u"/media/clip.mp4"_s);
  session().mediaInfo = MediaProbe::Info(60);
  session().setOverlayItems({overlayLine(u"叠"_s, 5.03, 6, 2), overlayLine(u"远"_s, 20, 21, 3)});
  session().setItems({line(u"一"_s, 0, 1)});
  auto& view = open();
  // A main-track line is selected first, so the checks below can show that choosing an overlay
  // clears that selection.
  view.setSelection({view.drafts()[0].id()}, view.drafts()[0].id());
  view.audioPlayer()->publishClockTime(5.0);

  view.selectOverlayDraft(view.overlayDrafts()[0].id());
  EXPECT_TRUE(view.selectedSubtitleIDs().isEmpty());
  EXPECT_FALSE(view.selectedSubtitleID().has_value());
  EXPECT_EQ(view.selectedOverlayID(), view.overlayDrafts()[0].id());
  EXPECT_EQ(session().styleScope(), ProjectSession::StyleScope::selected);
  EXPECT_TRUE(view.overlayChangedStyleScope());
  // -1 is the style selection's entry for an overlay; main-track lines are listed by position from
  // 0.
  EXPECT_EQ(session().styleSelection(), std::vector<int>{-1});
  ASSERT_TRUE(session().selectedOverlayItem().has_value());
  EXPECT_EQ(session().selectedOverlayItem()->text, u"叠"_s);
  EXPECT_EQ(session().selectedOverlayStyle(), session().style());
  EXPECT_EQ(backend_.made, 0);  // 0.03 s away: no seek

  // This overlay starts at 20 s, far beyond 35 ms from the clock at 5 s, so the selection seeks to
  // its start and a playback backend gets made.
  view.selectOverlayDraft(view.overlayDrafts()[1].id());
  EXPECT_EQ(view.audioPlayer()->clock()->time(), 20);
  EXPECT_EQ(backend_.last().seeks.back().target, 20);

  // Already in `selected`: the flag is left alone.
  auto& other = open();
  session().setStyleScope(ProjectSession::StyleScope::selected);
  other.selectOverlayDraft(other.overlayDrafts()[0].id());
  EXPECT_FALSE(other.overlayChangedStyleScope());
}

TEST_F(WorkbenchStagingTest, TheStylePanelTargetIsWrittenOnlyWhenItChanges) {
  session().setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2), line(u"三"_s, 2, 3)});
  session().setOverlayItems({overlayLine(u"叠"_s, 0, 1, 2)});
  auto& view = open();
  QSignalSpy selection(&session(), &ProjectSession::styleSelectionChanged);
  QSignalSpy style(&session(), &ProjectSession::selectedOverlayStyleChanged);
  QSignalSpy item(&session(), &ProjectSession::selectedOverlayItemChanged);
  // The ids name the third line before the first, but the written selection is {0, 2}: positions
  // in line order, whatever order the ids come in.
  view.setSelection({view.drafts()[2].id(), view.drafts()[0].id()}, view.drafts()[2].id());
  view.syncOverlayStyleSelection();
  EXPECT_EQ(session().styleSelection(), (std::vector<int>{0, 2}));
  view.syncOverlayStyleSelection();
  // The second sync finds the same target and emits nothing.
  EXPECT_EQ(selection.count(), 1);
  EXPECT_EQ(style.count() + item.count(), 0);

  // Setting the id directly leaves the main-track selection in place, unlike selectOverlayDraft().
  // That is why {0, 2} can come back once the overlay is gone.
  view.setSelectedOverlayID(view.overlayDrafts()[0].id());
  view.syncOverlayStyleSelection();
  view.syncOverlayStyleSelection();
  EXPECT_EQ(selection.count(), 2);
  EXPECT_EQ(style.count(), 1);
  EXPECT_EQ(item.count(), 1);

  // A gone overlay counts as none: back to the main-track positions.
  view.setOverlayDrafts({});
  view.syncOverlayStyleSelection();
  EXPECT_FALSE(session().selectedOverlayStyle().has_value());
  EXPECT_FALSE(session().selectedOverlayItem().has_value());
  EXPECT_EQ(session().styleSelection(), (std::vector<int>{0, 2}));
}

TEST(RemovingDrafts, TranslationsFollowTheKeptLines) {
  const SubtitleReviewDrafts lines{SubtitleReviewDraft(u"一"_s, 0, 1, 0), SubtitleReviewDraft(u"二"_s, 1, 2, 1),
                                   SubtitleReviewDraft(u"三"_s, 2, 3, 2)};
  // There are two translations for three lines. Removing the second line keeps "one" and pads the
  // third with an empty string, so translations stay aligned with lines by index.
  const RemovedDrafts second = removingDrafts({lines[1].id()}, lines, QStringList{u"one"_s, u"two"_s});
  ASSERT_EQ(second.drafts.size(), 2);
  EXPECT_EQ(second.drafts[1].text(), u"三"_s);
  EXPECT_EQ(second.translations, (QStringList{u"one"_s, QString()}));

  // An empty translation list stays present after the removal, while nullopt below stays nullopt:
  // "no translations" and "an empty list" are not interchangeable.
  const RemovedDrafts all = removingDrafts({lines[0].id(), lines[1].id(), lines[2].id()}, lines, QStringList{});
  EXPECT_TRUE(all.drafts.isEmpty());
  ASSERT_TRUE(all.translations.has_value());
  EXPECT_TRUE(all.translations->isEmpty());

  EXPECT_FALSE(removingDrafts({lines[0].id()}, lines, std::nullopt).translations.has_value());
}

class WorkbenchHistoryTest : public test::WorkbenchTest {
 protected:
  // One edit: a recorded step, then a new text for the first line.
  void edit(ChineseSubtitleReviewView& view, const QString& text, bool unconfirm = true,
            const std::optional<QString>& key = std::nullopt) {
    // The snapshot has to come before the new text is set, because it records the state that undo
    // returns to.
    view.pushUndoSnapshot(unconfirm, true, key);
    SubtitleReviewDrafts lines = view.drafts();
    lines[0].setText(text);
    view.setDrafts(lines);
    view.stageDraftsToSession();
  }
  ChineseSubtitleReviewView& openWithLines() {
    session().setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
    return open();
  }
};

// Edit i records the text of edit i - 1. Of 60 edits the stack keeps the steps of 10 to 59, whose
// oldest recorded text is "9", so fifty undos end there and not at the original line.
TEST_F(WorkbenchHistoryTest, TheUndoStackKeepsTheLastFiftySteps) {
  auto& view = openWithLines();
  for (int i = 0; i < 60; ++i) edit(view, QString::number(i));
  EXPECT_EQ(view.editHistory().undoStack.size(), 50u);
  for (int i = 0; i < 50; ++i) view.undo();
  EXPECT_EQ(view.drafts()[0].text(), u"9"_s);
  view.undo();  // the 51st does nothing
  EXPECT_EQ(view.drafts()[0].text(), u"9"_s);
  // The extra undo must not add a redo step.
  EXPECT_EQ(view.editHistory().redoStack.size(), 50u);
}

TEST_F(WorkbenchHistoryTest, UndoAndRedoMoveStepsAndANewEditEmptiesRedo) {
  auto& view = openWithLines();
  for (int i = 0; i < 50; ++i) edit(view, QString::number(i));
  // Twenty undos from "49" land on "29", and twenty redos bring back "49" with the undo stack at
  // its full 50.
  for (int i = 0; i < 20; ++i) view.undo();
  EXPECT_EQ(view.drafts()[0].text(), u"29"_s);
  for (int i = 0; i < 20; ++i) view.redo();
  EXPECT_EQ(view.drafts()[0].text(), u"49"_s);
  EXPECT_EQ(view.editHistory().undoStack.size(), 50u);
  EXPECT_TRUE(view.editHistory().redoStack.empty());

  view.undo();
  // An edit after an undo starts a new branch, so the undone step is dropped and the redo below
  // has nothing to apply.
  edit(view, u"新"_s);
  EXPECT_TRUE(view.editHistory().redoStack.empty());
  view.redo();
  EXPECT_EQ(view.drafts()[0].text(), u"新"_s);
}

TEST_F(WorkbenchHistoryTest, AnEmptyUndoChangesNothing) {
  auto& view = openWithLines();
  QSignalSpy staged(&session(), &ProjectSession::reviewDraftItemsChanged);
  view.undo();
  view.redo();
  // Undo and redo on empty stacks must return before marking the view as changed or staging
  // anything.
  EXPECT_FALSE(view.hasUnsavedChanges());
  EXPECT_EQ(staged.count(), 0);
}

TEST_F(WorkbenchHistoryTest, UndoRestoresLinesTranslationsAndTheConfirmationAndStagesThem) {
  session().setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  session().setEnglish(QStringList{u"one"_s, u"two"_s});
  session().setChineseConfirmed(true);
  auto& view = open();
  // A deletion of the second line.
  view.pushUndoSnapshot(true, true);
  // The push alone withdraws the confirmation, before any line changes. The snapshot still has to
  // hold the earlier true, or the undo below could not restore it.
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_TRUE(view.hasUnsavedChanges());
  const RemovedDrafts removed = removingDrafts({view.drafts()[1].id()}, view.drafts(), session().english());
  view.setDrafts(removed.drafts);
  // Translations are matched to lines by index, so a deletion must replace both lists together.
  session().setEnglish(removed.translations);
  view.stageDraftsToSession();
  EXPECT_EQ(session().reviewDraftItems()->size(), 1u);

  view.undo();
  EXPECT_EQ(view.drafts().size(), 2);
  EXPECT_EQ(session().english(), (QStringList{u"one"_s, u"two"_s}));
  EXPECT_TRUE(session().chineseConfirmed());
  EXPECT_EQ(session().reviewDraftItems()->size(), 2u);
  // Redo returns to the state that undo left, including its withdrawn confirmation and the shorter
  // translation list.
  view.redo();
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(session().english(), QStringList{u"one"_s});

  // Overlay-only edits keep the confirmation.
  session().setChineseConfirmed(true);
  view.pushUndoSnapshot(false, true);
  EXPECT_TRUE(session().chineseConfirmed());
}

TEST_F(WorkbenchHistoryTest, ARestoredStateWithoutTheSelectedOverlayClearsIt) {
  auto& view = openWithLines();
  SubtitleReviewDraft overlay(u"叠"_s, 0, 1);
  overlay.setTrack(3);
  // This snapshot predates the overlay, so undo leads to a state that lacks the selected one and
  // the id must be cleared. Undo and redo also write the overlay list to the session, as the next
  // checks show.
  view.pushUndoSnapshot(false, true);
  view.setOverlayDrafts({overlay});
  view.syncOverlayDraftsToSession();
  view.selectOverlayDraft(overlay.id());
  view.undo();
  EXPECT_FALSE(view.selectedOverlayID().has_value());
  EXPECT_TRUE(session().overlayItems().empty());
  view.redo();
  EXPECT_EQ(session().overlayItems().size(), 1u);
}

// Between beginGesture() and endGesture() the first push records the step and the other 39 add
// none, although these are plain pushes without a merging key.
TEST_F(WorkbenchHistoryTest, AGestureIsOneStepHoweverLong) {
  auto& view = openWithLines();
  view.beginGesture();
  for (int i = 0; i < 40; ++i) {
    // The pause is longer than the one-second window for keyed merging, which shows that a gesture
    // does not expire by time.
    if (i == 20) scheduler_.advance(3s);
    edit(view, QString::number(i));
  }
  view.endGesture();
  EXPECT_EQ(view.editHistory().undoStack.size(), 1u);
  edit(view, u"后"_s);
  EXPECT_EQ(view.editHistory().undoStack.size(), 2u);
  view.undo();
  // The first undo takes back the edit after the gesture, the second all 40 edits of it at once.
  view.undo();
  EXPECT_EQ(view.drafts()[0].text(), u"一"_s);
}

TEST_F(WorkbenchHistoryTest, AMergingPushJoinsTheSameKeyWithinASecond) {
  auto& view = openWithLines();
  const QString key = u"text:1"_s;
  edit(view, u"a"_s, true, key);
  scheduler_.advance(800ms);
  edit(view, u"ab"_s, true, key);
  EXPECT_EQ(view.editHistory().undoStack.size(), 1u);
  scheduler_.advance(800ms);  // measured from the last write of the key
  // This write comes 1.6 s after the first but only 0.8 s after the previous one, so it still
  // merges. The next waits 1.2 s and opens a new step.
  edit(view, u"abc"_s, true, key);
  EXPECT_EQ(view.editHistory().undoStack.size(), 1u);
  scheduler_.advance(1200ms);
  edit(view, u"abcd"_s, true, key);
  EXPECT_EQ(view.editHistory().undoStack.size(), 2u);
  // No time has passed, but another key never joins the previous step.
  edit(view, u"x"_s, true, u"text:2"_s);
  EXPECT_EQ(view.editHistory().undoStack.size(), 3u);
  edit(view, u"y"_s);  // a plain push between
  // The key matches the one used two pushes ago, but the plain push in between ended that run, so
  // "y" and "z" add a step each: 3 becomes 5.
  edit(view, u"z"_s, true, u"text:2"_s);
  EXPECT_EQ(view.editHistory().undoStack.size(), 5u);

  // Merged writes still withdraw the confirmation and stage.
  session().setChineseConfirmed(true);
  QSignalSpy staged(&session(), &ProjectSession::reviewDraftItemsChanged);
  // No staging call follows, so the one signal counted below comes from the push itself, even
  // though it adds no step.
  view.pushUndoSnapshot(true, true, u"text:2"_s);
  EXPECT_EQ(view.editHistory().undoStack.size(), 5u);
  EXPECT_FALSE(session().chineseConfirmed());
  EXPECT_EQ(staged.count(), 1);
}

TEST_F(WorkbenchHistoryTest, SnapshotsShareTheLinesThatDidNotChange) {
  auto& view = openWithLines();
  edit(view, u"改"_s);
  // The reference into the undo stack holds as long as nothing is pushed or undone after it. Only
  // the edited line gets its own fields; the untouched one is shared between snapshot and view, so
  // a step costs little more than the lines it changed.
  const SubtitleReviewDrafts& before = view.editHistory().undoStack.back().drafts;
  EXPECT_FALSE(before[0].sharesFieldsWith(view.drafts()[0]));
  EXPECT_TRUE(before[1].sharesFieldsWith(view.drafts()[1]));
}

}  // namespace
