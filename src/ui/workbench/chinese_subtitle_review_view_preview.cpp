// The workbench's preview column and inspector tabs: the two canvases (the
// live preview card and the style tab's panel), what feeds the preview
// (clock time, player state, lines, the texts being edited), scrubbing,
// and the tab switch.

#include "session/project_session.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

// How far ahead of its start the selected overlay is already left out of the preview's overlay
// list. An overlay starting at 10.0 is left out from 9.95 on.
constexpr double kOverlayLead = 0.05;
// A scrub target must differ from the clock by more than this before it is published. A smaller
// difference only causes a seek.
constexpr double kClockPublishDistance = 0.001;

}  // namespace

// Builds the canvas on the first call and returns the same one afterwards, so each connection
// below is made once. The member is assigned before the refresh at the end, because
// refreshPreviewCanvas returns early while it is null.
PreviewCanvasView* ChineseSubtitleReviewView::previewCanvas() {
  if (previewCanvas_) return previewCanvas_;
  previewCanvas_ = new PreviewCanvasView(services_.scheduler, nullptr, this);
  PreviewCanvasView* canvas = previewCanvas_;
  canvas->setContentMode(PreviewCanvasView::ContentMode::previewOnly);
  canvas->setSession(&session_);
  SubtitleReviewAudioPlayer* player = audioPlayer_;
  // Requests from the canvas go to the player or to this view. The resulting state returns through
  // the player's signals and the refresh methods.
  connect(canvas, &PreviewCanvasView::togglePlaybackRequested, player, &SubtitleReviewAudioPlayer::togglePlayback);
  connect(canvas, &PreviewCanvasView::scrubRequested, this, &ChineseSubtitleReviewView::scrubTo);
  connect(canvas, &PreviewCanvasView::scrubbingChangeRequested, player, &SubtitleReviewAudioPlayer::setScrubbing);
  // One drag, pinch or resize of the block is one undo step.
  connect(canvas, &PreviewCanvasView::gestureBegan, this, &ChineseSubtitleReviewView::beginGesture);
  connect(canvas, &PreviewCanvasView::gestureEnded, this, &ChineseSubtitleReviewView::endGesture);
  // Clock changes take the narrower refresh, which leaves out the player, the media duration and
  // the live lines.
  connect(player->clock(), &PlaybackClock::timeChanged, this, &ChineseSubtitleReviewView::refreshPreviewTime);
  // The braced list needs signals of one identical member pointer type. A signal with other
  // parameters needs its own connect call.
  for (auto signal : {&SubtitleReviewAudioPlayer::isPlayingChanged, &SubtitleReviewAudioPlayer::isScrubbingChanged,
                      &SubtitleReviewAudioPlayer::durationChanged})
    connect(player, signal, this, &ChineseSubtitleReviewView::refreshPreviewCanvas);
  // These announce changes to values that the refresh reads, directly or through helpers such as
  // currentDraftID. A new input to the preview needs its signal here, or the canvas keeps the old
  // value until another refresh.
  for (auto signal : {&ChineseSubtitleReviewView::readinessChanged, &ChineseSubtitleReviewView::draftsChanged,
                      &ChineseSubtitleReviewView::overlayDraftsChanged, &ChineseSubtitleReviewView::selectionChanged,
                      &ChineseSubtitleReviewView::selectedOverlayIDChanged,
                      &ChineseSubtitleReviewView::playheadCueIDChanged, &ChineseSubtitleReviewView::liveCachesChanged,
                      &ChineseSubtitleReviewView::keySentenceHighlightEnabledChanged,
                      &ChineseSubtitleReviewView::focusedSubtitleEditorIDChanged})
    connect(this, signal, this, &ChineseSubtitleReviewView::refreshPreviewCanvas);
  connect(&session_, &ProjectSession::englishChanged, this, &ChineseSubtitleReviewView::refreshPreviewCanvas);
  connect(&session_, &ProjectSession::selectedOverlayItemChanged, this,
          &ChineseSubtitleReviewView::refreshPreviewCanvas);
  // The connections report only later changes, so the state that already exists is pushed once
  // here.
  refreshPreviewCanvas();
  return previewCanvas_;
}

