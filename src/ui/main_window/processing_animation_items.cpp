/*
 * Paints three Qt Quick items: a label and an illustration posed from the animation clock, and an
 * image sequence stepped by its own timer. The first two keep no frame count; each paint asks
 * FrameTicker::tau() for the time and works out the pose, so a skipped frame shifts nothing. The
 * illustration's ending is the exception: two QVariantAnimations write poseScale_ and
 * muzzleOpacity_, which paint() then reads.
 */
#include "ui/main_window/processing_animation_items.h"

#include "appearance/app_font.h"
#include "appearance/ease_out_value.h"
#include "appearance/progress_badge.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "appearance/symbols.h"
#include "ui/main_window/processing_animations.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>

namespace vorlane {

FloatingLoadingLabelItem::FloatingLoadingLabelItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), ticker_(new FrameTicker(*this, 30)) {
  setAcceptedMouseButtons(Qt::NoButton);
  setImplicitSize(120, 40);
  setAntialiasing(true);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void FloatingLoadingLabelItem::setReduceMotion(bool on) {
  if (reduceMotion_ == on) return;
  reduceMotion_ = on;
  update();
  Q_EMIT reduceMotionChanged();
}

void FloatingLoadingLabelItem::paint(QPainter* painter) {
  const AppSkin skin = AppSkin::current();
  const FloatingLabelLook look = floatingLabelLook(FrameTicker::tau(), reduceMotion_);
  QFont text = appFont(18, QFont::Bold).font();
  text.setWeight(QFont::Bold);
  text.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  const QString label = QStringLiteral("处理中");
  const QFontMetricsF metrics(text);
  constexpr double symbolSize = 17;
  const double rowHeight = std::max(symbolSize, metrics.height());
  const double top = (height() - rowHeight) / 2 + look.bob;
  const QPainterPath symbol = symbolPath(QStringLiteral("waveform"), symbolSize);
  // Centres the text's ascent plus descent in the row and gives the baseline that drawText wants.
  // With a row of 24, an ascent of 19 and a descent of 5, it lies (24 + 19 - 5) / 2 = 19 below the
  // top.
  const double baseline = top + (rowHeight + metrics.ascent() - metrics.descent()) / 2;
  const double textLeft = symbolSize + 8;

  // Draws the whole row in one of two colourings, so the shadow has the label's own shape. The
  // symbol scales about its centre, which keeps it in place beside the text as it pulses.
  auto paintRow = [&](QPainter& p, bool shadow) {
    p.save();
    p.translate(0, top + (rowHeight - symbolSize) / 2);
    p.translate(symbolSize / 2, symbolSize / 2);
    p.scale(look.symbolScale, look.symbolScale);
    p.translate(-symbolSize / 2, -symbolSize / 2);
    p.fillPath(symbol, shadow ? skinDeepAccent(skin) : at(skinAccent(skin), look.symbolOpacity));
    p.restore();
    p.setFont(text);
    p.setPen(shadow ? skinDeepAccent(skin) : skinTitleInk(skin));
    p.drawText(QPointF(textLeft, baseline), label);
  };
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  const QRectF rowRect(0, top, textLeft + metrics.horizontalAdvance(label), rowHeight);
  painter->save();
  painter->setOpacity(look.shadowOpacity);
  drawBlurred(*painter, rowRect.translated(0, 3), ratio, look.shadowRadius, [&](QPainter& p) {
    p.translate(0, 3);
    paintRow(p, true);
  });
  painter->restore();
  paintRow(*painter, false);
}

GunActionLoopItem::GunActionLoopItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), ticker_(new FrameTicker(*this, 30)), poseScale_(gunRestScale),
      picture_(backgroundRemovedAssetImage(gunActionPictureName)) {
  // Wide enough for the muzzle beyond the 340-point frame.
  setImplicitSize(460, 310);
  setAntialiasing(true);
  scale_.setDuration(550);
  scale_.setEasingCurve(progressEaseInOut());
  muzzle_.setDuration(progressChangeMilliseconds);
  muzzle_.setEasingCurve(easeOutCurve());
  // poseScale and muzzleOpacity share endingChanged as their notifier, so it is emitted on the
  // steps of both animations, not only when ending flips.
  connect(&scale_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    poseScale_ = v.toDouble();
    update();
    Q_EMIT endingChanged();
  });
  connect(&muzzle_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    muzzleOpacity_ = v.toDouble();
    update();
    Q_EMIT endingChanged();
  });
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

