#pragma once

#include "ui/timeline/timing_boundary_links.h"

#include <QUuid>
#include <Qt>

#include <optional>

namespace vorlane {

class ChineseSubtitleReviewView;

// The workbench side of the fine-tune view's handle drags: one undo step
// per drag, the line retimed inside its room at every change (neighbour
// edges carried only in a drag begun with Alt), the drafts staged at every
// change and at the end.
class WaveformBoundsEditor {
 public:
  explicit WaveformBoundsEditor(ChineseSubtitleReviewView& view) : view_(view) {}

  // Set while a handle drag is in progress.
  const std::optional<SubtitleTimingBoundaryLinks>& waveformTimingLinks() const { return waveformTimingLinks_; }
  // The links the panel shows for line i: the drag's, else the detected ones.
  SubtitleTimingBoundaryLinks linksForPanel(int index) const;

  // A handle drag begins on line i; Alt (Ctrl+Alt too: window managers take
  // plain Alt-drags) joins touching neighbours for the whole drag.
  void beginWaveformBoundsChange(int index, Qt::KeyboardModifiers modifiers);
  void beginWaveformBoundsChange(int index);  // reads the keyboard's modifiers now
  // The line of that id to start–end (nothing when it is gone); links are the
  // drag's when set, else `links` (those the view was built with).
  void applyWaveformBounds(const QUuid& draftID, SubtitleTimingBoundaryLinks links, double start, double end);
  void endWaveformBoundsChange();

 private:
  ChineseSubtitleReviewView& view_;
  std::optional<SubtitleTimingBoundaryLinks> waveformTimingLinks_;
};

}  // namespace vorlane
