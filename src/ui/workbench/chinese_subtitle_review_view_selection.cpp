// The workbench's current line, selection, deletion, risky lines, batch
// replace and per-line styles.

#include "core/scheduler.h"
#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "session/project_session.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

// During playback the playhead alone decides and the selection is ignored. When paused, the anchor
// line wins if it is part of the selection, then the first selected line in draft order, then the
// playhead line.
std::optional<QUuid> ChineseSubtitleReviewView::currentDraftID() const {
  if (audioPlayer_->isPlaying()) return playheadCueID_;
  if (selectedSubtitleID_ && selectedSubtitleIDs_.contains(*selectedSubtitleID_)) return selectedSubtitleID_;
  if (!selectedSubtitleIDs_.isEmpty()) {
    for (const SubtitleReviewDraft& draft : drafts_)
      if (selectedSubtitleIDs_.contains(draft.id())) return draft.id();
    // Reached only when no selected id is among the drafts. The result is then an arbitrary member
    // of the set, so callers must allow for indexOfDraft finding nothing.
    return *selectedSubtitleIDs_.cbegin();
  }
  return playheadCueID_;
}

// Returns a copy, so changes to it do not reach drafts_.
std::optional<SubtitleReviewDraft> ChineseSubtitleReviewView::currentDraft() const {
  const std::optional<QUuid> id = currentDraftID();
  if (!id) return std::nullopt;
  const std::optional<int> index = indexOfDraft(*id);
  if (!index) return std::nullopt;
  return drafts_[*index];
}

// The position found here also addresses the session's translation list, which runs parallel to
// the drafts.
std::optional<int> ChineseSubtitleReviewView::indexOfDraft(const QUuid& id) const {
  for (qsizetype i = 0; i < drafts_.size(); ++i)
    if (drafts_[i].id() == id) return static_cast<int>(i);
  return std::nullopt;
}

// Tries the anchor, or the playhead line if there is no anchor, and falls back to the clock when
// that id is not in the list. With starts at 0, 4 and 9 and the clock at 7, the fallback gives
// index 1. A clock before the first line gives 0, and only an empty list gives nullopt.
std::optional<int> ChineseSubtitleReviewView::currentDraftIndex() const {
  const std::optional<QUuid> anchor = selectedSubtitleID_ ? selectedSubtitleID_ : playheadCueID_;
  if (anchor)
    if (const std::optional<int> index = indexOfDraft(*anchor)) return index;
  const double clock = audioPlayer_->clock()->time();
  // The test comes before the decrement, so the loop runs from the last index down to 0 and is
  // skipped for an empty list.
  for (qsizetype i = drafts_.size(); i-- > 0;)
    if (drafts_[i].start() <= clock) return static_cast<int>(i);
  if (!drafts_.isEmpty()) return 0;
  return std::nullopt;
}

std::optional<QUuid> ChineseSubtitleReviewView::draftID(double time) const {
  for (const SubtitleReviewDraft& draft : drafts_)
    if (draft.start() <= time && time < draft.end()) return draft.id();
  return std::nullopt;
}

void ChineseSubtitleReviewView::selectOnly(const QUuid& id) { setSelection({id}, id); }

// A line already inside a multi-line selection keeps that selection and only becomes its anchor.
// Any other line replaces the selection.
void ChineseSubtitleReviewView::selectDraft(const SubtitleReviewDraft& draft) {
  QSet<QUuid> selection = selectedSubtitleIDs_;
  if (!selection.contains(draft.id())) selection = {draft.id()};
  setSelection(std::move(selection), draft.id());
  seekToLineStart(draft.start());
  const int source = draft.sourceIndex();
  // The source index refers to the session's items, not to the drafts, so it is range-checked
  // here. The test for a negative value must come first, because the cast would turn it into a
  // huge number.
  if (source >= 0 && static_cast<std::size_t>(source) < session_.items().size() && session_.previewIndex() != source)
    session_.setPreviewIndex(source);
}

