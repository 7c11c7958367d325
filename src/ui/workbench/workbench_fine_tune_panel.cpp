/*
 * Keeps one waveform view matched to the current line while fine-tuning is shown. Selection, line,
 * player and transport signals all lead to refresh, which updates the view in place for the same
 * line, builds another for a different line and drops it when there is none. Handle drags go from
 * the waveform to boundsEditor_, which rewrites the lines.
 */
#include "ui/workbench/workbench_fine_tune_panel.h"

#include "session/project_session.h"
#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/workbench/chinese_subtitle_review_view.h"
#include "ui/workbench/workbench_transport.h"

#include <QGuiApplication>

namespace vorlane {

WorkbenchFineTunePanel::WorkbenchFineTunePanel(ChineseSubtitleReviewView& view, WorkbenchTransport& transport,
                                               QObject* parent)
    : QObject(parent), view_(view), transport_(transport), boundsEditor_(view) {
  connect(&transport_, &WorkbenchTransport::showsTimingFineTuneChanged, this, &WorkbenchFineTunePanel::refresh);
  // The current line follows the selection, the lines and, while playing, the clock.
  for (auto signal : {&ChineseSubtitleReviewView::selectionChanged, &ChineseSubtitleReviewView::draftsChanged,
                      &ChineseSubtitleReviewView::playheadCueIDChanged})
    connect(&view_, signal, this, &WorkbenchFineTunePanel::refresh);
  // The view must already have its audio player here and keep it, since refresh and the waveform's
  // handlers use it directly.
  SubtitleReviewAudioPlayer* player = view_.audioPlayer();
  connect(player, &SubtitleReviewAudioPlayer::isPlayingChanged, this, &WorkbenchFineTunePanel::refresh);
  connect(player, &SubtitleReviewAudioPlayer::durationChanged, this, &WorkbenchFineTunePanel::refresh);
  // Clock ticks only move the waveform's time; they don't work out the line or its bounds again.
  connect(player->clock(), &PlaybackClock::timeChanged, this, [this] {
    if (waveform_) waveform_->setCurrentTime(view_.audioPlayer()->clock()->time());
  });
  refresh();
}

LocalWaveformTimelineView* WorkbenchFineTunePanel::makeLocalWaveformView(
    const SubtitleReviewDraft& draft, int index, const std::optional<SubtitleTimingBounds>& bounds,
    SubtitleTimingBoundaryLinks links, double time) {
  const SubtitleReviewAudioPlayer& player = *view_.audioPlayer();
  auto* waveform = new LocalWaveformTimelineView(view_.session().mediaURL().value_or(QString()), player.duration(),
                                                 draft.start(), draft.end(), this);
  waveform->setCurrentTime(time);
  if (bounds) {
    waveform->setMinimumStart(bounds->lower);
    waveform->setMaximumEnd(bounds->upper);
  }
  // Kept in a member, not captured, so the boundsChanged handler passes the links of the latest
  // refresh.
  links_ = links;
  // The handlers capture the id by value because the draft reference points into a list that edits
  // replace.
  const QUuid id = draft.id();
  connect(waveform, &LocalWaveformTimelineView::seekRequested, this,
          [this](double t) { view_.audioPlayer()->movePlayhead(t); });
  connect(waveform, &LocalWaveformTimelineView::boundsChangeStarted, this, [this, id, index] {
    // The line's place now: lines may have come or gone before it since.
    const int at = view_.indexOfDraft(id).value_or(index);
    if (modifierSource)
      boundsEditor_.beginWaveformBoundsChange(at, modifierSource());
    else
      boundsEditor_.beginWaveformBoundsChange(at);
  });
  connect(waveform, &LocalWaveformTimelineView::boundsChanged, this,
          [this, id](double start, double end) { boundsEditor_.applyWaveformBounds(id, links_, start, end); });
  connect(waveform, &LocalWaveformTimelineView::boundsChangeEnded, this, [this] {
    // Must come before refresh: linksForPanel returns the drag's links until this call clears
    // them.
    boundsEditor_.endWaveformBoundsChange();
    refresh();  // the bounds return to the detected links
  });
  return waveform;
}

// Only the transport's flag is changed; its signal then runs refresh, which drops the waveform.
void WorkbenchFineTunePanel::close() { transport_.setShowsTimingFineTune(false); }

void WorkbenchFineTunePanel::refresh() {
  const std::optional<SubtitleReviewDraft> current =
      transport_.showsTimingFineTune() ? view_.currentDraft() : std::nullopt;
  const std::optional<int> index = current ? view_.indexOfDraft(current->id()) : std::nullopt;
  if (!index) {
    lineID_ = QUuid();
    replaceWaveform(nullptr);
    return;
  }
  const SubtitleReviewDraft& draft = view_.drafts()[*index];
  // During a drag these are the drag's own links, so the limits shown follow the same neighbours
  // as the retiming.
  const SubtitleTimingBoundaryLinks links = boundsEditor_.linksForPanel(*index);
  const std::optional<SubtitleTimingBounds> bounds =
      timingBounds(view_.drafts(), *index, links, view_.audioPlayer()->duration());
  // The same line keeps its view, so a refresh that arrives in the middle of a drag doesn't
  // replace the view being dragged.
  if (waveform_ && lineID_ == draft.id()) {
    links_ = links;
    waveform_->setActiveStart(draft.start());
    waveform_->setActiveEnd(draft.end());
    // Without bounds the limits fall back to the line's own edges, which leaves no room to extend
    // it.
    waveform_->setMinimumStart(bounds ? bounds->lower : draft.start());
    waveform_->setMaximumEnd(bounds ? bounds->upper : draft.end());
    return;
  }
  lineID_ = draft.id();
  replaceWaveform(makeLocalWaveformView(draft, *index, bounds, links, view_.audioPlayer()->clock()->time()));
  waveform_->loadSamples();
}

void WorkbenchFineTunePanel::replaceWaveform(LocalWaveformTimelineView* waveform) {
  if (waveform_ == waveform) return;
  LocalWaveformTimelineView* old = waveform_;
  // Stored before the signal, so that listeners reading the property get the new view, or null.
  waveform_ = waveform;
  Q_EMIT waveformChanged();
  // The strip may still hold the old view until the change reaches it.
  if (old) old->deleteLater();
}

}  // namespace vorlane
