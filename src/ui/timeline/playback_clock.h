#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class SubtitleReviewAudioPlayer;

// The shared playhead of one workbench. Views that follow the time bind to
// `time`; only the review player writes it, and only when it moves by more
// than 0.0005 s, so followers re-render about ten times a second while
// playing and never while the position holds.
class PlaybackClock : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the review player owns its clock")
  Q_PROPERTY(double time READ time NOTIFY timeChanged)

 public:
  explicit PlaybackClock(QObject* parent = nullptr) : QObject(parent) {}

  double time() const { return time_; }

 Q_SIGNALS:
  void timeChanged();

 private:
  friend class SubtitleReviewAudioPlayer;
  void setTime(double time) {
    time_ = time;
    Q_EMIT timeChanged();
  }

  double time_ = 0;
};

}  // namespace vorlane