void ChineseSubtitleReviewView::focusMainTrackDraft(const SubtitleReviewDraft& draft) {
  // Ending text editing on a click elsewhere is the view's: a press outside
  // a text input takes the focus from it.
  setSelectedOverlayID(std::nullopt);
  setActiveTrack(1);
  selectDraft(draft);
}

// Brings the selection in line with the editor that has the focus. A character range belonging to
// another editor is dropped first, and losing the focus altogether drops it too.
void ChineseSubtitleReviewView::focusedEditorChanged(const std::optional<QUuid>& id) {
  if (selectedCharRange_ && selectedCharRange_->id != id) setSelectedCharRange(std::nullopt);
  // The flag swallows a single focus change and then resets itself. The character range above has
  // been handled by then.
  if (suppressFocusSelection_) {
    suppressFocusSelection_ = false;
    return;
  }
  if (!id) return;
  // The line is already the selected anchor, so focusing its editor again causes no seek.
  if (selectedSubtitleID_ == id && selectedSubtitleIDs_.contains(*id)) return;
  const std::optional<int> index = indexOfDraft(*id);
  if (!index) return;
  // During playback only the selection moves. Going through focusMainTrackDraft would also seek to
  // the start of the line.
  if (audioPlayer_->isPlaying()) {
    setSelection({*id}, *id);
    return;
  }
  // Narrows the selection to this line beforehand, because selectDraft would keep a multi-line
  // selection that already contains it. The anchor is moved by selectDraft.
  setSelection({*id}, selectedSubtitleID_);
  focusMainTrackDraft(drafts_[*index]);
}

// A missing id, a line no longer in the list or a source index outside the session's items leaves
// the preview index alone.
void ChineseSubtitleReviewView::syncPreviewIndex(const std::optional<QUuid>& id) {
  if (!id) return;
  const std::optional<int> index = indexOfDraft(*id);
  if (!index) return;
  const int source = drafts_[*index].sourceIndex();
  if (source >= 0 && static_cast<std::size_t>(source) < session_.items().size()) session_.setPreviewIndex(source);
}

// Both directions include the current line, which becomes the anchor. With five lines and the
// current one at index 2, this selects 2 to 4 toward the end and 0 to 2 otherwise. The beep is for
// an empty list.
void ChineseSubtitleReviewView::selectRangeFromCurrent(bool towardEnd) {
  const std::optional<int> current = currentDraftIndex();
  if (!current) {
    services_.beeper->beep();
    return;
  }
  const int first = towardEnd ? *current : 0;
  const int last = towardEnd ? static_cast<int>(drafts_.size()) - 1 : *current;
  QSet<QUuid> selection;
  for (int i = first; i <= last; ++i) selection.insert(drafts_[i].id());
  setSelection(std::move(selection), drafts_[*current].id());
  setSelectedOverlayID(std::nullopt);
}

// The anchor is passed on unchanged, so repeated calls span from the same line. From anchor 5,
// going through 8 selects 5 to 8, and then going through 3 selects 3 to 5. Without an anchor in
// the list, only the target is selected.
void ChineseSubtitleReviewView::selectRange(const QUuid& through) {
  const std::optional<int> target = indexOfDraft(through);
  if (!target) return;
  std::optional<int> anchor = selectedSubtitleID_ ? indexOfDraft(*selectedSubtitleID_) : std::nullopt;
  if (!anchor) anchor = target;
  QSet<QUuid> selection;
  for (int i = std::min(*anchor, *target); i <= std::max(*anchor, *target); ++i) selection.insert(drafts_[i].id());
  setSelection(std::move(selection), selectedSubtitleID_);
}

