#pragma once

#include "ui/workbench/subtitle_review_draft.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

namespace vorlane {

// One restorable state of the workbench.
struct SubtitleReviewWorkbenchSnapshot {
  SubtitleReviewDrafts drafts;
  std::optional<QStringList> translations;
  bool chineseConfirmed = false;
  SubtitleReviewDrafts overlays;
};

// Snapshot undo and redo, at most 50 steps. Beside the plain push it keeps
// two groupings: a gesture bracket (every push between beginGesture and
// endGesture after the first records nothing) and a merging push (a push
// with the key of the previous push, at most 1 s after it, records nothing).
struct SubtitleReviewEditHistory {
  static constexpr int kLimit = 50;
  static constexpr std::chrono::milliseconds kMergeWindow{1000};

  std::vector<SubtitleReviewWorkbenchSnapshot> undoStack;
  std::vector<SubtitleReviewWorkbenchSnapshot> redoStack;

  // Whether a push now (with `mergeKey`, at `now`) opens a new step; it
  // also notes the push for the groupings.
  bool notePush(const std::optional<QString>& mergeKey, std::chrono::milliseconds now);
  // Appends a step (dropping the oldest beyond the limit) and empties redo.
  void record(SubtitleReviewWorkbenchSnapshot snapshot);
  // Undo and redo end every grouping: the next push is a step of its own.
  void breakGrouping();

  void beginGesture();
  void endGesture();
  bool inGesture() const { return gestureDepth_ > 0; }

 private:
  int gestureDepth_ = 0;
  bool gestureRecorded_ = false;
  std::optional<QString> lastMergeKey_;
  std::chrono::milliseconds lastMergeAt_{0};
};

}  // namespace vorlane
