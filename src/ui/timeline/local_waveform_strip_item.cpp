/*
 * Draws a waveform strip from the state of a view and hands left-button presses and moves to that
 * view, which decides what they mean. The item itself keeps just a guarded pointer to the view and
 * whether a press is in progress; the view's change signals bring the repaint. Handles are drawn
 * through the same xPosition that the view uses to test a press, so they sit where a press finds
 * them. Release, a lost grab and a change of view all end the gesture through finishGesture.
 */
#include "ui/timeline/local_waveform_strip_item.h"

#include "appearance/continuous_corners.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vorlane {

namespace {

// The amplitude of the bars drawn while no peaks are known.
constexpr double kPlaceholderAmplitude = 0.18;

}  // namespace

LocalWaveformStripItem::LocalWaveformStripItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptedMouseButtons(Qt::LeftButton);
  setImplicitHeight(66);
  // Colours are looked up while painting, so a new skin shows only after a repaint, and the legend
  // names colours and has to be read again.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] {
    update();
    Q_EMIT legendChanged();
  });
}

// The names are fixed text, so a changed skin colour needs its name changed here too. Forest gives
// "粉色区域为当前字幕，浅粉线为播放位置".
QString LocalWaveformStripItem::legend(AppSkin skin) {
  // The range is skinAccent(), the playhead skinWarmInk() (see paintStrip).
  QString range;
  QString playhead;
  switch (skin.value()) {
    case AppSkin::forest:
      range = QStringLiteral("粉色");     // Color::forestPink
      playhead = QStringLiteral("浅粉");  // Color::forestBlush
      break;
    case AppSkin::business:
      range = QStringLiteral("蓝色");     // (0.06, 0.42, 0.96)
      playhead = QStringLiteral("深灰");  // (0.3, 0.33, 0.42)
      break;
    default:
      range = QStringLiteral("绿色");     // (0.18, 0.55, 0.43)
      playhead = QStringLiteral("橙");    // (0.7, 0.39, 0.12)
      break;
  }
  return range + QStringLiteral("区域为当前字幕，") + playhead + QStringLiteral("线为播放位置");
}

QString LocalWaveformStripItem::legend() const { return legend(AppSkin::current()); }

void LocalWaveformStripItem::setView(LocalWaveformTimelineView* view) {
  if (view_ == view) return;
  if (view_) disconnect(view_, nullptr, this, nullptr);
  // Must run while view_ is still the old view, so that this one gets its dragEnded. Later moves
  // of the same press then reach no view until a new press.
  finishGesture();
  view_ = view;
  if (view_) {
    for (auto signal : {&LocalWaveformTimelineView::rangeChanged, &LocalWaveformTimelineView::samplesChanged,
                        &LocalWaveformTimelineView::currentTimeChanged})
      connect(view_, signal, this, [this] { update(); });
  }
  Q_EMIT viewChanged();
  update();
}

void LocalWaveformStripItem::paint(QPainter* painter) {
  if (view_) paintStrip(*painter, *view_, size());
}

