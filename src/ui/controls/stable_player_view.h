#pragma once

#include <QPointer>

class QMediaPlayer;
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// Whether the player's media has loaded (and may show a picture or move).
bool mediaIsLoaded(const QMediaPlayer& media);

// The one item that shows a player's video: it hands `player` (a
// QMediaPlayer, owned elsewhere) to `videoOutput` (the VideoOutput item
// declared inside it) only when a different player arrives, so re-evaluating
// the view tree never re-attaches the same player and interrupts the
// picture. A player that is replaced, and the last one when the item goes,
// is detached from the output. The picture itself (aspect fit on black) is
// StableVideoSurface.qml's.
class StablePlayerView : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* player READ player WRITE setPlayer NOTIFY playerChanged)
  Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
  // The player whose video the output shows now.
  Q_PROPERTY(QObject* attachedPlayer READ attachedPlayer NOTIFY attachedPlayerChanged)

 public:
  explicit StablePlayerView(QQuickItem* parent = nullptr);
  // Runs while the declared VideoOutput (a child) still exists.
  ~StablePlayerView() override;

  QObject* player() const { return player_; }
  void setPlayer(QObject* player);
  QObject* videoOutput() const { return output_; }
  void setVideoOutput(QObject* output);
  QObject* attachedPlayer() const { return attached_; }

 Q_SIGNALS:
  void playerChanged();
  void videoOutputChanged();
  void attachedPlayerChanged();

 private:
  void attach();
  void detach();
  static void restartPicture(QMediaPlayer& media);

  QPointer<QObject> player_;
  QPointer<QObject> output_;
  QPointer<QObject> attached_;
};

}  // namespace vorlane