// The first line becomes the anchor, and an empty list gives an empty selection with no anchor.
void ChineseSubtitleReviewView::selectAllDrafts() {
  QSet<QUuid> all;
  all.reserve(drafts_.size());
  for (const SubtitleReviewDraft& draft : std::as_const(drafts_)) all.insert(draft.id());
  setSelection(std::move(all), drafts_.isEmpty() ? std::nullopt : std::optional<QUuid>(drafts_.front().id()));
}

// A selected overlay is deleted before any lines are considered. True means that there was a
// selection to act on, even if deleteDrafts then refuses with a beep.
bool ChineseSubtitleReviewView::deleteSelection() {
  if (selectedOverlayID_) {
    deleteOverlayDraft(*selectedOverlayID_);
    return true;
  }
  if (!selectedSubtitleIDs_.isEmpty()) {
    deleteDrafts(selectedSubtitleIDs_);
    return true;
  }
  return false;
}

void ChineseSubtitleReviewView::deleteOverlayDraft(const QUuid& id) {
  // The snapshot must come before the list changes, so that it holds the overlay about to go.
  pushUndoSnapshot(false, true);
  SubtitleReviewDrafts kept;
  kept.reserve(overlayDrafts_.size());
  for (const SubtitleReviewDraft& overlay : std::as_const(overlayDrafts_))
    if (overlay.id() != id) kept.append(overlay);
  setOverlayDrafts(std::move(kept));
  if (selectedOverlayID_ == id) setSelectedOverlayID(std::nullopt);
  syncOverlayDraftsToSession();
}

// At least one line has to remain: asking to delete all three of three lines beeps and changes
// nothing.
void ChineseSubtitleReviewView::deleteDrafts(const QSet<QUuid>& ids) {
  bool namesOne = false;
  bool keepsOne = false;
  for (const SubtitleReviewDraft& draft : std::as_const(drafts_)) {
    if (ids.contains(draft.id()))
      namesOne = true;
    else
      keepsOne = true;
  }
  // A deletion that names no line would record a step that changes nothing.
  if (!namesOne || !keepsOne) {
    services_.beeper->beep();
    return;
  }
  pushUndoSnapshot(true, true);
  // Drafts and translations are cut down together because they are matched by position. Removing
  // from only one would pair later lines with the wrong translation.
  RemovedDrafts removed = removingDrafts(ids, drafts_, session_.english());
  setDrafts(std::move(removed.drafts));
  if (session_.english() != removed.translations) session_.setEnglish(std::move(removed.translations));
  // Selected lines outside the deletion stay selected.
  QSet<QUuid> selection = selectedSubtitleIDs_;
  selection.subtract(ids);
  setSelection(std::move(selection), selectedSubtitleID_);
  stageDraftsToSession();
}

// Defers the action to the scheduler's next turn, and drops it if the view is gone by then. In
// other presentations the action is discarded, not run at once.
void ChineseSubtitleReviewView::performWhenEmbedded(std::function<void()> action) {
  if (presentation_ != Presentation::embeddedWorkbench) return;
  QPointer<ChineseSubtitleReviewView> self(this);
  services_.scheduler->nextTurn(
      [self, action = std::move(action)] {
        if (self) action();
      },
      this);
}

void ChineseSubtitleReviewView::jumpToFirstIssue() {
  int risky = 0;
  for (const SubtitleReviewDraft& draft : std::as_const(drafts_)) risky += isRiskDraft(draft) ? 1 : 0;
  if (risky == 0) return;
  // Sets the cursor on the last risky line so that the step in jumpToNextIssue wraps to the first.
  // With four risky lines it is 3, and (3 + 1 + 4) % 4 gives 0.
  issueCursor_ = risky - 1;
  jumpToNextIssue();
}

