/*
 * Decides which edits become undo steps. notePush only answers and updates the grouping state;
 * storing the step through record is left to the caller.
 */
#include "ui/workbench/subtitle_review_edit_history.h"

namespace vorlane {

bool SubtitleReviewEditHistory::notePush(const std::optional<QString>& mergeKey, std::chrono::milliseconds now) {
  bool opens = true;
  if (gestureDepth_ > 0 && gestureRecorded_) opens = false;
  if (mergeKey && lastMergeKey_ == mergeKey && now - lastMergeAt_ <= kMergeWindow) opens = false;
  if (gestureDepth_ > 0) gestureRecorded_ = true;
  // Noted for merged pushes too, so the window slides: pushes with one key at 0, 900 and 1800 ms
  // form a single step.
  lastMergeKey_ = mergeKey;
  lastMergeAt_ = now;
  return opens;
}

void SubtitleReviewEditHistory::record(SubtitleReviewWorkbenchSnapshot snapshot) {
  const bool full = undoStack.size() >= static_cast<std::size_t>(kLimit);
  undoStack.push_back(std::move(snapshot));
  if (full) undoStack.erase(undoStack.begin());
  redoStack.clear();
}

void SubtitleReviewEditHistory::breakGrouping() {
  lastMergeKey_.reset();
  if (gestureDepth_ > 0) gestureRecorded_ = false;
}

void SubtitleReviewEditHistory::beginGesture() {
  // Brackets nest; only the outermost one resets the flag.
  if (gestureDepth_++ == 0) gestureRecorded_ = false;
}

void SubtitleReviewEditHistory::endGesture() {
  if (gestureDepth_ == 0) return;
  if (--gestureDepth_ == 0) gestureRecorded_ = false;
}

}  // namespace vorlane
