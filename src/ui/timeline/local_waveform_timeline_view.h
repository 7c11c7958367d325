#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

// The fine-tune view of the current line: a fixed window of a few seconds
// around the line with the media's peaks, the line's range with a handle on
// each edge, and the playhead. Pressing near an edge drags that edge
// (reported through the bounds signals, within the allowed range); pressing
// anywhere else moves the playhead. One view serves one line: a different
// current line gets a new view, with its own window and peaks.
class LocalWaveformTimelineView : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double duration READ duration CONSTANT)
  Q_PROPERTY(double visibleLower READ visibleLower CONSTANT)
  Q_PROPERTY(double visibleUpper READ visibleUpper CONSTANT)
  Q_PROPERTY(double currentTime READ currentTime WRITE setCurrentTime NOTIFY currentTimeChanged)
  Q_PROPERTY(double activeStart READ activeStart WRITE setActiveStart NOTIFY rangeChanged)
  Q_PROPERTY(double activeEnd READ activeEnd WRITE setActiveEnd NOTIFY rangeChanged)
  Q_PROPERTY(double minimumStart READ minimumStart WRITE setMinimumStart NOTIFY rangeChanged)
  Q_PROPERTY(double maximumEnd READ maximumEnd WRITE setMaximumEnd NOTIFY rangeChanged)
  Q_PROPERTY(QList<qreal> samples READ samples NOTIFY samplesChanged)
  Q_PROPERTY(bool playheadVisible READ playheadVisible NOTIFY currentTimeChanged)
  Q_PROPERTY(QString startLabel READ startLabel NOTIFY rangeChanged)
  Q_PROPERTY(QString endLabel READ endLabel NOTIFY rangeChanged)
  Q_PROPERTY(QString lowerLabel READ lowerLabel CONSTANT)
  Q_PROPERTY(QString upperLabel READ upperLabel CONSTANT)

 public:
  enum class DragMode { start, end, seek };
  Q_ENUM(DragMode)

  struct Window {
    double lower = 0;
    double upper = 0;
    bool operator==(const Window&) const = default;
  };
  // The window for a line of the media: the line's length + 5 s, at least
  // 8 s (8 s for lines under 0.1 s), at most the media, centred on the line
  // and kept inside the media. Unknown duration (≤ 0): 0 to 0.01.
  static Window visibleWindow(double start, double end, double duration);
  // "MM:SS.ss" of max(t, 0); minutes at least two digits.
  Q_INVOKABLE static QString timeLabel(double t);

  // The view of a line of `path` (empty: no media) in media of `duration`.
  // Bounds default to the line's own edges (the handles then move inwards only).
  LocalWaveformTimelineView(QString path, double duration, double activeStart, double activeEnd,
                            QObject* parent = nullptr);
  LocalWaveformTimelineView(QObject* parent = nullptr) : LocalWaveformTimelineView(QString(), 0, 0, 0, parent) {}

  double duration() const { return duration_; }
  double visibleLower() const { return window_.lower; }
  double visibleUpper() const { return window_.upper; }
  double currentTime() const { return currentTime_; }
  void setCurrentTime(double time);
  double activeStart() const { return activeStart_; }
  double activeEnd() const { return activeEnd_; }
  double minimumStart() const { return minimumStart_; }
  double maximumEnd() const { return maximumEnd_; }
  void setActiveStart(double value);
  void setActiveEnd(double value);
  void setMinimumStart(double value);
  void setMaximumEnd(double value);
  const QList<qreal>& samples() const { return samples_; }
  std::optional<DragMode> dragMode() const { return dragMode_; }
  bool playheadVisible() const { return window_.lower <= currentTime_ && currentTime_ <= window_.upper; }
  QString startLabel() const { return timeLabel(activeStart_); }
  QString endLabel() const { return timeLabel(activeEnd_); }
  QString lowerLabel() const { return timeLabel(window_.lower); }
  QString upperLabel() const { return timeLabel(window_.upper); }

  // The window's length (at least 0.01 s).
  double visibleSpan() const;
  // The x of a time in a strip `width` wide, clamped to the strip.
  Q_INVOKABLE double xPosition(double time, double width) const;

  // A gesture on the strip: each change of the pointer at x in a strip
  // `width` wide (the first one picks the mode), then its end.
  Q_INVOKABLE void dragChanged(double x, double width);
  Q_INVOKABLE void dragEnded();

  // Reads the window's peaks on a worker; they replace `samples` when they
  // arrive, unless the view has gone. The future finishes once they landed
  // or were dropped.
  QFuture<void> loadSamples();

 Q_SIGNALS:
  void currentTimeChanged();
  void rangeChanged();
  void samplesChanged();
  void seekRequested(double time);
  void boundsChangeStarted();
  void boundsChanged(double start, double end);
  void boundsChangeEnded();

 private:
  void setRangeValue(double& field, double value);

  QString path_;
  double duration_ = 0;
  Window window_;
  double currentTime_ = 0;
  double activeStart_ = 0;
  double activeEnd_ = 0;
  double minimumStart_ = 0;
  double maximumEnd_ = 0;
  QList<qreal> samples_;
  std::optional<DragMode> dragMode_;
};

}  // namespace vorlane