// Also built once on demand, but it receives only its mode and the session. The refresh methods
// here work on the preview canvas and leave this one alone.
PreviewCanvasView* ChineseSubtitleReviewView::styleCanvas() {
  if (styleCanvas_) return styleCanvas_;
  styleCanvas_ = new PreviewCanvasView(services_.scheduler, nullptr, this);
  styleCanvas_->setContentMode(PreviewCanvasView::ContentMode::styleOnly);
  styleCanvas_->setSession(&session_);
  return styleCanvas_;
}

// Pushes the whole preview state. Signals may call it at any time, since it does nothing until the
// canvas exists.
void ChineseSubtitleReviewView::refreshPreviewCanvas() {
  if (!previewCanvas_) return;
  PreviewCanvasView* canvas = previewCanvas_;
  // The player is handed over once the workbench player is ready, or at once in the sheet
  // presentation. Before that, or when no player is configured, the canvas gets null for both the
  // live player and the video source.
  const bool handsOverPlayer = workbenchPlayerReady_ || presentation_ == Presentation::sheet;
  MediaPlayback* playback = handsOverPlayer ? audioPlayer_->configuredPlayer() : nullptr;
  canvas->setLivePlayer(playback ? audioPlayer_ : nullptr);
  canvas->setVideoSource(playback ? playback->videoSource() : nullptr);
  canvas->setIsPlaying(audioPlayer_->isPlaying());
  canvas->setIsScrubbing(audioPlayer_->isScrubbing());
  canvas->setMediaDuration(audioPlayer_->duration());
  canvas->setEmphasizesKeyTerms(keySentenceHighlightEnabled_);
  canvas->setLiveSubtitleItems(cachedLiveItems_);
  canvas->setEditableSubtitle(previewEditableSubtitle());
  canvas->setEditableSecondLanguage(previewEditableSecondLanguage());
  refreshPreviewTime();
}

// Overlays are recomputed with the time because the selected one is left out only around its own
// span.
void ChineseSubtitleReviewView::refreshPreviewTime() {
  if (!previewCanvas_) return;
  const double time = audioPlayer_->clock()->time();
  previewCanvas_->setCurrentTime(time);
  previewCanvas_->setLiveOverlayItems(previewOverlayItems(time));
  // While playing the current line follows the playhead, and with it the edited text.
  previewCanvas_->setEditableSubtitle(previewEditableSubtitle());
  previewCanvas_->setEditableSecondLanguage(previewEditableSecondLanguage());
}

// A raw value that matches no panel leaves the current tab as it is.
void ChineseSubtitleReviewView::selectWorkbenchPanel(const QString& raw) {
  if (const auto panel = workbenchPanelFromRaw(raw)) selectWorkbenchPanel(*panel);
}

void ChineseSubtitleReviewView::selectWorkbenchPanel(WorkbenchPanel panel) {
  if (panel == workbenchPanel_) return;
  workbenchPanel_ = panel;
  Q_EMIT workbenchPanelChanged();
}

void ChineseSubtitleReviewView::setInspectorIsWide(bool wide) {
  if (wide == inspectorIsWide_) return;
  inspectorIsWide_ = wide;
  Q_EMIT inspectorIsWideChanged();
}

// The signal is what carries the new value to an existing preview canvas, through
// refreshPreviewCanvas.
void ChineseSubtitleReviewView::setKeySentenceHighlightEnabled(bool enabled) {
  if (enabled == keySentenceHighlightEnabled_) return;
  keySentenceHighlightEnabled_ = enabled;
  Q_EMIT keySentenceHighlightEnabledChanged();
}

// A selected overlay takes precedence over the current line. No current line gives nullopt, while
// an id missing from the drafts gives an empty string.
std::optional<QString> ChineseSubtitleReviewView::previewEditableSubtitle() const {
  if (selectedOverlayID_) return overlayDraftText(*selectedOverlayID_);
  const auto id = currentDraftID();
  if (!id) return std::nullopt;
  return draftText(*id);
}

