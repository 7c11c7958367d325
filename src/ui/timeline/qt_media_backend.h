#pragma once

#include "ui/timeline/media_backend.h"

namespace vorlane {

// Players over Qt Multimedia's QMediaPlayer with its FFmpeg backend (chosen
// through QT_MEDIA_BACKEND unless that is already set). A seek is a
// setPosition that finishes when a reported position comes within the
// tolerance, unfinished when another seek or a cancel interrupts it; the
// periodic observer is a timer reading the position while playing; the
// status is paused, waiting (loading, buffering or stalled while asked to
// play) or playing; the end of the media pauses there and reports the end.
// Rates other than 1 shift the pitch: Qt 6.4 keeps no pitch.
class QtMediaBackend final : public MediaBackend {
 public:
  // Without audio the players play silently (no sound device needed).
  explicit QtMediaBackend(bool withAudio = true);

  // The program's backend, with sound; made on first use (main thread).
  static QtMediaBackend& shared();

  std::unique_ptr<MediaPlayback> makePlayback(const QUrl& url) override;

 private:
  bool withAudio_;
};

}  // namespace vorlane