void LocalWaveformStripItem::paintStrip(QPainter& painter, const LocalWaveformTimelineView& view, QSizeF size) {
  const double w = size.width();
  const double h = size.height();
  // An item not laid out yet has no size, and nothing is drawn.
  if (w <= 0 || h <= 0) return;
  const bool forest = AppSkin::current() == AppSkin::forest;
  const QColor handle = forest ? Color::forestPink() : QColor::fromRgbF(0.06f, 0.42f, 0.96f);
  const QColor ink = at(skinBodyInk(), forest ? 0.86 : 0.84);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath plate = continuousRoundedRect(QRectF(0, 0, w, h), kPlateRadius);
  painter.fillPath(plate, at(QColor(Qt::white), (forest ? 0.07 : 0.38) * 0.56));
  // Cuts bars, shades and handles at the plate's rounded corners.
  painter.setClipPath(plate);
  painter.setPen(Qt::NoPen);

  // Bars: one per peak, or a single placeholder across the width.
  const QList<qreal>& samples = view.samples();
  // At least one, so that the step below never divides by zero.
  const qsizetype count = std::max<qsizetype>(samples.size(), 1);
  const double step = w / static_cast<double>(count);
  // Leaves a gap of 1 between bars: 160 peaks in a width of 640 give a step of 4 and bars 3 wide.
  // Narrow strips keep bars 1 wide and lose the gap.
  const double barWidth = std::max(step - 1, 1.0);
  const QColor barColor = at(handle, 0.34);
  for (qsizetype i = 0; i < count; ++i) {
    const double amplitude = i < samples.size() ? samples[i] : kPlaceholderAmplitude;
    // A full peak in a strip 66 high is about 47.5 high, the placeholder about 8.6; silence still
    // shows as a bar of 3.
    const double barHeight = std::max(amplitude * h * 0.72, 3.0);
    painter.fillPath(continuousRoundedRect(QRectF(i * step, (h - barHeight) / 2, barWidth, barHeight), 1), barColor);
  }

  // The times the line may not reach.
  const double x0 = view.xPosition(view.minimumStart(), w);
  // xPosition clamps to the strip, so a limit outside the window lands on the strip's edge and the
  // tests below skip its shade.
  const double x1 = view.xPosition(view.maximumEnd(), w);
  const QColor shade = at(ink, 0.1);
  if (x0 > 0) painter.fillRect(QRectF(0, 0, x0, h), shade);
  if (x1 < w) painter.fillRect(QRectF(x1, 0, w - x1, h), shade);

  // The line's range.
  const double xs = view.xPosition(view.activeStart(), w);
  const double xe = view.xPosition(view.activeEnd(), w);
  // At least 1 wide, so that an empty range stays visible.
  const QPainterPath range = continuousRoundedRect(QRectF(xs, 1, std::max(xe - xs, 1.0), h - 2), 5);
  painter.fillPath(range, at(skinAccent(), 0.13));
  painter.strokePath(range, QPen(at(skinAccent(), 0.72), 1.25));

  // Handles: a bar along each edge and a grip at its middle.
  for (double x : {xs, xe}) {
    painter.fillRect(QRectF(x - 1, 4, 2, std::max(h - 8, 0.0)), handle);
    painter.fillPath(continuousRoundedRect(QRectF(x - 5, h / 2 - 11, 10, 22), 5), handle);
  }

  // The playhead, only inside the window.
  if (view.playheadVisible()) {
    // Clamping would park a time outside the window at an edge, hence the check before this.
    const double x = view.xPosition(view.currentTime(), w);
    painter.fillRect(QRectF(x - 0.75, 0, 1.5, h), skinWarmInk());
  }

  // The plate's inner border, over everything.
  painter.setClipping(false);
  // Half a unit inwards, with the radius reduced to match, keeps the whole stroke of 1 inside the
  // plate.
  const QPainterPath border = continuousRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), kPlateRadius - 0.5);
  painter.strokePath(border, QPen(at(skinHairline(), 0.72), 1));
  painter.restore();
}

void LocalWaveformStripItem::mousePressEvent(QMouseEvent* event) {
  if (!view_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = true;
  // The press counts as the first change of the drag, so a click without a move already seeks or
  // reports bounds.
  view_->dragChanged(event->position().x(), width());
  event->accept();
}

void LocalWaveformStripItem::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ && view_) view_->dragChanged(event->position().x(), width());
}

void LocalWaveformStripItem::mouseReleaseEvent(QMouseEvent*) { finishGesture(); }

void LocalWaveformStripItem::mouseUngrabEvent() { finishGesture(); }

// Release and ungrab can both arrive for one press; the flag is cleared before the view is told,
// so dragEnded goes out once.
void LocalWaveformStripItem::finishGesture() {
  if (!pressed_) return;
  pressed_ = false;
  if (view_) view_->dragEnded();
}

}  // namespace vorlane
