/*
 * Follows a Flickable's scroll offset and width and holds the visible span for QML to read.
 * setFlickable connects both signals to report, which measures the span, drops small changes and
 * leaves the write to range_ to a scheduled turn.
 */
#include "ui/workbench/timeline_visible_range_observer.h"

#include "core/scheduler.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {
constexpr double kRepublishShare = 0.25;
}

TimelineVisibleRangeObserver::TimelineVisibleRangeObserver(QQuickItem* parent) : QQuickItem(parent) {}

std::optional<TimelineVisibleRangeObserver::Range> TimelineVisibleRangeObserver::visibleRange(double contentX,
                                                                                               double width) {
  // Written as a negation so that a NaN width is refused too.
  if (!(width > 1)) return std::nullopt;
  // Overscroll is cut off at the left: contentX -40 with width 800 gives 0 to 760.
  return Range(std::max(0.0, contentX), std::max(1.0, contentX + width));
}

bool TimelineVisibleRangeObserver::republishes(const std::optional<Range>& held, const Range& next) {
  if (!held) return true;
  // For a span of 800 the threshold is 200: from 0–800, a scroll to 200 publishes nothing, one to
  // 201 does.
  const double threshold = kRepublishShare * (next.second - next.first);
  return std::abs(next.first - held->first) > threshold || std::abs(next.second - held->second) > threshold;
}

Scheduler& TimelineVisibleRangeObserver::scheduler() const { return scheduler_ ? *scheduler_ : Scheduler::main(); }

void TimelineVisibleRangeObserver::setFlickable(QQuickItem* flickable) {
  if (flickable_ == flickable) return;
  for (const auto& connection : std::as_const(connections_)) disconnect(connection);
  connections_.clear();
  flickable_ = flickable;
  if (flickable_) {
    // Connected by name because QQuickItem itself declares no contentX signal; report must
    // therefore stay a slot.
    connections_ << connect(flickable_, SIGNAL(contentXChanged()), this, SLOT(report()))
                 << connect(flickable_, &QQuickItem::widthChanged, this, &TimelineVisibleRangeObserver::report);
  }
  Q_EMIT flickableChanged();
  QPointer<TimelineVisibleRangeObserver> self(this);
  scheduler().nextTurn(
      [self] {
        if (self) self->report();
      },
      this);
}

void TimelineVisibleRangeObserver::report() {
  if (!flickable_) return;
  const std::optional<Range> next =
      visibleRange(flickable_->property("contentX").toDouble(), flickable_->width());
  if (!next || !republishes(range_, *next)) return;
  QPointer<TimelineVisibleRangeObserver> self(this);
  const Range published = *next;
  scheduler().nextTurn(
      [self, published] {
        // Several reports may queue before range_ changes; a repeat of the same span is dropped
        // here.
        if (!self || self->range_ == published) return;
        self->range_ = published;
        Q_EMIT self->rangeChanged();
      },
      this);
}

}  // namespace vorlane
