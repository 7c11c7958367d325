/*
 * Carries out the transport bar's commands and answers its property reads by passing both on to
 * the workbench view and its audio player, keeping just two flags here. Signals from the view and
 * the player are turned into this object's notifications, so a bound value is read again at its
 * source when it changes. Duration and seeking each have two paths, chosen by whether the player
 * has media: with media the player decides, without it the subtitle lines set the limit.
 */
#include "ui/workbench/workbench_transport.h"

#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/preview/preview_canvas_view.h"
#include "ui/timeline/timeline_lane_layout.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorlane {

// The view must already have its audio player and must outlive this object: the player is
// dereferenced at once for the connections, and the view is kept as a plain reference.
WorkbenchTransport::WorkbenchTransport(ChineseSubtitleReviewView& view, QObject* parent)
    : QObject(parent), view_(view) {
  connect(&view_, &ChineseSubtitleReviewView::historyChanged, this, &WorkbenchTransport::historyChanged);
  SubtitleReviewAudioPlayer& audio = player();
  connect(&audio, &SubtitleReviewAudioPlayer::playbackRateChanged, this, &WorkbenchTransport::rateChanged);
  connect(&audio, &SubtitleReviewAudioPlayer::isLoopingChanged, this, &WorkbenchTransport::loopingChanged);
  connect(&audio, &SubtitleReviewAudioPlayer::durationChanged, this, &WorkbenchTransport::durationChanged);
  // Without media the lines give the duration.
  connect(&view_, &ChineseSubtitleReviewView::draftsChanged, this, [this] {
    // With media the duration comes from the player, whose own signal above reports it, so edited
    // lines change nothing here.
    if (!player().hasMedia()) Q_EMIT durationChanged();
  });
  // The current line follows the selection, the lines and, while playing, the clock.
  for (auto signal : {&ChineseSubtitleReviewView::selectionChanged, &ChineseSubtitleReviewView::draftsChanged,
                      &ChineseSubtitleReviewView::playheadCueIDChanged})
    connect(&view_, signal, this, [this] {
      // Hover is dropped before the change is announced, so a handler of this signal does not find
      // it still set without a current line.
      if (!hasCurrentLine()) setTimingFineTuneHovered(false);
      Q_EMIT currentLineChanged();
    });
  connect(&audio, &SubtitleReviewAudioPlayer::isPlayingChanged, this, &WorkbenchTransport::currentLineChanged);
}

SubtitleReviewAudioPlayer& WorkbenchTransport::player() const { return *view_.audioPlayer(); }

QString WorkbenchTransport::clockText(double seconds) { return PreviewCanvasView::formatPreviewTime(seconds); }

QString WorkbenchTransport::rateTitle(double rate) {
  char text[32];
  // %.2g also drops trailing zeros: 2.0 gives "2×", while 0.75 keeps both digits.
  std::snprintf(text, sizeof text, "%.2g", rate);
  return QString::fromLatin1(text) + QStringLiteral("×");
}

bool WorkbenchTransport::canUndo() const { return view_.canUndo(); }
bool WorkbenchTransport::canRedo() const { return view_.canRedo(); }
QString WorkbenchTransport::rateTitle() const { return rateTitle(player().playbackRate()); }

QStringList WorkbenchTransport::rateOptions() {
  return {QStringLiteral("0.75×"), QStringLiteral("1×"), QStringLiteral("1.25×"), QStringLiteral("1.5×"),
          QStringLiteral("2×"),    QStringLiteral("3×"), QStringLiteral("4×"),    QStringLiteral("8×")};
}

bool WorkbenchTransport::hasCurrentLine() const { return view_.currentDraft().has_value(); }
bool WorkbenchTransport::isLooping() const { return player().isLooping(); }

void WorkbenchTransport::setShowsTimingFineTune(bool shows) {
  if (showsTimingFineTune_ == shows) return;
  showsTimingFineTune_ = shows;
  Q_EMIT showsTimingFineTuneChanged();
}

void WorkbenchTransport::setTimingFineTuneHovered(bool hovered) {
  // Turning hover on without a current line counts as turning it off, so such a call also clears a
  // flag that is still set.
  hovered = hovered && hasCurrentLine();
  if (timingFineTuneHovered_ == hovered) return;
  timingFineTuneHovered_ = hovered;
  Q_EMIT timingFineTuneHoveredChanged();
}

double WorkbenchTransport::duration() const {
  const SubtitleReviewAudioPlayer& audio = player();
  if (audio.hasMedia()) return audio.duration();
  const SubtitleReviewDrafts& drafts = view_.drafts();
  // Takes the end of the last line in list order, without searching for the latest end. An empty
  // list passes no end at all.
  return TimelineLaneLayout::timelineDuration(drafts.isEmpty() ? std::nullopt : std::optional(drafts.back().end()),
                                              audio.duration());
}

QString WorkbenchTransport::durationText() const { return clockText(duration()); }

void WorkbenchTransport::undo() { view_.undo(); }
void WorkbenchTransport::redo() { view_.redo(); }
void WorkbenchTransport::seekBack() { seekBy(-5); }
void WorkbenchTransport::seekForward() { seekBy(5); }

void WorkbenchTransport::seekBy(double delta) {
  SubtitleReviewAudioPlayer& audio = player();
  // The player keeps media times inside the media; lines alone are kept here.
  if (audio.hasMedia()) return audio.seekBy(delta);
  // From 3 s, a step of -5 gives -2 and is held at 0; near the end, a step of +5 stops at
  // duration().
  audio.movePlayhead(std::clamp(audio.clock()->time() + delta, 0.0, duration()));
}
void WorkbenchTransport::togglePlayback() { player().togglePlayback(); }

void WorkbenchTransport::chooseRate(const QString& option) {
  QString number = option;
  number.remove(QStringLiteral("×"));
  bool ok = false;
  const double rate = number.toDouble(&ok);
  player().setPlaybackRate(ok ? static_cast<float>(rate) : 1.0f);
}

void WorkbenchTransport::toggleLoopCurrentLine() {
  SubtitleReviewAudioPlayer& audio = player();
  if (audio.isLooping()) {
    audio.setLoopRange(std::nullopt);
    audio.setIsLooping(false);
    // Leaving here skips the play call at the end, so ending a loop does not jump back to the
    // line's start.
    return;
  }
  const std::optional<SubtitleReviewDraft> line = view_.currentDraft();
  if (!line) return;
  // The range is set before looping is switched on, so the loop starts with this line's times. A
  // line from 2 to 4 s loops over them; one that ends where it starts has nothing to repeat, so it
  // plays without a loop.
  if (line->start() < line->end()) {
    audio.setLoopRange(SubtitleReviewAudioPlayer::LoopRange{line->start(), line->end()});
    audio.setIsLooping(true);
  } else {
    audio.setLoopRange(std::nullopt);
    audio.setIsLooping(false);
  }
  audio.play(line->start(), false);
}

}  // namespace vorlane
