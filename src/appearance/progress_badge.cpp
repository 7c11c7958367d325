/*
 * Draws a round percentage badge: a disc partly filled by two moving waves, the number, two rings,
 * a blurred shadow and three bouncing dots. progressBadgeFrame turns percent and time into plain
 * numbers, and paintProgressBadge draws from those, the skin and a separate dots opacity. The item
 * keeps the percent, the dots' fade and the shadow caches between paints, and works out a new
 * frame at each paint.
 */
#include "appearance/progress_badge.h"

#include "appearance/app_font.h"
#include "appearance/image_effects.h"
#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// badgeInks fills these by position, and they all share one type, so a changed order here would
// silently swap colours unless its three lists change too.
struct BadgeInks {
  QColor disc, c1, c2, number, numberShadow, innerRing, outerRing, shadow, dotA, dotB;
};

BadgeInks badgeInks(AppSkin skin) {
  if (skin == AppSkin::forest)
    return {at(Color::forestDeep3(), 0.92),      Color::forestMintLight(),         Color::forestGreen(),
            at(Qt::white, 0.96),                 at(Qt::black, 0.36),              at(skinDeepAccent(skin), 0.42),
            at(skinDeepAccent(skin), 0.2),       at(skinDeepAccent(skin), 0.24),   Color::forestBlush(),
            Color::forestPink()};
  if (skin == AppSkin::business)
    return {rgb(0.92, 0.93, 0.95, 0.86), rgb(0.62, 0.66, 0.73),      rgb(0.42, 0.47, 0.56),
            skinTitleInk(skin),          at(Qt::white, 0.34),         at(skinLinkInk(skin), 0.42),
            rgb(0.48, 0.51, 0.58, 0.2),  rgb(0.42, 0.45, 0.52, 0.24), rgb(0.62, 0.78, 1.0),
            rgb(0.1, 0.48, 1.0)};
  // Any skin other than forest and business gets this set, though its rings and shadow still
  // follow skinDeepAccent(skin).
  return {rgb(0.9, 0.91, 0.87, 0.82),   rgb(0.96, 0.72, 0.78),          rgb(0.76, 0.38, 0.52),
          rgb(0.04, 0.18, 0.13),        at(Qt::white, 0.34),            at(skinDeepAccent(skin), 0.42),
          at(skinDeepAccent(skin), 0.2), at(skinDeepAccent(skin), 0.24), rgb(0.42, 0.82, 0.58),
          rgb(0.28, 0.68, 0.45)};
}