// Follows the current line even when an overlay is selected. Translations are matched to drafts by
// position, so a line beyond the end of the translation list gives nullopt.
std::optional<QString> ChineseSubtitleReviewView::previewEditableSecondLanguage() const {
  const auto id = currentDraftID();
  if (!id) return std::nullopt;
  const auto index = indexOfDraft(*id);
  const auto& english = session_.english();
  if (!index || !english || *index >= english->size()) return std::nullopt;
  // Made for an earlier wording of the line: shown as still to be made.
  if (!ProjectSession::translationMadeFor(drafts_[*index].translationSourceText(), drafts_[*index].text()))
    return session_.pendingTranslationText();
  return english->at(*index);
}

// While paused with an overlay selected, previewEditableSubtitle supplies that overlay's text, so
// its item is left out here to keep the canvas from receiving it twice. During playback the cached
// list is returned whole.
std::vector<SubtitleItem> ChineseSubtitleReviewView::previewOverlayItems(double time) const {
  const auto& selected = session_.selectedOverlayItem();
  if (audioPlayer_->isPlaying() || !selectedOverlayID_ || !selected) return cachedLiveOverlays_;
  std::vector<SubtitleItem> items;
  items.reserve(cachedLiveOverlays_.size());
  for (const SubtitleItem& item : cachedLiveOverlays_) {
    // The match is by text, start and track, so items equal in all three are treated alike.
    const bool isSelected = item.text == selected->text && item.start == selected->start &&
                            item.track == selected->track;
    // With a span of 10.0 to 12.0, the item is skipped from 9.95 up to but not including 12.0. At
    // other times it stays in the list.
    if (isSelected && time >= item.start - kOverlayLead && time < item.end) continue;
    items.push_back(item);
  }
  return items;
}

// Clamps first, so the clock and the seek get the same target. With the clock at 5.0, a target of
// 5.2 is published and sought, while 5.0005 is only sought.
void ChineseSubtitleReviewView::scrubTo(double time) {
  const double t = audioPlayer_->clampedTime(time);
  if (std::abs(audioPlayer_->clock()->time() - t) > kClockPublishDistance) audioPlayer_->publishClockTime(t);
  audioPlayer_->seek(t);
}

QString ChineseSubtitleReviewView::draftText(const QUuid& id) const {
  for (const SubtitleReviewDraft& draft : drafts_)
    if (draft.id() == id) return draft.text();
  return {};
}

QString ChineseSubtitleReviewView::overlayDraftText(const QUuid& id) const {
  for (const SubtitleReviewDraft& draft : overlayDrafts_)
    if (draft.id() == id) return draft.text();
  return {};
}

// An unknown id or an unchanged text returns early, so neither marks the project as having unsaved
// changes.
void ChineseSubtitleReviewView::setOverlayDraftText(const QString& text, const QUuid& id) {
  const SubtitleReviewDrafts& current = overlayDrafts_;
  const auto found = std::find_if(current.cbegin(), current.cend(),
                                  [&](const SubtitleReviewDraft& draft) { return draft.id() == id; });
  if (found == current.cend() || found->text() == text) return;
  // The iterator belongs to the current list, so it is turned into an index before the copy is
  // edited.
  const qsizetype index = found - current.cbegin();
  SubtitleReviewDrafts overlays = overlayDrafts_;
  SubtitleReviewDraft& draft = overlays[index];
  // The style spans must be adjusted before setText, because the adjustment compares the old text
  // with the new one.
  draft.setCharStyles(CharStyleSpan::adjusting(draft.charStyles(), draft.text(), text));
  draft.setText(text);
  setOverlayDrafts(std::move(overlays));
  setHasUnsavedChanges(true);
  // Takes no argument, so it has to follow the setter that stores the new list.
  syncOverlayDraftsToSession();
}

}  // namespace vorlane
