#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace vorlane {

class Scheduler;

// Publishes which horizontal span of a Flickable's content is visible, one
// turn after it changes, and only when either end moved by more than a
// quarter of the visible width (the first report always publishes), so
// scrolling does not rewrite the workbench state on every step.
class TimelineVisibleRangeObserver : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
  Q_PROPERTY(bool hasRange READ hasRange NOTIFY rangeChanged)
  Q_PROPERTY(double lower READ lower NOTIFY rangeChanged)
  Q_PROPERTY(double upper READ upper NOTIFY rangeChanged)

 public:
  using Range = std::pair<double, double>;

  explicit TimelineVisibleRangeObserver(QQuickItem* parent = nullptr);

  // The visible span of content scrolled to contentX in a viewport of this
  // width: none when the viewport is 1 point wide or less.
  static std::optional<Range> visibleRange(double contentX, double width);
  // Whether a new report replaces the published range.
  static bool republishes(const std::optional<Range>& held, const Range& next);

  // Tests step the deferred publishing.
  void setScheduler(Scheduler* scheduler) { scheduler_ = scheduler; }
  QQuickItem* flickable() const { return flickable_; }
  void setFlickable(QQuickItem* flickable);
  const std::optional<Range>& range() const { return range_; }
  bool hasRange() const { return range_.has_value(); }
  double lower() const { return range_ ? range_->first : 0; }
  double upper() const { return range_ ? range_->second : 0; }

 public Q_SLOTS:
  // Reads the Flickable now.
  void report();

 Q_SIGNALS:
  void flickableChanged();
  void rangeChanged();

 private:
  Scheduler& scheduler() const;

  QPointer<QQuickItem> flickable_;
  std::optional<Range> range_;
  Scheduler* scheduler_ = nullptr;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace vorlane