// The set is built on the first query and kept until riskIndices_ is reset. It holds source
// indices, so a draft is looked up by its sourceIndex and not by its position in the list.
bool ChineseSubtitleReviewView::isRiskDraft(const SubtitleReviewDraft& draft) const {
  if (!riskIndices_) {
    // Rebuilt after every change of the report.
    QSet<int> indices;
    // Without a report an empty set is stored, so no line is risky and the lookup below still has
    // a set to read.
    if (const auto& report = session_.report()) {
      for (int index : report->semanticSuspects) indices.insert(index);
      // Suspects and insertions count from 1 while source indices count from 0, so number 7
      // becomes index 6. Semantic suspects are already indices and go in unchanged.
      for (int number : report->suspects) indices.insert(number - 1);
      for (int number : report->insertions) indices.insert(number - 1);
    }
    riskIndices_ = std::move(indices);
  }
  return riskIndices_->contains(draft.sourceIndex());
}

// Collects the risky lines afresh on each call, so the cursor is a position in that list and not
// in drafts_.
void ChineseSubtitleReviewView::jumpToNextIssue() {
  SubtitleReviewDrafts risky;
  for (const SubtitleReviewDraft& draft : std::as_const(drafts_))
    if (isRiskDraft(draft)) risky.append(draft);
  if (risky.isEmpty()) return;
  const int n = static_cast<int>(risky.size());
  // The modulo wraps past the end and also brings back a cursor left over from a longer list. With
  // three risky lines, cursor 2 leads to 0.
  issueCursor_ = (issueCursor_ + 1 + n) % n;
  const SubtitleReviewDraft& target = risky[issueCursor_];
  audioPlayer_->play(target.start(), false);
  if (const std::optional<int> index = indexOfDraft(target.id()))
    session_.setPreviewIndex(drafts_[*index].sourceIndex());
}

// There is no bounds check, so the caller must pass a valid position in drafts_.
bool ChineseSubtitleReviewView::isDraftSelected(int position) const {
  return selectedSubtitleIDs_.contains(drafts_[position].id());
}

// With an overlay selected, the positions are ignored and only that overlay is styled. A style of
// nullopt removes the override.
void ChineseSubtitleReviewView::applyStyleOverride(const std::vector<int>& positions,
                                                   const std::optional<FCPXMLGenerator::Style>& style) {
  if (selectedOverlayID_) {
    for (qsizetype i = 0; i < overlayDrafts_.size(); ++i) {
      if (overlayDrafts_[i].id() != *selectedOverlayID_) continue;
      // An equal style returns before the snapshot, so it adds no undo step.
      if (overlayDrafts_[i].styleOverride() == style) return;
      // A slider or a preview drag sends a style per movement: one step.
      pushUndoSnapshot(false, true, QStringLiteral("style:overlay:") + selectedOverlayID_->toString());
      SubtitleReviewDrafts overlays = overlayDrafts_;
      overlays[i].setStyleOverride(style);
      setOverlayDrafts(std::move(overlays));
      syncOverlayDraftsToSession();
      return;
    }
  }
  // Positions outside the list are dropped, and the rest keep the order in which they were given.
  std::vector<int> kept;
  for (int position : positions)
    if (position >= 0 && position < drafts_.size()) kept.push_back(position);
  const bool changes = std::any_of(kept.begin(), kept.end(), [&](int position) {
    return std::as_const(drafts_)[position].styleOverride() != style;
  });
  if (!changes) return;
  // The key names the lines being styled, so positions 2 and 5 give "style:lines:2:5". It is
  // reused while the positions stay the same, and a different set of lines gets a different key.
  if (styleMergeKey_.isEmpty() || kept != styleMergePositions_) {
    QString key = QStringLiteral("style:lines");
    for (int position : kept) key += u':' + QString::number(position);
    styleMergeKey_ = std::move(key);
    styleMergePositions_ = kept;
  }
  pushUndoSnapshot(true, true, styleMergeKey_);
  SubtitleReviewDrafts drafts = drafts_;
  for (int position : kept) drafts[position].setStyleOverride(style);
  setDrafts(std::move(drafts));
  setHasUnsavedChanges(true);
  stageDraftsToSession();
}