void GunActionLoopItem::setEnding(bool ending) {
  if (ending_ == ending) return;
  ending_ = ending;
  // Both runs start from the value on show, not from the opposite end, so a flip half way eases on
  // without a jump: left at 1.10, the scale goes from 1.10 back to 1.12. The duration is the same
  // however short the way.
  scale_.stop();
  scale_.setStartValue(poseScale_);
  scale_.setEndValue(ending ? gunEndingScale : gunRestScale);
  scale_.start();
  muzzle_.stop();
  muzzle_.setStartValue(muzzleOpacity_);
  muzzle_.setEndValue(ending ? 0.0 : 1.0);
  muzzle_.start();
  Q_EMIT endingChanged();
}

void GunActionLoopItem::setReduceMotion(bool on) {
  if (reduceMotion_ == on) return;
  reduceMotion_ = on;
  update();
  Q_EMIT reduceMotionChanged();
}

void GunActionLoopItem::paint(QPainter* painter) {
  // A picture that could not be read is asked for again: failures are not
  // kept, so it shows once it can be read.
  if (!picture_) {
    picture_ = backgroundRemovedAssetImage(gunActionPictureName);
    if (picture_) Q_EMIT pictureChanged();
  }
  paintGunAction(*painter, picture_, FrameTicker::tau(), poseScale_, muzzleOpacity_, reduceMotion_, AppSkin::current());
}

AnimatedImageContainer::AnimatedImageContainer(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

AnimatedImageContainer::~AnimatedImageContainer() {
  if (timer_ != nullptr) timer_->stop();
}

QVariantList AnimatedImageContainer::frameList() const {
  QVariantList list;
  for (const QImage& frame : frames_) list.append(frame);
  return list;
}

QVariantList AnimatedImageContainer::durationList() const {
  QVariantList list;
  for (double d : frameDurations_) list.append(d);
  return list;
}

// An entry that can't be converted to an image becomes a null one: it keeps its place in the
// sequence and paints as a blank for its duration.
void AnimatedImageContainer::setFrameList(const QVariantList& list) {
  QList<QImage> frames;
  for (const QVariant& v : list) frames.append(v.value<QImage>());
  setFrames(std::move(frames), frameDurations_);
}

void AnimatedImageContainer::setDurationList(const QVariantList& list) {
  QList<double> durations;
  for (const QVariant& v : list) durations.append(v.toDouble());
  setFrames(frames_, std::move(durations));
}

// Both property setters land here, so setting frames and then durations rewinds to the first frame
// twice. Until the durations arrive, the first frame stands still.
void AnimatedImageContainer::setFrames(QList<QImage> frames, QList<double> durations) {
  frames_ = std::move(frames);
  frameDurations_ = std::move(durations);
  frameIndex_ = 0;
  Q_EMIT framesChanged();
  Q_EMIT frameIndexChanged();
  restart();
  update();
}

void AnimatedImageContainer::restart() {
  if (timer_ == nullptr) {
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &AnimatedImageContainer::advance);
  }
  timer_->stop();
  // A single frame needs no timer, and a frame without a duration is held for good: with three
  // frames and two durations, frames 0 and 1 take their turns and frame 2 stays.
  if (frames_.size() < 2 || frameIndex_ >= frameDurations_.size()) return;
  // Cut to whole milliseconds, but at least 1: 0.25 s gives 250, 0.0004 s gives 1.
  timer_->start(std::max(1, int(frameDurations_[frameIndex_] * 1000)));
}

void AnimatedImageContainer::advance() {
  // The divisor is at least 2, since restart() arms the timer only then and setFrames() stops it
  // when the new list is shorter than that.
  frameIndex_ = (frameIndex_ + 1) % int(frames_.size());
  Q_EMIT frameIndexChanged();
  update();
  restart();
}

void AnimatedImageContainer::paint(QPainter* painter) {
  if (frameIndex_ >= frames_.size() || frames_[frameIndex_].isNull()) return;
  const QImage& frame = frames_[frameIndex_];
  // Scales up or down to fit, then centres: a 400 × 200 frame in a 100 × 100 item is drawn 100 ×
  // 50 at (0, 25).
  const QSizeF fitted = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatio);
  painter->drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), frame);
}

}  // namespace vorlane
