/*
 * Takes a workbench view through its life on a session: shown, edited, played, hidden and
 * destroyed, with checks on what it caches and what it leaves in the session. The fixture fills
 * the session first and opens the view after, and ids are looked up by position in the current
 * drafts. Playback and deferred work go through a test backend and a hand-driven scheduler, so a
 * test reports seeks, ticks and status changes itself and runs the scheduler before checking the
 * outcome.
 */
#include "workbench_test_support.h"

#include "core/notification_center.h"
#include "ui/timeline/subtitle_review_audio_player.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <limits>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using test::line;
using test::overlayLine;
using Presentation = ChineseSubtitleReviewView::Presentation;
using Status = MediaPlayback::TimeControlStatus;

namespace {

class WorkbenchLifecycleTest : public test::WorkbenchTest {
 protected:
  // The media, its info and the lines must be in the session before the view opens on it. Tests
  // that need overlays set them before calling this.
  ChineseSubtitleReviewView& openShown(std::vector<SubtitleItem> items,
                                       Presentation presentation = Presentation::embeddedWorkbench) {
    session().setMediaURL(u"/media/clip.mp4"_s);
    session().mediaInfo = MediaProbe::Info(60);
    session().setItems(std::move(items));
    auto& view = open(presentation);
    view.appeared();
    return view;
  }
  QUuid id(int position) { return view().drafts()[position].id(); }
  // Edits a copy and hands it back whole, so the view sees one change with both times and never a
  // new start beside the old end.
  void setTimes(int position, double start, double end) {
    SubtitleReviewDrafts drafts = view().drafts();
    drafts[position].setStart(start);
    drafts[position].setEnd(end);
    view().setDrafts(drafts);
  }
};

TEST_F(WorkbenchLifecycleTest, OverlapsAreLinesStartingBeforeAnotherEnds) {
  struct Case {
    std::vector<std::pair<double, double>> times;
    std::vector<int> overlapping;
  };
  for (const Case& c : {Case{{{1, 2}, {2, 3}}, {}}, Case{{{1, 2.5}, {2, 3}}, {0, 1}},
                        Case{{{0, 10}, {1, 2}, {5, 6}}, {0, 1, 2}}}) {
    std::vector<SubtitleItem> items;
    for (auto [start, end] : c.times) items.push_back(line(u"行"_s, start, end));
    // This overlay spans every case but is expected in none of the results: only the ordinary
    // lines are compared.
    session().setOverlayItems({overlayLine(u"叠"_s, 0, 10, 2)});
    auto& view = openShown(items);
    QSet<QUuid> expected;
    for (int p : c.overlapping) expected.insert(view.drafts()[p].id());
    EXPECT_EQ(view.cachedOverlappingSubtitleIDs(), expected) << c.times.size();
  }
}

TEST_F(WorkbenchLifecycleTest, TheTimingSignatureCountsWholeMilliseconds) {
  // Line 2 starts inside line 1 by a fraction of a millisecond.
  auto& view = openShown({line(u"一"_s, 0, 1.0002), line(u"二"_s, 1.0, 3.0)});
  EXPECT_EQ(view.cachedOverlappingSubtitleIDs().size(), 2);
  const std::size_t before = ChineseSubtitleReviewView::timingSignature(view.drafts());
  setTimes(1, 1.0004, 3.0);  // the same millisecond: no handler runs
  EXPECT_EQ(ChineseSubtitleReviewView::timingSignature(view.drafts()), before);
  EXPECT_EQ(view.cachedOverlappingSubtitleIDs().size(), 2);
  setTimes(1, 1.0010, 3.0);
  EXPECT_NE(ChineseSubtitleReviewView::timingSignature(view.drafts()), before);
  EXPECT_TRUE(view.cachedOverlappingSubtitleIDs().isEmpty());
  // Non-finite times count as 0.
  SubtitleReviewDraft odd(u"x"_s, std::numeric_limits<double>::quiet_NaN(), 1);
  // Copied rather than built anew, so the two drafts differ in nothing but the start.
  SubtitleReviewDraft zero = odd;
  zero.setStart(0);
  EXPECT_EQ(ChineseSubtitleReviewView::timingSignature({odd}), ChineseSubtitleReviewView::timingSignature({zero}));
}

TEST_F(WorkbenchLifecycleTest, StoppedTheSelectionFollowsThePlayheadPlayingOnlyTheCue) {
  auto& view = openShown({line(u"一"_s, 0, 2), line(u"二"_s, 3, 5), line(u"三"_s, 6, 8)});
  auto* player = view.audioPlayer();
  player->movePlayhead(3.5);
  EXPECT_EQ(view.playheadCueID(), id(1));
  EXPECT_EQ(view.selectedSubtitleIDs(), QSet<QUuid>{id(1)});
  EXPECT_EQ(view.selectedSubtitleID(), id(1));

  // Between lines: no cue, the selection stays.
  player->movePlayhead(5.5);
  EXPECT_FALSE(view.playheadCueID().has_value());
  EXPECT_EQ(view.selectedSubtitleID(), id(1));

  // Two selected: the playhead moves nothing.
  view.setSelection({id(0), id(2)}, id(0));
  // Time 1 lies in the first line (0–2), so the cue still moves there while the selection of two
  // is kept.
  player->movePlayhead(1);
  EXPECT_EQ(view.playheadCueID(), id(0));
  EXPECT_EQ(view.selectedSubtitleIDs(), (QSet<QUuid>{id(0), id(2)}));

  // Playing: only the cue follows.
  view.selectOnly(id(0));
  player->play(0, true);
  backend_.last().completeLatestSeek(true);  // the playhead moves above have landed
  backend_.last().setStatus(Status::playing);
  scheduler_.runUntilIdle();
  scheduler_.advance(std::chrono::seconds(1));
  // Time 6.5 lies in the third line (6–8): the cue and the current draft go there, the selection
  // stays on the first.
  backend_.last().tick(6.5);
  EXPECT_EQ(view.playheadCueID(), id(2));
  EXPECT_EQ(view.selectedSubtitleID(), id(0));
  EXPECT_EQ(view.currentDraftID(), id(2));

  // Stopping between lines selects the last line begun; another line's
  // editor gives up the focus without selecting.
  backend_.last().tick(8.5);
  view.setFocusedSubtitleEditorID(id(0));
  // Cleared so that the stop begins with no suppression left over from setting the focus above.
  view.setSuppressFocusSelection(false);
  // The backend's own time agrees with the last tick, so the stop sees 8.5 whichever of the two it
  // reads. That is past the third line's end at 8, and the third is the last line begun.
  backend_.last().time = 8.5;
  backend_.last().setStatus(Status::paused);
  scheduler_.runUntilIdle();
  EXPECT_FALSE(view.audioPlayer()->isPlaying());
  EXPECT_EQ(view.selectedSubtitleIDs(), QSet<QUuid>{id(2)});
  EXPECT_FALSE(view.focusedSubtitleEditorID().has_value());
  // The focus change that followed took the suppression and left the selection.
  EXPECT_FALSE(view.suppressFocusSelection());
  EXPECT_EQ(view.selectedSubtitleID(), id(2));
}

TEST_F(WorkbenchLifecycleTest, TheSelectedOverlayDrivesTheStylePanelAndGivesTheScopeBack) {
  session().setOverlayItems({overlayLine(u"叠"_s, 0, 1, 2)});
  auto& view = openShown({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  view.selectOverlayDraft(view.overlayDrafts()[0].id());
  // An overlay has no position among the lines, so -1 stands for it in the style selection.
  EXPECT_EQ(session().styleSelection(), std::vector<int>{-1});
  EXPECT_EQ(session().styleScope(), ProjectSession::StyleScope::selected);
  // Selecting a line clears all the overlay left in the session and returns the scope, which the
  // overlay had switched, to all.
  view.selectOnly(id(1));
  EXPECT_FALSE(view.selectedOverlayID().has_value());
  EXPECT_FALSE(session().selectedOverlayStyle().has_value());
  EXPECT_FALSE(session().selectedOverlayItem().has_value());
  EXPECT_EQ(session().styleSelection(), std::vector<int>{1});
  EXPECT_EQ(session().styleScope(), ProjectSession::StyleScope::all);

  // A scope the overlay did not switch stays.
  session().setStyleScope(ProjectSession::StyleScope::selected);
  // The scope was already selected here, so the overlay switches nothing and there is nothing to
  // give back. Resetting to all on every exit would lose the user's choice.
  view.selectOverlayDraft(view.overlayDrafts()[0].id());
  view.selectOnly(id(0));
  EXPECT_EQ(session().styleScope(), ProjectSession::StyleScope::selected);
}

TEST_F(WorkbenchLifecycleTest, DisappearingPausesAndWithdrawsTheOverlaySelection) {
  session().setOverlayItems({overlayLine(u"叠"_s, 0, 1, 2)});
  auto& view = openShown({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  view.audioPlayer()->play(0, true);
  view.selectOverlayDraft(view.overlayDrafts()[0].id());
  view.disappeared();
  EXPECT_FALSE(view.audioPlayer()->isPlaying());
  // Only the overlay's entry is withdrawn on leaving; a selected line keeps its place in the style
  // selection, as the second round shows with {1}.
  EXPECT_TRUE(session().styleSelection().empty());
  EXPECT_FALSE(session().selectedOverlayItem().has_value());
  EXPECT_TRUE(static_cast<bool>(session().applyItemStyle));  // the hook stays

  view.appeared();
  view.selectOnly(id(1));
  view.disappeared();
  EXPECT_EQ(session().styleSelection(), std::vector<int>{1});

  // The task gone first (its workspace closed at a sign-out), the window
  // going after it: only the sound stops.
  view.appeared();
  view.audioPlayer()->play(0, true);
  // From here the view has no session to write to, so disappearing must get as far as stopping the
  // player without one.
  session_.reset();
  view.disappeared();
  EXPECT_FALSE(view.audioPlayer()->isPlaying());
}

TEST_F(WorkbenchLifecycleTest, SearchJumpsTranslationSourcesAndRequests) {
  auto& view = openShown({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  // A jump needs a floating-point time: the integer 7 and the string "7" are both ignored. Events
  // are processed before the check, so a queued delivery would have arrived by then.
  NotificationCenter::shared().post(u"vorl.subtitleSearchJump"_s, 7);
  NotificationCenter::shared().post(u"vorl.subtitleSearchJump"_s, u"7"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(backend_.made, 0);
  NotificationCenter::shared().post(u"vorl.subtitleSearchJump"_s, 12.5);
  QCoreApplication::processEvents();
  // The backend player is made on demand, by the first valid jump.
  ASSERT_EQ(backend_.made, 1);
  EXPECT_EQ(backend_.last().seeks.back().target, 12.5);

  // One source for two lines cannot be matched by position, so the whole list is refused, first
  // entry included. With two entries it is applied.
  session().setReviewDraftTranslationSources(std::vector<std::optional<QString>>{u"甲"_s});
  EXPECT_FALSE(view.drafts()[0].translationSourceText().has_value());
  session().setReviewDraftTranslationSources(std::vector<std::optional<QString>>{u"甲"_s, std::nullopt});
  EXPECT_EQ(view.drafts()[0].translationSourceText(), u"甲"_s);

  // In a sheet the counters do nothing.
  auto& sheet = openShown({line(u"一"_s, 0, 1)}, Presentation::sheet);
  sheet.setFindReplaceRequest(1);
  // Run until idle, so the null below is not just a panel still waiting for its turn.
  scheduler_.runUntilIdle();
  EXPECT_EQ(sheet.batchReplace(), nullptr);
  auto& embedded = openShown({line(u"一"_s, 0, 1)});
  embedded.setFindReplaceRequest(1);
  // The embedded workbench opens the panel one turn after the request, not within the setter.
  EXPECT_EQ(embedded.batchReplace(), nullptr);
  scheduler_.runNextTurn();
  EXPECT_NE(embedded.batchReplace(), nullptr);
}

TEST_F(WorkbenchLifecycleTest, ReadinessComesOneAndTwoTurnsAfterTheFirstAppearance) {
  auto& view = openShown({line(u"一"_s, 0, 1)});
  view.startReadiness();
  // A second call while the first is still pending must not disturb the sequence: content after
  // one turn, player after two.
  view.startReadiness();
  EXPECT_FALSE(view.workbenchContentReady());
  scheduler_.runNextTurn();
  EXPECT_TRUE(view.workbenchContentReady());
  EXPECT_FALSE(view.workbenchPlayerReady());
  scheduler_.runNextTurn();
  EXPECT_TRUE(view.workbenchPlayerReady());
  view.startReadiness();
  // Once both flags are set, another call queues nothing.
  EXPECT_EQ(scheduler_.pendingCount(), 0);
}

TEST_F(WorkbenchLifecycleTest, ADestroyedWorkbenchGivesTheStyleHookBack) {
  session().setItems({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2)});
  // Held by the test itself, which has to choose the order in which the two views are destroyed.
  auto first = std::make_unique<ChineseSubtitleReviewView>(session(), Presentation::embeddedWorkbench, services());
  first->appeared();
  auto sheet = std::make_unique<ChineseSubtitleReviewView>(session(), Presentation::sheet, services());
  sheet->appeared();
  FCPXMLGenerator::Style big;
  big.zhSize = 90;
  // Both views share one session and one hook, and the view shown last owns it, so the style lands
  // in the sheet alone.
  session().applyItemStyle({0}, big);
  EXPECT_EQ(sheet->drafts()[0].styleOverride(), big);
  EXPECT_FALSE(first->drafts()[0].styleOverride().has_value());

  sheet.reset();
  // The sheet hands the hook back to the earlier view instead of clearing it. Asserted because the
  // next line calls it.
  ASSERT_TRUE(static_cast<bool>(session().applyItemStyle));
  session().applyItemStyle({1}, big);
  EXPECT_EQ(first->drafts()[1].styleOverride(), big);
  first.reset();
  // With the last view gone the hook is empty, so the session cannot call into a destroyed view.
  EXPECT_FALSE(static_cast<bool>(session().applyItemStyle));
}

}  // namespace

namespace {

// The live lines follow what the preview draws, line by line: a write that
// changes no preview key (the source index, the translation source) leaves
// them, one that does refreshes them.
TEST_F(WorkbenchLifecycleTest, LiveLinesFollowOnlyWhatThePreviewDraws) {
  auto& view = openShown({line(u"一"_s, 0, 1), line(u"二"_s, 1, 2), line(u"三"_s, 2, 3)});
  // Attached after opening, so refreshes made while the view was being set up are not counted.
  QSignalSpy refreshed(&view, &ChineseSubtitleReviewView::liveCachesChanged);
  SubtitleReviewDrafts drafts = view.drafts();
  drafts[1].setSourceIndex(7);
  drafts[2].setTranslationSourceText(u"三"_s);
  view.setDrafts(drafts);
  EXPECT_EQ(refreshed.count(), 0);

  drafts[2].setText(u"叁"_s);
  view.setDrafts(drafts);
  ASSERT_EQ(refreshed.count(), 1);
  EXPECT_EQ(view.cachedLiveItems()[2].text, u"叁"_s);

  // The same lines again, and then lines of the same fields but new copies.
  view.setDrafts(drafts);
  // The rebuilt list holds equal fields in separate drafts, so the comparison has to go by value
  // for the count to stay at 1.
  SubtitleReviewDrafts copies;
  for (const SubtitleReviewDraft& draft : std::as_const(drafts)) {
    SubtitleReviewDraft copy = draft;
    copy.setText(draft.text());
    copies.append(copy);
  }
  view.setDrafts(copies);
  EXPECT_EQ(refreshed.count(), 1);

  // A line taken away or added.
  copies.removeLast();
  // The two lines left are unchanged, so comparing pairs alone would see no difference; the change
  // in length must itself cause the refresh.
  view.setDrafts(copies);
  EXPECT_EQ(refreshed.count(), 2);
  EXPECT_EQ(view.cachedLiveItems().size(), 2u);
}

}  // namespace