// A circle of the badge's side stroked inside its edge.
void strokeInside(QPainter& painter, const QRectF& rect, const QColor& color, double width) {
  painter.setPen(QPen(color, width));
  painter.setBrush(Qt::NoBrush);
  // A pen straddles its outline, so the ellipse shrinks by half the width on each side: a stroke
  // of 5 is inset by 2.5 and its outer edge touches the rectangle.
  painter.drawEllipse(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

QFont numberFont(double size, QFont::Weight weight) {
  QFont font = appFont(size, weight).font();
  font.setWeight(weight);
  return font;
}

// Paints from back to front: disc, main wave, fainter second wave, highlight, number shadow,
// number, then two rings. The save and restore around it keep the circular clip from reaching the
// outer ring and dots, which paintProgressBadge draws afterwards.
void paintDisc(QPainter& painter, const QRectF& rect, const ProgressBadgeFrame& frame, const BadgeInks& inks,
               CachedBlur* numberShadow) {
  QPainterPath circle;
  circle.addEllipse(rect);
  painter.save();
  // The wave shapes have square lower corners and run slightly past the right edge; this clip cuts
  // them to the disc.
  painter.setClipPath(circle, Qt::IntersectClip);
  painter.fillPath(circle, inks.disc);

  QLinearGradient liquid(rect.topLeft(), rect.bottomLeft());
  liquid.setColorAt(0, at(inks.c1, 0.82));
  liquid.setColorAt(1, at(inks.c2, 0.78));
  painter.fillPath(LiquidWaveShape{frame.level, frame.phase, 3.4}.path(rect), liquid);
  painter.fillPath(LiquidWaveShape{frame.secondLevel, frame.secondPhase, 2.5}.path(rect), at(inks.c1, 0.34));

  QRadialGradient highlight(rect.left() + 0.3 * rect.width(), rect.top() + 0.2 * rect.height(), 32);
  // The radius is 32, so the highlight stays at full strength for the first unit from its centre
  // and then fades to nothing at the rim of the gradient.
  highlight.setColorAt(1.0 / 32, at(Qt::white, 0.38));
  highlight.setColorAt(1, at(Qt::white, 0));
  painter.fillPath(circle, highlight);

  // The number and its "%" as one centred run, with a soft shadow.
  const QFont digits = numberFont(19, QFont::Black);
  const QFont percentSign = numberFont(10, QFont::Bold);
  const QString number = QString::number(frame.shownPercent);
  const QFontMetricsF dm(digits);
  const QFontMetricsF pm(percentSign);
  const double width = dm.horizontalAdvance(number) + pm.horizontalAdvance(QStringLiteral("%"));
  // Centres the box from ascent to descent, not the baseline: with an ascent of 18 and a descent
  // of 6 the baseline sits 6 below the centre, and the box reaches 12 either way.
  const double baseline = rect.center().y() + (dm.ascent() - dm.descent()) / 2;
  const double left = rect.center().x() - width / 2;
  auto drawNumber = [&](QPainter& p, QPointF offset, const QColor& color) {
    p.setPen(color);
    p.setFont(digits);
    p.drawText(QPointF(left, baseline) + offset, number);
    p.setFont(percentSign);
    p.drawText(QPointF(left + dm.horizontalAdvance(number), baseline) + offset, QStringLiteral("%"));
  };
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // Moved down by 1 to match the offset with which paintShadow draws the text.
  const QRectF shadowBounds(left, baseline - dm.ascent() + 1, width, dm.height());
  auto paintShadow = [&](QPainter& p) { drawNumber(p, QPointF(0, 1), inks.numberShadow); };
  if (numberShadow != nullptr)
    numberShadow->draw(painter, number + inks.numberShadow.name(QColor::HexArgb), shadowBounds, ratio, 1.2, paintShadow);
  else
    drawBlurred(painter, shadowBounds, ratio, 1.2, paintShadow);
  drawNumber(painter, QPointF(0, 0), inks.number);

  strokeInside(painter, rect, at(Qt::white, 0.54), 1);
  strokeInside(painter, rect, inks.innerRing, 2);
  painter.restore();
}

}  // namespace

// The outline starts at the bottom left, rises to the surface, follows it in steps of 1.5 and
// closes along the bottom. Since y grows downwards, a higher level means a smaller base.
QPainterPath LiquidWaveShape::path(const QRectF& rect) const {
  const double lv = level <= 0 ? 0 : std::min(level, 1.0);
  const double base = rect.bottom() - rect.height() * lv;
  // At least 1, so a rectangle without width does not divide by zero.
  const double w = std::max(1.0, rect.width());
  QPainterPath path(QPointF(rect.left(), rect.bottom()));
  path.lineTo(rect.left(), base);
  // Running to 1 past the edge guarantees a last sample no more than 0.5 short of it, whatever the
  // width.
  for (double x = rect.left(); x <= rect.right() + 1; x += 1.5) {
    const double u = (x - rect.left()) / w;
    // One full wave and a weaker one of half the length. As phase grows the first travels left and
    // the second right, so the surface changes shape instead of merely sliding.
    path.lineTo(x, base + amplitude * std::sin(2 * M_PI * u + phase) + 0.28 * amplitude * std::sin(4 * M_PI * u - 0.62 * phase));
  }
  path.lineTo(rect.right(), rect.bottom());
  path.closeSubpath();
  return path;
}

// Under reduced motion no value depends on tau, so the badge holds one fixed pose.
ProgressBadgeFrame progressBadgeFrame(int percent, double tau, bool reduceMotion) {
  ProgressBadgeFrame f;
  f.shownPercent = std::clamp(percent, 0, 100);
  f.dotsShown = percent >= 88;
  f.phase = reduceMotion ? 0 : 2.15 * tau;
  // Maps 0 to 0.08, 50 to 0.51 and 100 to 0.94, which leaves some liquid at zero and a gap above
  // it when full.
  f.level = f.shownPercent / 100.0 * 0.86 + 0.08;
  f.secondLevel = std::max(0.0, f.level - 0.035);
  f.secondPhase = 1.8 - 0.76 * f.phase;
  // Negative offsets point upwards: the outer dots bounce between 3 and 8 above their row, the
  // middle one between 5 and 12.
  f.dotAOffset = reduceMotion ? -3 : -3 - 5 * std::abs(std::sin(3.1 * tau));
  f.dotBOffset = reduceMotion ? -5 : -5 - 7 * std::abs(std::cos(2.7 * tau));
  f.dotsBob = reduceMotion ? 0 : 4 * std::sin(1.8 * tau);
  f.dotsPulse = reduceMotion ? 0.78 : 0.48 + 0.42 * std::abs(std::sin(2.4 * tau));
  f.breathing = reduceMotion ? 1 : 1 + 0.012 * std::sin(2.2 * tau);
  return f;
}

void paintProgressBadge(QPainter& painter, const ProgressBadgeFrame& frame, double dotsOpacity, AppSkin skin,
                        ProgressBadgeCaches* caches) {
  const BadgeInks inks = badgeInks(skin);
  const QRectF rect(0, 0, progressBadgeSide, progressBadgeSide);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Moving the centre to the origin before scaling makes the badge breathe about its middle rather
  // than its top left corner.
  painter.translate(rect.center());
  painter.scale(frame.breathing, frame.breathing);
  painter.translate(-rect.center());

  auto paintBadge = [&](QPainter& p) {
    paintDisc(p, rect, frame, inks, caches != nullptr ? &caches->number : nullptr);
    strokeInside(p, rect, inks.outerRing, 5);
    if (!frame.dotsShown || dotsOpacity <= 0) return;
    // Dot A, dot B, dot A: 5, 7 and 5 points wide, 8 apart, row centred at the top.
    p.save();
    // Multiplied into the painter's own opacity, so a fade applied from outside still counts.
    p.setOpacity(p.opacity() * frame.dotsPulse * dotsOpacity);
    p.setPen(Qt::NoPen);
    // The row is 33 wide and starts 16.5 left of the centre; the dots' centres lie at 2.5, 16.5
    // and 30.5 along it, which puts dot B on the badge's axis before the bob.
    const double rowLeft = rect.center().x() - (5 + 8 + 7 + 8 + 5) / 2.0 + frame.dotsBob;
    const double rowMiddle = rect.top() + 3.5;
    const struct {
      double x, d, offset;
      QColor color;
    } dots[] = {{rowLeft + 2.5, 5, frame.dotAOffset, inks.dotA},
                {rowLeft + 5 + 8 + 3.5, 7, frame.dotBOffset, inks.dotB},
                {rowLeft + 5 + 8 + 7 + 8 + 2.5, 5, frame.dotAOffset, inks.dotA}};
    for (const auto& dot : dots) {
      p.setBrush(dot.color);
      p.drawEllipse(QPointF(dot.x, rowMiddle + dot.offset), dot.d / 2, dot.d / 2);
    }
    p.restore();
  };

  // The shadow is of the whole badge: its disc (the badge is opaque enough
  // that the disc's outline stands for it).
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const ButtonShadow shadow{inks.shadow, 10, QPointF(0, 6)};
  if (caches != nullptr) {
    // The layer reaches three radii beyond the disc.
    constexpr double margin = 30;
    QPainterPath disc;
    disc.addEllipse(rect.translated(margin, margin));
    painter.save();
    // The layer starts at its own corner with the disc moved in by the margin; this opposite shift
    // puts the disc back on rect.
    painter.translate(-margin, -margin);
    caches->badge.draw(painter, rect.size() + QSizeF(2 * margin, 2 * margin), disc, shadow, ratio);
    painter.restore();
  } else {
    // Here the offset has to be applied to both the bounds and the ellipse, whereas the cached
    // layer receives it inside `shadow`.
    drawBlurred(painter, rect.translated(shadow.offset), ratio, shadow.radius, [&](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(shadow.color);
      p.drawEllipse(rect.translated(shadow.offset));
    });
  }
  // Painted after the shadow so that it covers it.
  paintBadge(painter);
  painter.restore();
}

ProgressBadgeItem::ProgressBadgeItem(QQuickItem* parent) : QQuickPaintedItem(parent), ticker_(new FrameTicker(*this, 30)) {
  // With no accepted buttons, mouse presses pass on to the items beneath.
  setAcceptedMouseButtons(Qt::NoButton);
  setAntialiasing(true);
  dotsFade_.setDuration(progressChangeMilliseconds);
  dotsFade_.setEasingCurve(progressEaseInOut());
  connect(&dotsFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    dotsOpacity_ = value.toDouble();
    update();
    Q_EMIT dotsOpacityChanged();
  });
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] { update(); });
}

