#pragma once

#include "ui/timeline/media_backend.h"

#include <QPointer>

namespace vorlane {

class AudioOutputDevices;

// Players over Qt Multimedia's QMediaPlayer with its FFmpeg backend (chosen
// through QT_MEDIA_BACKEND unless that is already set). A seek is a
// setPosition that finishes when a reported position comes within the
// tolerance, unfinished when another seek or a cancel interrupts it; the
// periodic observer is a timer reading the position while playing; the
// status is paused, waiting (loading, buffering or stalled while asked to
// play) or playing; the end of the media pauses there and reports the end.
// Rates other than 1 shift the pitch: Qt 6.4 keeps no pitch.
//
// Sound goes to an audio output only while the machine has an output device:
// Qt's FFmpeg backend crashes playing into an output without one. Without a
// device the picture plays silently; an output is attached when a device
// comes and taken off when the last one goes.
class QtMediaBackend final : public MediaBackend {
 public:
  // Silent players: no sound device is ever used.
  QtMediaBackend();
  // Players with sound whenever `devices` has an output.
  explicit QtMediaBackend(AudioOutputDevices& devices);

  // The program's backend, with sound through the system's devices; made on
  // first use (main thread).
  static QtMediaBackend& shared();

  std::unique_ptr<MediaPlayback> makePlayback(const QUrl& url) override;

 private:
  static void preferFFmpegMedia();

  QPointer<AudioOutputDevices> devices_;
};

}  // namespace vorlane
