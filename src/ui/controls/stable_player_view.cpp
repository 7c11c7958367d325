#include "ui/controls/stable_player_view.h"

#include <QMediaPlayer>

namespace vorlane {

StablePlayerView::StablePlayerView(QQuickItem* parent) : QQuickItem(parent) {}

StablePlayerView::~StablePlayerView() { detach(); }

void StablePlayerView::setPlayer(QObject* player) {
  if (player_ == player) return;
  player_ = player;
  Q_EMIT playerChanged();
  attach();
}

void StablePlayerView::setVideoOutput(QObject* output) {
  if (output_ == output) return;
  // The old output no longer shows anything of ours.
  detach();
  output_ = output;
  Q_EMIT videoOutputChanged();
  attach();
}

void StablePlayerView::attach() {
  if (!output_) return;
  QObject* wanted = player_;
  if (wanted == attached_) return;
  detach();
  if (auto* media = qobject_cast<QMediaPlayer*>(wanted)) {
    media->setVideoOutput(output_.data());
    restartPicture(*media);
    attached_ = media;
    Q_EMIT attachedPlayerChanged();
  }
}

bool mediaIsLoaded(const QMediaPlayer& media) {
  switch (media.mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::EndOfMedia:
      return true;
    default:
      return false;
  }
}

// Qt 6.4's FFmpeg player does not carry a running or paused picture over to
// an output attached after the media loaded: a playing player stalls until
// it is paused and played again, a paused one shows nothing until the next
// seek. Re-seeking to the current position keeps the player's place (the
// player reports a requested position at once, so a seek in flight keeps
// its target).
void StablePlayerView::restartPicture(QMediaPlayer& media) {
  if (!mediaIsLoaded(media)) return;
  if (media.playbackState() == QMediaPlayer::PlayingState) {
    media.pause();
    media.play();
  } else if (media.playbackState() == QMediaPlayer::PausedState) {
    media.setPosition(media.position());
  }
}

void StablePlayerView::detach() {
  if (!attached_) return;
  auto* media = qobject_cast<QMediaPlayer*>(attached_.data());
  // Another surface may have taken the player meanwhile: leave it there.
  if (media && media->videoOutput() == output_.data()) media->setVideoOutput(nullptr);
  attached_ = nullptr;
  Q_EMIT attachedPlayerChanged();
}

}  // namespace vorlane
