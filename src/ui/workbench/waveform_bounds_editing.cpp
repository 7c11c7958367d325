/*
 * Carries a waveform handle drag through to the view's drafts. Beginning pushes an undo snapshot
 * and fixes the links, each change retimes the line and stages the list, and ending stages once
 * more and clears the links. Set links thus mark a running drag.
 */
#include "ui/workbench/waveform_bounds_editing.h"

#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QGuiApplication>

namespace vorlane {

SubtitleTimingBoundaryLinks WaveformBoundsEditor::linksForPanel(int index) const {
  return waveformTimingLinks_ ? *waveformTimingLinks_ : detectTimingBoundaryLinks(view_.drafts(), index);
}

void WaveformBoundsEditor::beginWaveformBoundsChange(int index, Qt::KeyboardModifiers modifiers) {
  view_.pushUndoSnapshot(true, true);
  // Without Alt the links are set but empty, not absent, so applyWaveformBounds uses them and
  // ignores the ones its caller passes.
  waveformTimingLinks_ = modifiers.testFlag(Qt::AltModifier) ? detectTimingBoundaryLinks(view_.drafts(), index)
                                                             : SubtitleTimingBoundaryLinks{};
}

void WaveformBoundsEditor::beginWaveformBoundsChange(int index) {
  beginWaveformBoundsChange(index, QGuiApplication::queryKeyboardModifiers());
}

void WaveformBoundsEditor::applyWaveformBounds(const QUuid& draftID, SubtitleTimingBoundaryLinks links, double start,
                                               double end) {
  const SubtitleReviewDrafts& drafts = view_.drafts();
  int index = -1;
  // Looked up by id at every change, since the line's index may shift during a drag.
  for (int i = 0; i < drafts.size(); ++i)
    if (drafts[i].id() == draftID) {
      index = i;
      break;
    }
  if (index < 0) return;
  const double duration = view_.audioPlayer() ? view_.audioPlayer()->duration() : 0;
  view_.setDrafts(retimeDraft(drafts, index, start, end, duration, waveformTimingLinks_.value_or(links)));
  view_.setHasUnsavedChanges(true);
  view_.stageDraftsToSession();
}

void WaveformBoundsEditor::endWaveformBoundsChange() {
  view_.stageDraftsToSession();
  waveformTimingLinks_.reset();
}

}  // namespace vorlane
