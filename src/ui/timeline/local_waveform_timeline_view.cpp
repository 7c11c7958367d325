/*
 * Maps times to strip positions and back over a window fixed at construction, turns pointer
 * changes into seek or bounds signals, and loads the window's peaks. A drag never writes the
 * line's range here: the receiver of boundsChanged has to set activeStart and activeEnd for the
 * handles to move. The mode chosen by the first dragChanged holds until dragEnded.
 */
#include "ui/timeline/local_waveform_timeline_view.h"

#include "ui/timeline/local_waveform_peaks.h"

#include "core/when_finished.h"


#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorlane {
namespace {

// How near an edge a press grabs its handle, in points.
constexpr double kHandleReach = 14;
// The shortest line a handle drag reports.
constexpr double kShortestDrag = 0.05;

}  // namespace

LocalWaveformTimelineView::Window LocalWaveformTimelineView::visibleWindow(double start, double end, double duration) {
  // Written as a negation so that a NaN duration also ends here.
  if (!(duration > 0)) return {0, 0.01};
  const double length = end - start;
  const double window = std::min(length < 0.1 ? 8.0 : std::max(length + 5, 8.0), duration);
  const double middle = (start + end) / 2;
  // A line from 10 to 14 in 60 s of media gets a window of 9 s, 7.5 to 16.5. One from 58 to 60
  // would start at 55 and is moved back to 52 to 60.
  const double lower = std::min(std::max(middle - window / 2, 0.0), std::max(duration - window, 0.0));
  return {lower, std::min(duration, lower + window)};
}

QString LocalWaveformTimelineView::timeLabel(double t) {
  // NaN and infinity read as zero; 75.5 gives "01:15.50".
  const double time = std::isfinite(t) ? std::max(t, 0.0) : 0.0;
  const auto minutes = static_cast<long long>(time / 60);
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%05.2f", minutes, time - minutes * 60.0);
  return QString::fromLatin1(text);
}

LocalWaveformTimelineView::LocalWaveformTimelineView(QString path, double duration, double activeStart,
                                                     double activeEnd, QObject* parent)
    : QObject(parent),
      path_(std::move(path)),
      duration_(duration),
      window_(visibleWindow(activeStart, activeEnd, duration)),
      activeStart_(activeStart),
      activeEnd_(activeEnd),
      minimumStart_(activeStart),
      maximumEnd_(activeEnd) {}

void LocalWaveformTimelineView::setCurrentTime(double time) {
  // Stops needless repaints and binding loops.
  if (time == currentTime_) return;
  currentTime_ = time;
  Q_EMIT currentTimeChanged();
}

void LocalWaveformTimelineView::setRangeValue(double& field, double value) {
  if (field == value) return;
  field = value;
  Q_EMIT rangeChanged();
}

void LocalWaveformTimelineView::setActiveStart(double value) { setRangeValue(activeStart_, value); }
void LocalWaveformTimelineView::setActiveEnd(double value) { setRangeValue(activeEnd_, value); }
void LocalWaveformTimelineView::setMinimumStart(double value) { setRangeValue(minimumStart_, value); }
void LocalWaveformTimelineView::setMaximumEnd(double value) { setRangeValue(maximumEnd_, value); }

// The lower limit keeps xPosition from dividing by zero.
double LocalWaveformTimelineView::visibleSpan() const { return std::max(window_.upper - window_.lower, 0.01); }

double LocalWaveformTimelineView::xPosition(double time, double width) const {
  // With the window 7.5 to 16.5 and a width of 900, time 10 is at 250. The upper limit is kept at
  // 0 or above because std::clamp needs ordered limits.
  return std::clamp((time - window_.lower) / visibleSpan() * width, 0.0, std::max(width, 0.0));
}

void LocalWaveformTimelineView::dragChanged(double x, double width) {
  const double fraction = std::clamp(width <= 1 ? x : x / width, 0.0, 1.0);
  const double time = window_.lower + fraction * visibleSpan();
  if (!dragMode_) {
    // The start is tested first, so it wins when both edges are within reach.
    if (std::abs(x - xPosition(activeStart_, width)) < kHandleReach) dragMode_ = DragMode::start;
    else if (std::abs(x - xPosition(activeEnd_, width)) < kHandleReach) dragMode_ = DragMode::end;
    else dragMode_ = DragMode::seek;
    if (dragMode_ != DragMode::seek) Q_EMIT boundsChangeStarted();
  }
  switch (*dragMode_) {
    case DragMode::seek:
      Q_EMIT seekRequested(time);
      break;
    case DragMode::start:
      // The outer min wins over minimumStart: with the end at 14 and the minimum at 10, a pointer
      // at 9 gives 10 and one at 13.99 gives 13.95.
      Q_EMIT boundsChanged(std::min(activeEnd_ - kShortestDrag, std::max(time, minimumStart_)), activeEnd_);
      break;
    case DragMode::end:
      Q_EMIT boundsChanged(activeStart_, std::max(activeStart_ + kShortestDrag, std::min(time, maximumEnd_)));
      break;
  }
}

void LocalWaveformTimelineView::dragEnded() {
  const std::optional<DragMode> mode = dragMode_;
  // Cleared before the signal, so a slot already sees no drag. A seek, or a call without a drag,
  // emits nothing.
  dragMode_.reset();
  if (mode == DragMode::start || mode == DragMode::end) Q_EMIT boundsChangeEnded();
}

QFuture<void> LocalWaveformTimelineView::loadSamples() {
  // Copies for the worker, which must not touch this object from its thread.
  const QString path = path_;
  const Window window = window_;
  return whenFinishedThen(
      this, runOnPool([path, window] { return readLocalWaveformPeaks(path, window.lower, window.upper); }),
      [this](const std::vector<double>& peaks) {
        // Replaces the whole list, so an empty result brings the strip's placeholder back.
        samples_ = QList<qreal>(peaks.begin(), peaks.end());
        Q_EMIT samplesChanged();
      });
}

}  // namespace vorlane