// Edits a working copy of all lines, so the undo snapshot is taken only once a change is certain
// and still sees the old drafts_.
void ChineseSubtitleReviewView::applyBatchReplace(const QString& find, const QString& replacement,
                                                  bool addsToGlossary) {
  if (find.isEmpty()) return;
  // Canonically equivalent spellings match: both sides in composed form.
  const QString target = find.normalized(QString::NormalizationForm_C);
  SubtitleReviewDrafts replaced = drafts_;
  bool changed = false;
  for (SubtitleReviewDraft& draft : replaced) {
    const QString composed = draft.text().normalized(QString::NormalizationForm_C);
    // Lines without the target are skipped here and keep their original spelling, composed or not.
    if (!composed.contains(target)) continue;
    QString text = composed;
    text.replace(target, replacement);
    // Replacing a term with itself ends here for text already in composed form and does not count
    // as a change.
    if (text == draft.text()) continue;
    // Character styles are kept only when the line's character count is unchanged. Swapping a
    // two-character term for another of two keeps them, while a three-character replacement clears
    // all of that line's styles.
    if (characterCount(text) != characterCount(draft.text())) draft.setCharStyles({});
    draft.setText(std::move(text));
    changed = true;
  }
  if (!changed) {
    services_.beeper->beep();
    return;
  }
  pushUndoSnapshot(true, true);
  setDrafts(std::move(replaced));
  // The confirmation applied to the earlier wording, so changed text withdraws it.
  if (session_.chineseConfirmed()) session_.setChineseConfirmed(false);
  stageDraftsToSession();
  // A blank replacement deletes the term and leaves nothing to learn.
  if (addsToGlossary && !TextUtil::strip(replacement).isEmpty())
    session_.learnGlossaryTerm(replacement, GlossaryStore::Source::replace);
}

// Only one dialog exists at a time, and a call while it is open does nothing.
void ChineseSubtitleReviewView::presentBatchReplace() {
  if (batchReplace_) return;
  auto* dialog = new FindReplaceDialogModel(selectedSubtitleText_, this);
  batchReplace_ = dialog;
  connect(dialog, &FindReplaceDialogModel::finished, this,
          [this, dialog](const std::optional<FindReplaceDialogResult>& result) {
            if (batchReplace_ == dialog) batchReplace_ = nullptr;
            // The dialog is still emitting its signal at this point, so it must not be deleted
            // directly.
            dialog->deleteLater();
            Q_EMIT batchReplaceChanged();
            if (result && !result->find.isEmpty())
              applyBatchReplace(result->find, result->replacement, result->addsToGlossary);
          });
  Q_EMIT batchReplaceChanged();
  // Focus is set one turn later, after the change signal has gone out. The guarded pointer covers
  // a dialog that has closed in the meantime.
  QPointer<FindReplaceDialogModel> shown(dialog);
  services_.scheduler->nextTurn(
      [shown] {
        if (shown) shown->setFocusedField(FindReplaceDialogModel::FindField);
      },
      dialog);
}

// Emits only on a real change, and the signal refreshes the preview canvas once that exists.
void ChineseSubtitleReviewView::setFocusedSubtitleEditorID(std::optional<QUuid> id) {
  if (focusedSubtitleEditorID_ == id) return;
  focusedSubtitleEditorID_ = id;
  Q_EMIT focusedSubtitleEditorIDChanged();
}

void ChineseSubtitleReviewView::setSelectedCharRange(std::optional<CharRange> range) {
  if (selectedCharRange_ == range) return;
  selectedCharRange_ = range;
  Q_EMIT selectedCharRangeChanged();
}

// During playback this id is what currentDraftID returns, so setting it also changes which line's
// text the preview shows.
void ChineseSubtitleReviewView::setPlayheadCueID(std::optional<QUuid> id) {
  if (playheadCueID_ == id) return;
  playheadCueID_ = id;
  Q_EMIT playheadCueIDChanged();
}

}  // namespace vorlane