// Stores the value unclamped, since progressBadgeFrame limits what is shown. dotsShown() is read
// before and after the assignment, so the fade starts only when the answer changes.
void ProgressBadgeItem::setPercent(int percent) {
  if (percent_ == percent) return;
  const bool dotsBefore = dotsShown();
  percent_ = percent;
  update();
  Q_EMIT percentChanged();
  if (dotsShown() == dotsBefore) return;
  dotsFade_.stop();
  // Starting from the present opacity keeps the value continuous if the direction turns midway,
  // for instance at 0.4.
  dotsFade_.setStartValue(dotsOpacity_);
  dotsFade_.setEndValue(dotsShown() ? 1.0 : 0.0);
  dotsFade_.start();
}

void ProgressBadgeItem::setReduceMotion(bool on) {
  if (reduceMotion_ == on) return;
  reduceMotion_ = on;
  update();
  Q_EMIT reduceMotionChanged();
}

void ProgressBadgeItem::paint(QPainter* painter) {
  // The badge keeps its fixed side and is centred in the item, not stretched to it.
  painter->translate((width() - progressBadgeSide) / 2, (height() - progressBadgeSide) / 2);
  paintProgressBadge(*painter, progressBadgeFrame(percent_, FrameTicker::tau(), reduceMotion_), dotsOpacity_, AppSkin::current(),
                     &caches_);
}

namespace {
QEasingCurve cubicBezier(QPointF c1, QPointF c2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // A Qt easing spline starts at (0, 0) and has to end at (1, 1), so only the two control points
  // vary.
  curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
  return curve;
}
}  // namespace

QEasingCurve progressEaseInOut() { return cubicBezier(QPointF(0.42, 0), QPointF(0.58, 1)); }

// Truncates towards zero, so 0.999 gives 99, not 100. Infinities and NaN give 0. The result may
// lie outside 0 to 100.
int vorlaneProgressPercent(double progress) {
  if (!std::isfinite(progress)) return 0;
  const double scaled = std::trunc(progress * 100);
  // Clamped while still a double, because converting an out-of-range double to int is undefined;
  // 1e12 gives the largest int.
  return int(std::clamp(scaled, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

}  // namespace vorlane
