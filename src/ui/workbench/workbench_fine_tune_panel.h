#pragma once

#include "ui/timeline/local_waveform_timeline_view.h"
#include "ui/timeline/timing_boundary_links.h"
#include "ui/workbench/subtitle_review_draft.h"
#include "ui/workbench/waveform_bounds_editing.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorlane {

class ChineseSubtitleReviewView;
class WorkbenchTransport;

// The timeline's fine-tune panel: while the transport's switch is on and
// there is a current line, a waveform view of that line whose handles
// retime it (through the waveform bounds editor) and whose strip moves the
// playhead. Another current line gets a new view, with its own window and
// peaks; a retimed line keeps its view and only moves its range and bounds.
class WorkbenchFineTunePanel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench makes its fine-tune panel")
  // The view while the panel shows, else null.
  Q_PROPERTY(vorlane::LocalWaveformTimelineView* waveform READ waveform NOTIFY waveformChanged)

 public:
  WorkbenchFineTunePanel(ChineseSubtitleReviewView& view, WorkbenchTransport& transport, QObject* parent = nullptr);

  // Where a handle drag reads Alt (Ctrl+Alt too) from when it begins: the
  // keyboard's state by default, replaced by tests.
  std::function<Qt::KeyboardModifiers()> modifierSource;

  LocalWaveformTimelineView* waveform() const { return waveform_; }
  WaveformBoundsEditor& boundsEditor() { return boundsEditor_; }

  // The view of line `index`: the session's media, the player's duration,
  // the bounds (else the line's own edges, so the handles only move inwards)
  // and the clock time; its gestures go to the bounds editor and the player.
  LocalWaveformTimelineView* makeLocalWaveformView(const SubtitleReviewDraft& draft, int index,
                                                   const std::optional<SubtitleTimingBounds>& bounds,
                                                   SubtitleTimingBoundaryLinks links, double time);

  // The close button: the switch goes off.
  Q_INVOKABLE void close();

 Q_SIGNALS:
  void waveformChanged();

 private:
  // Shows, replaces, updates or drops the view for the state as it is now.
  void refresh();
  void replaceWaveform(LocalWaveformTimelineView* waveform);

  ChineseSubtitleReviewView& view_;
  WorkbenchTransport& transport_;
  WaveformBoundsEditor boundsEditor_;
  QPointer<LocalWaveformTimelineView> waveform_;
  QUuid lineID_;
  // The links the shown view was last given, passed with each new bounds.
  SubtitleTimingBoundaryLinks links_;
};

}  // namespace vorlane
