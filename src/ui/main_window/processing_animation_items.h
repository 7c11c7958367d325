#pragma once

// The processing screen's decorations as Qt Quick items, drawn from the
// animation clock: the bobbing label (30 frames a second) and the recoiling
// illustration with its muzzle effect (30, the muzzle stepping at 24).
// Decorative: no input.

#include "appearance/animation_clock.h"

#include <QQuickPaintedItem>
#include "appearance/image_effects.h"

#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

class FloatingLoadingLabelItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(FloatingLoadingLabel)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

 public:
  explicit FloatingLoadingLabelItem(QQuickItem* parent = nullptr);
  bool reduceMotion() const { return reduceMotion_; }
  void setReduceMotion(bool on);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void reduceMotionChanged();

 private:
  FrameTicker* ticker_;
  bool reduceMotion_ = false;
};

class GunActionLoopItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(GunActionLoop)
  Q_PROPERTY(bool ending READ ending WRITE setEnding NOTIFY endingChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  // The eased values the ending moves: 1.12 → 1.075 over 0.55 s, the
  // muzzle 1 → 0 over 0.35 s.
  Q_PROPERTY(double poseScale READ poseScale NOTIFY endingChanged)
  Q_PROPERTY(double muzzleOpacity READ muzzleOpacity NOTIFY endingChanged)
  Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)

 public:
  explicit GunActionLoopItem(QQuickItem* parent = nullptr);
  bool ending() const { return ending_; }
  bool reduceMotion() const { return reduceMotion_; }
  double poseScale() const { return poseScale_; }
  double muzzleOpacity() const { return muzzleOpacity_; }
  bool hasPicture() const { return picture_.has_value(); }
  void setEnding(bool ending);
  void setReduceMotion(bool on);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void endingChanged();
  void reduceMotionChanged();
  void pictureChanged();

 private:
  FrameTicker* ticker_;
  bool ending_ = false;
  bool reduceMotion_ = false;
  double poseScale_;
  double muzzleOpacity_ = 1;
  std::optional<QImage> picture_;
  QVariantAnimation scale_;
  QVariantAnimation muzzle_;
};

// An image sequence: shows frames[frameIndex] for frameDurations[frameIndex]
// seconds, then the next, round and round. Nothing in the application makes
// one; its timer stops with it.
class AnimatedImageContainer : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList frames READ frameList WRITE setFrameList NOTIFY framesChanged)
  Q_PROPERTY(QVariantList frameDurations READ durationList WRITE setDurationList NOTIFY framesChanged)
  Q_PROPERTY(int frameIndex READ frameIndex NOTIFY frameIndexChanged)

 public:
  explicit AnimatedImageContainer(QQuickItem* parent = nullptr);
  ~AnimatedImageContainer() override;
  QVariantList frameList() const;
  QVariantList durationList() const;
  void setFrameList(const QVariantList& frames);
  void setDurationList(const QVariantList& durations);
  void setFrames(QList<QImage> frames, QList<double> durations);
  int frameIndex() const { return frameIndex_; }
  bool timerActive() const { return timer_ != nullptr && timer_->isActive(); }
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void framesChanged();
  void frameIndexChanged();

 private:
  void restart();
  void advance();

  QList<QImage> frames_;
  QList<double> frameDurations_;
  int frameIndex_ = 0;
  QTimer* timer_ = nullptr;
};

}  // namespace vorlane
