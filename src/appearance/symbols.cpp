/*
 * Draws single-colour vector icons looked up by name. Small functions build outlines in a unit
 * square with y growing downwards, mostly by stroking centre lines and then joining or cutting
 * shapes. The first lookup runs all of them and keeps the results in a shared table, which
 * symbolPath scales to the wanted size. paintSymbol fits that path into a frame and fills it with
 * the tint; iconImage does this into a new image, while SymbolItem does it inside a Qt Quick scene
 * and repaints when a property changes.
 */
#include "appearance/symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vorlane {

namespace {

// Outlines are authored in a unit square and scaled to the em size.
QPainterPath stroked(const QPainterPath& centreLine, double width, Qt::PenCapStyle cap = Qt::RoundCap) {
  // The stroker turns a centre line into the outline of a band `width` wide, half on either side.
  // Its result uses winding fill, so simplified() merges crossing strokes into one solid shape and
  // returns an odd-even path. Without that step the overlaps would stay as inner edges and disturb
  // later cuts and strokes. Round caps add width / 2 beyond the end points, so coordinates near 0
  // or 1 need that much room.
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(cap);
  stroker.setJoinStyle(Qt::RoundJoin);
  return stroker.createStroke(centreLine).simplified();
}

// Joins the points with straight lines and leaves the path open; an outline is closed by repeating
// its first point at the end. An empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& p : points) {
    if (first) path.moveTo(p);
    else path.lineTo(p);
    first = false;
  }
  return path;
}

// The limbs start on or near the torso line, so one common stroke fuses them into a single body.
// The head stays separate: its centre is about 0.166 from the top of the torso, and the two radii
// (0.095 and 0.055) add up to 0.15, which leaves a gap of about 0.016.
QPainterPath figureRun() {
  QPainterPath lines;
  lines.addPath(polyline({{0.57, 0.28}, {0.45, 0.56}}));                // torso
  lines.addPath(polyline({{0.55, 0.32}, {0.72, 0.44}, {0.84, 0.35}}));  // front arm
  lines.addPath(polyline({{0.55, 0.32}, {0.36, 0.35}, {0.24, 0.48}}));  // back arm
  lines.addPath(polyline({{0.45, 0.56}, {0.63, 0.69}, {0.58, 0.93}}));  // front leg
  lines.addPath(polyline({{0.45, 0.56}, {0.35, 0.75}, {0.13, 0.81}}));  // back leg
  QPainterPath figure = stroked(lines, 0.11);
  QPainterPath head;
  head.addEllipse(QPointF(0.64, 0.13), 0.095, 0.095);
  return figure.united(head);
}

QPainterPath xmark() {
  QPainterPath lines;
  lines.addPath(polyline({{0.22, 0.22}, {0.78, 0.78}}));
  lines.addPath(polyline({{0.78, 0.22}, {0.22, 0.78}}));
  return stroked(lines, 0.12);
}

QPainterPath checkmark() { return stroked(polyline({{0.18, 0.54}, {0.41, 0.76}, {0.83, 0.26}}), 0.12); }

// Solid disc with a margin of 0.06, the common base for the filled circle symbols that cut their
// mark out of it.
QPainterPath circleFill() {
  QPainterPath path;
  path.addEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
  return path;
}

QPainterPath checkmarkCircleFill() {
  // The tick is a hole, not a second colour: the whole symbol is filled with one tint, so the
  // background shows through the mark. The other filled symbols with a mark inside work the same
  // way.
  return circleFill().subtracted(stroked(polyline({{0.3, 0.52}, {0.45, 0.66}, {0.71, 0.36}}), 0.09));
}

QPainterPath pauseFill() {
  QPainterPath path;
  path.addRoundedRect(QRectF(0.24, 0.16, 0.17, 0.68), 0.04, 0.04);
  path.addRoundedRect(QRectF(0.59, 0.16, 0.17, 0.68), 0.04, 0.04);
  return path;
}

QPainterPath playFill() {
  QPainterPath path;
  // The polygon lists three corners without repeating the first, so closeSubpath() adds the last
  // edge.
  path.addPolygon(QPolygonF({QPointF(0.28, 0.14), QPointF(0.84, 0.5), QPointF(0.28, 0.86)}));
  path.closeSubpath();
  return path;
}

QPainterPath stopFill() {
  QPainterPath path;
  path.addRoundedRect(QRectF(0.2, 0.2, 0.6, 0.6), 0.08, 0.08);
  return path;
}

QPainterPath waveform() {
  QPainterPath lines;
  // Bar heights around the middle line y = 0.5. The third, 0.66, runs from 0.17 to 0.83, and the
  // round caps add 0.04 at both ends. The loop bound must match the length of this array.
  const double heights[] = {0.2, 0.44, 0.66, 0.36, 0.56, 0.28};
  for (int i = 0; i < 6; ++i) {
    // Spreads the bars evenly between equal margins: the first sits at 0.14, the last at 0.14 + 5
    // * 0.144 = 0.86.
    const double x = 0.14 + i * 0.144;
    lines.addPath(polyline({{x, 0.5 - heights[i] / 2}, {x, 0.5 + heights[i] / 2}}));
  }
  return stroked(lines, 0.08);
}

QPainterPath trayAndArrowDown(bool filled) {
  QPainterPath tray = stroked(polyline({{0.1, 0.58}, {0.1, 0.86}, {0.9, 0.86}, {0.9, 0.58}}), 0.08, Qt::RoundCap);
  QPainterPath arrow = stroked(polyline({{0.5, 0.1}, {0.5, 0.62}}), 0.09);
  arrow = arrow.united(stroked(polyline({{0.3, 0.44}, {0.5, 0.64}, {0.7, 0.44}}), 0.09));
  if (filled) {
    QPainterPath base;
    base.addRoundedRect(QRectF(0.06, 0.54, 0.88, 0.36), 0.08, 0.08);
    // The wide stroke clears a slot from x 0.4 to 0.6 whose round end reaches y = 0.72, so a gap
    // remains under the arrow's tip. The arrow is joined after the cut; joined earlier, it would
    // lose its lower part to the slot.
    return base.subtracted(stroked(polyline({{0.5, 0.54}, {0.5, 0.62}}), 0.2)).united(arrow);
  }
  return tray.united(arrow);
}

QPainterPath arrowDownCircleFill() {
  QPainterPath arrow = stroked(polyline({{0.5, 0.26}, {0.5, 0.72}}), 0.09);
  arrow = arrow.united(stroked(polyline({{0.32, 0.55}, {0.5, 0.73}, {0.68, 0.55}}), 0.09));
  return circleFill().subtracted(arrow);
}

QPainterPath docText() {
  // The sheet runs from the top edge around to (0.8, 0.26) and back to its first point, and that
  // last slanted segment forms the cut corner at the upper right.
  QPainterPath page = stroked(polyline({{0.62, 0.08}, {0.2, 0.08}, {0.2, 0.92}, {0.8, 0.92}, {0.8, 0.26}, {0.62, 0.08}}),
                              0.07);
  QPainterPath lines;
  for (double y : {0.44, 0.58, 0.72}) lines.addPath(polyline({{0.33, y}, {0.67, y}}));
  return page.united(stroked(lines, 0.06));
}

QPainterPath film() {
  QPainterPath frame;
  frame.addRoundedRect(QRectF(0.1, 0.16, 0.8, 0.68), 0.08, 0.08);
  QPainterPath holes;
  // Two mirrored columns of holes, 0.16 to 0.24 and 0.76 to 0.84, with rows at y = 0.22, 0.37,
  // 0.52 and 0.67. None of them may overlap another or the middle window added below: in an
  // odd-even path a doubly covered area would count as outside and stay filled in the frame.
  for (int i = 0; i < 4; ++i) {
    holes.addRect(QRectF(0.16, 0.22 + i * 0.15, 0.08, 0.08));
    holes.addRect(QRectF(0.76, 0.22 + i * 0.15, 0.08, 0.08));
  }
  holes.addRect(QRectF(0.32, 0.22, 0.36, 0.56));
  return frame.subtracted(holes);
}

QPainterPath captions() {
  QPainterPath frame;
  frame.addRoundedRect(QRectF(0.08, 0.2, 0.84, 0.6), 0.12, 0.12);
  QPainterPath lines;
  lines.addPath(polyline({{0.22, 0.44}, {0.5, 0.44}}));
  lines.addPath(polyline({{0.6, 0.44}, {0.78, 0.44}}));
  lines.addPath(polyline({{0.22, 0.6}, {0.4, 0.6}}));
  lines.addPath(polyline({{0.5, 0.6}, {0.78, 0.6}}));
  return frame.subtracted(stroked(lines, 0.07));
}

QPainterPath plus() {
  QPainterPath lines;
  lines.addPath(polyline({{0.5, 0.18}, {0.5, 0.82}}));
  lines.addPath(polyline({{0.18, 0.5}, {0.82, 0.5}}));
  return stroked(lines, 0.1);
}

QPainterPath square() {
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0.14, 0.14, 0.72, 0.72), 0.14, 0.14);
  // Stroking a closed outline gives a band with an inner and an outer edge, so the middle stays
  // empty. The band is centred on the outline and reaches 0.04 beyond it on both sides.
  return stroked(outline, 0.08);
}

QPainterPath checkmarkSquareFill() {
  QPainterPath box;
  box.addRoundedRect(QRectF(0.1, 0.1, 0.8, 0.8), 0.16, 0.16);
  return box.subtracted(stroked(polyline({{0.3, 0.52}, {0.45, 0.66}, {0.71, 0.36}}), 0.09));
}

QPainterPath minus() { return stroked(polyline({{0.18, 0.5}, {0.82, 0.5}}), 0.1); }

// The palette's four paint wells.
QPainterPath paletteWells() {
  // Shared by both palettes: the filled one cuts these discs out, the outlined one adds them. The
  // discs must stay apart, since overlaps in one odd-even path would cancel out; the closest
  // centres are about 0.22 apart, against a diameter of 0.14.
  QPainterPath wells;
  for (const QPointF& centre : {QPointF(0.28, 0.42), QPointF(0.42, 0.24), QPointF(0.64, 0.26), QPointF(0.3, 0.66)})
    wells.addEllipse(centre, 0.07, 0.07);
  return wells;
}

// A palette with four paint wells and a thumb hole.
QPainterPath paintpaletteFill() {
  QPainterPath palette;
  // The curves form one closed loop: each starts where the previous one ended, and the last
  // returns to (0.5, 0.08). Moving an end point therefore changes the two curves that meet there.
  palette.moveTo(0.5, 0.08);
  palette.cubicTo(0.8, 0.08, 0.95, 0.3, 0.92, 0.52);
  palette.cubicTo(0.9, 0.66, 0.72, 0.64, 0.66, 0.72);
  palette.cubicTo(0.6, 0.82, 0.7, 0.92, 0.5, 0.92);
  palette.cubicTo(0.22, 0.92, 0.06, 0.72, 0.06, 0.5);
  palette.cubicTo(0.06, 0.26, 0.26, 0.08, 0.5, 0.08);
  palette.closeSubpath();
  return palette.subtracted(paletteWells());
}

// A pencil pointing down to the left.
QPainterPath pencil() {
  QPainterPath body;
  body.addPolygon(QPolygonF({QPointF(0.68, 0.12), QPointF(0.88, 0.32), QPointF(0.36, 0.84), QPointF(0.16, 0.64),
                             QPointF(0.68, 0.12)}));
  QPainterPath tip;
  // The tip's upper edge runs parallel to the lower end of the body, about 0.04 away, so a thin
  // gap separates the two even after the union.
  tip.addPolygon(QPolygonF({QPointF(0.14, 0.68), QPointF(0.32, 0.86), QPointF(0.08, 0.92), QPointF(0.14, 0.68)}));
  return body.united(tip);
}

QPainterPath arrowClockwise() {
  QPainterPath arc;
  // arcMoveTo puts the pen on the arc first; without it arcTo would draw a line from the origin to
  // the arc's start. Angles count counterclockwise from three o'clock in degrees, so a sweep of
  // -300 from 80 runs clockwise to -220, the same as 140, and leaves a gap of 60 degrees at the
  // upper left.
  arc.arcMoveTo(QRectF(0.16, 0.16, 0.68, 0.68), 80);
  arc.arcTo(QRectF(0.16, 0.16, 0.68, 0.68), 80, -300);
  QPainterPath head;
  head.addPolygon(QPolygonF({QPointF(0.6, 0.04), QPointF(0.78, 0.2), QPointF(0.56, 0.3)}));
  head.closeSubpath();
  // Flat caps end the band exactly at the arc's ends, where round ones would reach into the gap.
  return stroked(arc, 0.08, Qt::FlatCap).united(head);
}

QPainterPath checkmarkSeal() {
  QPolygonF seal;
  // Places 24 points 15 degrees apart, alternating between radius 0.46 and 0.4, which gives an
  // edge of twelve points.
  for (int i = 0; i < 24; ++i) {
    const double angle = i * M_PI / 12;
    const double r = i % 2 == 0 ? 0.46 : 0.4;
    seal.append(QPointF(0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle)));
  }
  QPainterPath path;
  path.addPolygon(seal);
  path.closeSubpath();
  // The stroke rounds the points and widens the seal by 0.035, so it reaches 0.46 + 0.035 = 0.495
  // from the centre and just fits the unit square. The union with the polygon fills the middle
  // before the tick is cut out.
  return stroked(path, 0.07).united(path).subtracted(stroked(polyline({{0.32, 0.52}, {0.45, 0.65}, {0.69, 0.37}}), 0.08));
}

QPainterPath textAlignLeft() {
  QPainterPath lines;
  lines.addPath(polyline({{0.14, 0.24}, {0.86, 0.24}}));
  lines.addPath(polyline({{0.14, 0.42}, {0.62, 0.42}}));
  lines.addPath(polyline({{0.14, 0.6}, {0.86, 0.6}}));
  lines.addPath(polyline({{0.14, 0.78}, {0.56, 0.78}}));
  return stroked(lines, 0.08);
}

// A speech bubble with its tail at the lower left.
QPainterPath speechBubble() {
  QPainterPath bubble;
  // Shared by the bubbles with a letter or text lines, which cut their marks out of it. The tail's
  // upper corners, at y 0.66 and 0.7, lie above the bubble's lower edge at 0.72, so the union
  // leaves no seam.
  bubble.addRoundedRect(QRectF(0.08, 0.12, 0.84, 0.6), 0.16, 0.16);
  QPainterPath tail;
  tail.addPolygon(QPolygonF({QPointF(0.26, 0.66), QPointF(0.22, 0.9), QPointF(0.46, 0.7)}));
  tail.closeSubpath();
  return bubble.united(tail);
}

QPainterPath characterBubble() {
  QPainterPath letter = stroked(polyline({{0.34, 0.56}, {0.5, 0.24}, {0.66, 0.56}}), 0.07);
  letter = letter.united(stroked(polyline({{0.41, 0.45}, {0.59, 0.45}}), 0.06));
  return speechBubble().subtracted(letter);
}

QPainterPath bookClosed() {
  QPainterPath cover;
  cover.addRoundedRect(QRectF(0.2, 0.08, 0.62, 0.84), 0.08, 0.08);
  // The spine line starts at y = 0.1 and its round cap reaches 0.075, past the cover's edge at
  // 0.08, and likewise at the bottom. The cut thus separates the spine from the rest of the cover.
  QPainterPath cuts = stroked(polyline({{0.32, 0.1}, {0.32, 0.9}}), 0.05);
  cuts = cuts.united(stroked(polyline({{0.44, 0.3}, {0.7, 0.3}}), 0.06));
  return cover.subtracted(cuts);
}

QPainterPath minusCircle() {
  // The lambda is called on the spot so that the circle can be built inside the expression.
  QPainterPath ring = stroked([] {
    QPainterPath circle;
    circle.addEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    return circle;
  }(), 0.08);
  return ring.united(stroked(polyline({{0.3, 0.5}, {0.7, 0.5}}), 0.08));
}

QPainterPath plusCircle() {
  // Adds just the upright stroke, so changes to the ring or the bar of minusCircle() show up here
  // too.
  return minusCircle().united(stroked(polyline({{0.5, 0.3}, {0.5, 0.7}}), 0.08));
}

QPainterPath ellipsis() {
  QPainterPath dots;
  for (double x : {0.2, 0.5, 0.8}) dots.addEllipse(QPointF(x, 0.5), 0.075, 0.075);
  return dots;
}

QPainterPath exclamationCloud() {
  QPainterPath cloud;
  cloud.addEllipse(QRectF(0.08, 0.38, 0.36, 0.36));
  cloud.addEllipse(QRectF(0.26, 0.2, 0.46, 0.46));
  cloud.addEllipse(QRectF(0.56, 0.36, 0.36, 0.38));
  cloud.addRect(QRectF(0.26, 0.5, 0.48, 0.24));
  cloud = cloud.simplified();
  QPainterPath mark = stroked(polyline({{0.5, 0.32}, {0.5, 0.52}}), 0.08);
  // The dot is appended without a union, which works because it stays clear of the stroke: the
  // stroke's cap ends at 0.52 + 0.04 = 0.56 and the dot starts at 0.585.
  mark.addEllipse(QPointF(0.5, 0.63), 0.045, 0.045);
  return cloud.subtracted(mark);
}

QPainterPath personFill() {
  QPainterPath person;
  // The head ends at y = 0.48 and the shoulders start at 0.54, so the two stay visibly apart.
  person.addEllipse(QPointF(0.5, 0.3), 0.18, 0.18);
  QPainterPath body;
  body.moveTo(0.16, 0.9);
  body.cubicTo(0.16, 0.62, 0.32, 0.54, 0.5, 0.54);
  body.cubicTo(0.68, 0.54, 0.84, 0.62, 0.84, 0.9);
  body.closeSubpath();
  return person.united(body);
}

QPainterPath personCropCircle() {
  QPainterPath circle;
  circle.addEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
  QPainterPath ring = stroked(circle, 0.07);
  QPainterPath head;
  head.addEllipse(QPointF(0.5, 0.4), 0.14, 0.14);
  QPainterPath shoulders;
  shoulders.moveTo(0.24, 0.8);
  shoulders.cubicTo(0.3, 0.64, 0.4, 0.6, 0.5, 0.6);
  shoulders.cubicTo(0.6, 0.6, 0.7, 0.64, 0.76, 0.8);
  shoulders.closeSubpath();
  // The shoulders' lower corners lie about 0.397 from the centre: within the circle's radius of
  // 0.42 but past the ring's inner edge at 0.385, so they merge with the ring. The intersection
  // keeps them from sticking out if the curve is made wider.
  return ring.united(head).united(shoulders.intersected(circle));
}

QPainterPath portraitArrowRight() {
  // The frame is left open on its right side between y = 0.26 and 0.74, and the arrow passes
  // through this opening at 0.5.
  QPainterPath door = stroked(polyline({{0.56, 0.26}, {0.56, 0.12}, {0.16, 0.12}, {0.16, 0.88}, {0.56, 0.88}, {0.56, 0.74}}),
                              0.07);
  QPainterPath arrow = stroked(polyline({{0.38, 0.5}, {0.88, 0.5}}), 0.07);
  arrow = arrow.united(stroked(polyline({{0.74, 0.36}, {0.88, 0.5}, {0.74, 0.64}}), 0.07));
  return door.united(arrow);
}

// The account screens' symbols.
QPainterPath envelope() {
  QPainterPath frame;
  frame.addRoundedRect(QRectF(0.1, 0.22, 0.8, 0.56), 0.08, 0.08);
  return stroked(frame, 0.07).united(stroked(polyline({{0.14, 0.28}, {0.5, 0.56}, {0.86, 0.28}}), 0.07));
}

QPainterPath numberSign() {
  QPainterPath lines;
  lines.addPath(polyline({{0.4, 0.14}, {0.32, 0.86}}));
  lines.addPath(polyline({{0.68, 0.14}, {0.6, 0.86}}));
  lines.addPath(polyline({{0.18, 0.37}, {0.84, 0.37}}));
  lines.addPath(polyline({{0.16, 0.63}, {0.82, 0.63}}));
  return stroked(lines, 0.08);
}

QPainterPath lockShape() {
  QPainterPath body;
  body.addRoundedRect(QRectF(0.2, 0.44, 0.6, 0.46), 0.08, 0.08);
  QPainterPath shackle;
  shackle.moveTo(0.32, 0.46);
  shackle.lineTo(0.32, 0.32);
  // The arc's circle has its centre at (0.5, 0.3) and a radius of 0.18. Starting at 180 degrees on
  // the left, the negative sweep goes over the top to (0.68, 0.3); arcTo and the following lineTo
  // supply the straight legs, which end inside the band of the body's upper edge.
  shackle.arcTo(QRectF(0.32, 0.12, 0.36, 0.36), 180, -180);
  shackle.lineTo(0.68, 0.46);
  return stroked(body, 0.07).united(stroked(shackle, 0.07));
}

QPainterPath lockBadgeCheckmark() {
  QPainterPath badge;
  badge.addEllipse(QPointF(0.74, 0.74), 0.2, 0.2);
  // First the lock loses a disc of radius 0.24, the badge's 0.2 plus half of its 0.08 stroke, then
  // the badge of radius 0.2 goes into the hole. This leaves a clear ring of 0.04 between the lock
  // and the badge.
  return lockShape().subtracted(badge.united(stroked(badge, 0.08)))
      .united(badge.subtracted(stroked(polyline({{0.65, 0.74}, {0.72, 0.81}, {0.84, 0.67}}), 0.06)));
}

QPainterPath eye(bool slashed) {
  QPainterPath lid;
  lid.moveTo(0.06, 0.5);
  // A quadratic curve reaches only halfway to its control point: with ends at y = 0.5 and the
  // control at 0.06, the lid's highest point is at 0.28.
  lid.quadTo(0.5, 0.06, 0.94, 0.5);
  lid.quadTo(0.5, 0.94, 0.06, 0.5);
  QPainterPath pupil;
  pupil.addEllipse(QPointF(0.5, 0.5), 0.13, 0.13);
  QPainterPath shape = stroked(lid, 0.07).united(pupil);
  if (!slashed) return shape;
  const QPainterPath slash = polyline({{0.16, 0.12}, {0.84, 0.88}});
  // Cuts a channel 0.2 wide and then lays the 0.07 slash in it, leaving 0.065 clear on both sides.
  // In the reverse order the channel would erase the slash.
  return shape.subtracted(stroked(slash, 0.2)).united(stroked(slash, 0.07));
}

QPainterPath chevronUp() { return stroked(polyline({{0.16, 0.64}, {0.5, 0.32}, {0.84, 0.64}}), 0.11); }
QPainterPath chevronDown() { return stroked(polyline({{0.16, 0.36}, {0.5, 0.68}, {0.84, 0.36}}), 0.11); }

QPainterPath tray() {
  // One unbroken line: it closes the lower box back at (0.1, 0.56), then goes on up the left side,
  // across the top and down to (0.9, 0.56). The corners it meets twice are merged by stroked().
  return stroked(polyline({{0.1, 0.56}, {0.1, 0.84}, {0.9, 0.84}, {0.9, 0.56}, {0.66, 0.56}, {0.6, 0.66}, {0.4, 0.66},
                           {0.34, 0.56}, {0.1, 0.56}, {0.24, 0.18}, {0.76, 0.18}, {0.9, 0.56}}),
                 0.07);
}

QPainterPath megaphoneFill() {
  QPainterPath horn;
  horn.addPolygon(QPolygonF({QPointF(0.12, 0.38), QPointF(0.34, 0.38), QPointF(0.8, 0.14), QPointF(0.8, 0.78),
                             QPointF(0.34, 0.56), QPointF(0.12, 0.56)}));
  horn.closeSubpath();
  // The handle starts at y = 0.58, just below the horn, but its round cap reaches 0.53 and so
  // joins the horn's lower edge at 0.56.
  return horn.united(stroked(polyline({{0.3, 0.58}, {0.38, 0.84}}), 0.1));
}

QPainterPath chevronLeft() { return stroked(polyline({{0.64, 0.16}, {0.32, 0.5}, {0.64, 0.84}}), 0.11); }

QPainterPath checkmarkShield() {
  QPainterPath shield;
  shield.moveTo(0.5, 0.08);
  shield.lineTo(0.84, 0.2);
  shield.lineTo(0.84, 0.48);
  shield.cubicTo(0.84, 0.7, 0.68, 0.84, 0.5, 0.92);
  shield.cubicTo(0.32, 0.84, 0.16, 0.7, 0.16, 0.48);
  shield.lineTo(0.16, 0.2);
  shield.closeSubpath();
  return stroked(shield, 0.07).united(stroked(polyline({{0.35, 0.5}, {0.46, 0.61}, {0.66, 0.38}}), 0.07));
}

QPainterPath exclamationCircleFill() {
  QPainterPath mark = stroked(polyline({{0.5, 0.26}, {0.5, 0.56}}), 0.1);
  QPainterPath dot;
  dot.addEllipse(QPointF(0.5, 0.71), 0.06, 0.06);
  // Stroke and dot are cut out as two separate holes: the stroke ends at 0.56 + 0.05 = 0.61 and
  // the dot starts at 0.65.
  return circleFill().subtracted(mark.united(dot));
}

QPainterPath checkmarkCircle() {
  QPainterPath ring;
  ring.addEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
  return stroked(ring, 0.08).united(stroked(polyline({{0.32, 0.52}, {0.45, 0.65}, {0.69, 0.37}}), 0.08));
}

QPainterPath xmarkCircleFill() {
  QPainterPath lines;
  lines.addPath(polyline({{0.35, 0.35}, {0.65, 0.65}}));
  lines.addPath(polyline({{0.65, 0.35}, {0.35, 0.65}}));
  return circleFill().subtracted(stroked(lines, 0.09));
}

// An open box with an arrow rising out of it.
QPainterPath squareAndArrowUp() {
  QPainterPath lines;
  lines.addPath(polyline({{0.34, 0.42}, {0.2, 0.42}, {0.2, 0.9}, {0.8, 0.9}, {0.8, 0.42}, {0.66, 0.42}}));
  lines.addPath(polyline({{0.5, 0.64}, {0.5, 0.1}}));
  lines.addPath(polyline({{0.34, 0.25}, {0.5, 0.1}, {0.66, 0.25}}));
  return stroked(lines, 0.08);
}

// The timeline header's symbols.
QPainterPath magnifier(bool plusSign) {
  QPainterPath lens;
  lens.addEllipse(QRectF(0.1, 0.1, 0.6, 0.6));
  // The handle starts at (0.62, 0.62), inside the lens's ring, which crosses the diagonal near
  // 0.612. The two therefore join without the handle showing inside the lens.
  QPainterPath path = stroked(lens, 0.08).united(stroked(polyline({{0.62, 0.62}, {0.88, 0.88}}), 0.12));
  // The horizontal bar belongs to both variants; the plus sign only adds the upright one.
  path = path.united(stroked(polyline({{0.26, 0.4}, {0.54, 0.4}}), 0.07));
  if (plusSign) path = path.united(stroked(polyline({{0.4, 0.26}, {0.4, 0.54}}), 0.07));
  return path;
}

QPainterPath rectangleStack() {
  QPainterPath front;
  front.addRoundedRect(QRectF(0.12, 0.38, 0.76, 0.46), 0.08, 0.08);
  QPainterPath path = stroked(front, 0.07);
  path = path.united(stroked(polyline({{0.2, 0.27}, {0.8, 0.27}}), 0.07));
  return path.united(stroked(polyline({{0.3, 0.16}, {0.7, 0.16}}), 0.07));
}

QPainterPath arrowLeftArrowRight() {
  QPainterPath path = stroked(polyline({{0.2, 0.35}, {0.82, 0.35}}), 0.07);
  path = path.united(stroked(polyline({{0.32, 0.22}, {0.18, 0.35}, {0.32, 0.48}}), 0.07));
  path = path.united(stroked(polyline({{0.18, 0.65}, {0.8, 0.65}}), 0.07));
  return path.united(stroked(polyline({{0.68, 0.52}, {0.82, 0.65}, {0.68, 0.78}}), 0.07));
}

QPainterPath checklist() {
  QPainterPath path;
  for (double y : {0.25, 0.5, 0.75}) {
    // The tick is given relative to its row: for y = 0.5 it runs from (0.12, 0.5) down to (0.19,
    // 0.56) and up to (0.3, 0.43).
    path = path.united(stroked(polyline({{0.12, y}, {0.19, y + 0.06}, {0.3, y - 0.07}}), 0.06));
    path = path.united(stroked(polyline({{0.42, y}, {0.88, y}}), 0.07));
  }
  return path;
}

QPainterPath triangleFill(bool mark) {
  QPainterPath triangle;
  triangle.addPolygon(QPolygonF({QPointF(0.5, 0.1), QPointF(0.94, 0.88), QPointF(0.06, 0.88)}));
  triangle.closeSubpath();
  if (!mark) return triangle;
  QPainterPath cut = stroked(polyline({{0.5, 0.36}, {0.5, 0.62}}), 0.09);
  QPainterPath dot;
  dot.addEllipse(QPointF(0.5, 0.75), 0.05, 0.05);
  return triangle.subtracted(cut.united(dot));
}

// The transport bar's symbols.
QPainterPath uturn(bool backward) {
  QPainterPath path;
  path.moveTo(0.3, 0.34);
  path.lineTo(0.62, 0.34);
  path.cubicTo(0.9, 0.34, 0.9, 0.78, 0.62, 0.78);
  path.lineTo(0.4, 0.78);
  QPainterPath shape = stroked(path, 0.08).united(stroked(polyline({{0.42, 0.2}, {0.28, 0.34}, {0.42, 0.48}}), 0.08));
  // The shape is drawn pointing left; this transform maps x to 1 - x, which mirrors it inside the
  // unit square. The arrow's tip moves from 0.28 to 0.72.
  if (!backward) shape = QTransform(-1, 0, 0, 1, 1, 0).map(shape);
  return shape;
}

QPainterPath circleArrow(bool backward) {
  QPainterPath arc;
  arc.arcMoveTo(QRectF(0.12, 0.14, 0.76, 0.76), 100);
  // A positive sweep runs counterclockwise, from 100 degrees to 400, the same as 40, so the gap of
  // 60 degrees lies at the top, slightly to the right before any mirroring.
  arc.arcTo(QRectF(0.12, 0.14, 0.76, 0.76), 100, 300);
  QPainterPath head;
  head.addPolygon(QPolygonF({QPointF(0.36, 0.04), QPointF(0.52, 0.15), QPointF(0.36, 0.26)}));
  head.closeSubpath();
  QPainterPath five = stroked(polyline({{0.58, 0.38}, {0.44, 0.38}, {0.42, 0.52}, {0.52, 0.5}, {0.58, 0.58},
                                        {0.52, 0.68}, {0.42, 0.66}}), 0.06);
  QPainterPath shape = stroked(arc, 0.07, Qt::FlatCap).united(head);
  if (!backward) shape = QTransform(-1, 0, 0, 1, 1, 0).map(shape);
  // The digit is joined after the mirroring, so it reads correctly in both directions. Joined
  // earlier, it would be reversed in the forward symbol.
  return shape.united(five);
}

QPainterPath repeatCircle(bool filled) {
  QPainterPath circle;
  circle.addEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
  QPainterPath arrows = stroked(polyline({{0.3, 0.56}, {0.3, 0.38}, {0.68, 0.38}}), 0.07);
  arrows = arrows.united(stroked(polyline({{0.6, 0.3}, {0.7, 0.38}, {0.6, 0.46}}), 0.07));
  arrows = arrows.united(stroked(polyline({{0.7, 0.44}, {0.7, 0.62}, {0.32, 0.62}}), 0.07));
  arrows = arrows.united(stroked(polyline({{0.4, 0.54}, {0.3, 0.62}, {0.4, 0.7}}), 0.07));
  // Both variants share the same arrows: cut out of the solid disc, or added inside a ring. The
  // ring's stroke is centred on the disc's edge, so it reaches 0.035 further out than the filled
  // variant.
  return filled ? circle.subtracted(arrows) : stroked(circle, 0.07).united(arrows);
}

QPainterPath waveformBadge(bool plusSign) {
  // Scaling about the origin pulls the wave towards the upper left and makes room for the badge:
  // the last bar moves from x = 0.86 to 0.688.
  QPainterPath wave = QTransform::fromScale(0.8, 0.8).map(waveform());
  QPainterPath badge;
  badge.addEllipse(QRectF(0.56, 0.56, 0.42, 0.42));
  QPainterPath sign = stroked(polyline({{0.66, 0.77}, {0.88, 0.77}}), 0.07);
  if (plusSign) sign = sign.united(stroked(polyline({{0.77, 0.66}, {0.77, 0.88}}), 0.07));
  // The wave is cut by the whole disc, not by the badge with its sign already cut out, so no bar
  // can fill the sign again.
  return wave.subtracted(badge).united(badge.subtracted(sign));
}

QPainterPath magnifyingGlass() {
  QPainterPath lens;
  lens.addEllipse(QPointF(0.43, 0.43), 0.27, 0.27);
  QPainterPath out = stroked(lens, 0.09);
  return out.united(stroked(polyline({{0.63, 0.63}, {0.86, 0.86}}), 0.11));
}

QPainterPath textBadgePlus() {
  QPainterPath lines;
  // The text lines get shorter towards the bottom to stay clear of the plus sign at the lower
  // right.
  lines.addPath(polyline({{0.1, 0.3}, {0.56, 0.3}}));
  lines.addPath(polyline({{0.1, 0.5}, {0.46, 0.5}}));
  lines.addPath(polyline({{0.1, 0.7}, {0.36, 0.7}}));
  lines.addPath(polyline({{0.74, 0.5}, {0.74, 0.86}}));
  lines.addPath(polyline({{0.56, 0.68}, {0.92, 0.68}}));
  return stroked(lines, 0.08);
}

QPainterPath trayFull() {
  QPainterPath tray;
  tray.addPath(polyline({{0.1, 0.55}, {0.1, 0.86}, {0.9, 0.86}, {0.9, 0.55}}));
  tray.addPath(polyline({{0.1, 0.55}, {0.34, 0.55}, {0.4, 0.66}, {0.6, 0.66}, {0.66, 0.55}, {0.9, 0.55}}));
  tray.addPath(polyline({{0.26, 0.2}, {0.74, 0.2}}));
  tray.addPath(polyline({{0.22, 0.37}, {0.78, 0.37}}));
  return stroked(tray, 0.075);
}

QPainterPath arrowDownToLine() {
  QPainterPath lines;
  lines.addPath(polyline({{0.5, 0.16}, {0.5, 0.64}}));
  lines.addPath(polyline({{0.3, 0.46}, {0.5, 0.66}, {0.7, 0.46}}));
  lines.addPath(polyline({{0.24, 0.84}, {0.76, 0.84}}));
  return stroked(lines, 0.1);
}

QPainterPath bell() {
  QPainterPath body;
  body.moveTo(0.5, 0.12);
  body.cubicTo(0.3, 0.12, 0.24, 0.3, 0.24, 0.46);
  body.lineTo(0.24, 0.62);
  body.lineTo(0.14, 0.74);
  body.lineTo(0.86, 0.74);
  body.lineTo(0.76, 0.62);
  body.lineTo(0.76, 0.46);
  body.cubicTo(0.76, 0.3, 0.7, 0.12, 0.5, 0.12);
  QPainterPath out = stroked(body, 0.075);
  QPainterPath clapper;
  // The clapper's top at y = 0.77 slightly overlaps the lower edge of the bell's band, which ends
  // at 0.7775, so the two join.
  clapper.addEllipse(QPointF(0.5, 0.84), 0.09, 0.07);
  return out.united(clapper);
}

QPainterPath pipEnter() {
  QPainterPath frame;
  frame.addRoundedRect(QRectF(0.08, 0.18, 0.84, 0.64), 0.08, 0.08);
  QPainterPath out = stroked(frame, 0.075);
  QPainterPath inner;
  inner.addRoundedRect(QRectF(0.5, 0.5, 0.32, 0.22), 0.04, 0.04);
  out = out.united(inner);
  return out.united(stroked(polyline({{0.22, 0.3}, {0.4, 0.48}}), 0.075))
      .united(stroked(polyline({{0.26, 0.48}, {0.4, 0.48}, {0.4, 0.34}}), 0.075));
}

// A wrapped box: lid and body with the ribbon cut through them, a bow on top.
QPainterPath giftFill() {
  QPainterPath box;
  box.addRoundedRect(QRectF(0.1, 0.32, 0.8, 0.18), 0.04, 0.04);
  box.addRoundedRect(QRectF(0.16, 0.54, 0.68, 0.38), 0.04, 0.04);
  box.setFillRule(Qt::WindingFill);
  QPainterPath ribbon;
  // The ribbon starts above the lid at 0.3 and ends below the body at 0.94, so the cut runs
  // through both and leaves no thin edge.
  ribbon.addRect(QRectF(0.455, 0.3, 0.09, 0.64));
  QPainterPath bow = stroked(polyline({{0.5, 0.3}, {0.34, 0.24}, {0.3, 0.14}, {0.4, 0.1}, {0.5, 0.3}}), 0.07)
                         .united(stroked(polyline({{0.5, 0.3}, {0.66, 0.24}, {0.7, 0.14}, {0.6, 0.1}, {0.5, 0.3}}), 0.07));
  // simplified() returns to the odd-even rule. The bow comes last because the ribbon's cut would
  // otherwise take away its lower end.
  return box.simplified().subtracted(ribbon).united(bow);
}

QPainterPath stackFill() {
  QPainterPath out;
  // Diamonds 0.32 high, set 0.17 apart, so neighbours overlap and the union turns them into one
  // silhouette from y = 0.2 to 0.86. The direction of the loop does not affect the result.
  for (int i = 2; i >= 0; --i) {
    const double y = 0.2 + i * 0.17;
    QPainterPath layer;
    layer.addPolygon(QPolygonF({QPointF(0.5, y), QPointF(0.9, y + 0.16), QPointF(0.5, y + 0.32),
                                QPointF(0.1, y + 0.16), QPointF(0.5, y)}));
    out = out.united(layer);
  }
  return out;
}

QPainterPath ring() {
  // Shared by the outlined circle symbols below; with its stroke it reaches from 0.06 to 0.94, the
  // same extent as circleFill().
  QPainterPath circle;
  circle.addEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
  return stroked(circle, 0.08);
}

QPainterPath ellipsisCircle() {
  QPainterPath dots;
  for (double x : {0.32, 0.5, 0.68}) dots.addEllipse(QPointF(x, 0.5), 0.055, 0.055);
  return ring().united(dots);
}

QPainterPath exclamationCircle() {
  QPainterPath mark = stroked(polyline({{0.5, 0.28}, {0.5, 0.55}}), 0.08);
  mark.addEllipse(QPointF(0.5, 0.7), 0.05, 0.05);
  return ring().united(mark);
}

// An open box with an arrow going down into it.
QPainterPath squareAndArrowDown() {
  QPainterPath lines;
  lines.addPath(polyline({{0.34, 0.42}, {0.2, 0.42}, {0.2, 0.9}, {0.8, 0.9}, {0.8, 0.42}, {0.66, 0.42}}));
  lines.addPath(polyline({{0.5, 0.08}, {0.5, 0.64}}));
  lines.addPath(polyline({{0.34, 0.49}, {0.5, 0.64}, {0.66, 0.49}}));
  return stroked(lines, 0.08);
}

// Two arrows pointing out to opposite corners.
QPainterPath arrowsToCorners() {
  QPainterPath lines;
  lines.addPath(polyline({{0.16, 0.16}, {0.84, 0.84}}));
  lines.addPath(polyline({{0.16, 0.44}, {0.16, 0.16}, {0.44, 0.16}}));
  lines.addPath(polyline({{0.56, 0.84}, {0.84, 0.84}, {0.84, 0.56}}));
  return stroked(lines, 0.1);
}

QPainterPath paintpaletteOutline() {
  QPainterPath fill = paintpaletteFill();
  // The filled palette's outline includes the edges of its wells, so the stroke draws rings around
  // them as well. Adding the wells fills these rings and gives solid dots of radius 0.07 + 0.035 =
  // 0.105.
  return stroked(fill, 0.07).united(paletteWells());
}

QPainterPath textBubble() {
  QPainterPath lines;
  lines.addPath(polyline({{0.24, 0.34}, {0.76, 0.34}}));
  lines.addPath(polyline({{0.24, 0.5}, {0.6, 0.5}}));
  return speechBubble().subtracted(stroked(lines, 0.07));
}

QPainterPath trash() {
  QPainterPath lines;
  lines.addPath(polyline({{0.12, 0.24}, {0.88, 0.24}}));
  lines.addPath(polyline({{0.38, 0.24}, {0.38, 0.1}, {0.62, 0.1}, {0.62, 0.24}}));
  lines.addPath(polyline({{0.2, 0.24}, {0.26, 0.9}, {0.74, 0.9}, {0.8, 0.24}}));
  lines.addPath(polyline({{0.42, 0.4}, {0.42, 0.74}}));
  lines.addPath(polyline({{0.58, 0.4}, {0.58, 0.74}}));
  return stroked(lines, 0.07);
}

// A brush leaning to the lower left.
QPainterPath paintbrush() {
  // The handle's lower end lies on the straight edge that closes the tuft, from (0.52, 0.64) to
  // (0.4, 0.5), so the two parts join.
  QPainterPath handle = stroked(polyline({{0.86, 0.12}, {0.46, 0.56}}), 0.1);
  QPainterPath tuft;
  tuft.moveTo(0.4, 0.5);
  tuft.cubicTo(0.24, 0.5, 0.2, 0.64, 0.2, 0.74);
  tuft.cubicTo(0.2, 0.84, 0.14, 0.88, 0.08, 0.9);
  tuft.cubicTo(0.3, 0.94, 0.5, 0.86, 0.52, 0.64);
  tuft.closeSubpath();
  return handle.united(tuft);
}

using Factory = std::function<QPainterPath()>;

// Builds the whole table on the first call, whichever name is asked for, and returns the same one
// afterwards. A function-local static is initialised once even when threads race for it, and the
// map is const, so later calls only read. Outlines stay in unit coordinates; scaling is left to
// symbolPath().
const QHash<QString, QPainterPath>& unitSymbols() {
  static const QHash<QString, QPainterPath> symbols = [] {
    // A new symbol needs a function and a row here. Functions that take a flag are wrapped in a
    // lambda, because a Factory is called without arguments.
    const std::pair<const char*, Factory> table[] = {
        {"figure.run", figureRun},
        {"xmark", xmark},
        {"gift.fill", giftFill},
        {"checkmark", checkmark},
        {"checkmark.circle.fill", checkmarkCircleFill},
        {"checkmark.circle", checkmarkCircle},
        {"xmark.circle.fill", xmarkCircleFill},
        {"square.and.arrow.up", squareAndArrowUp},
        {"circle.fill", circleFill},
        {"pause.fill", pauseFill},
        {"play.fill", playFill},
        {"stop.fill", stopFill},
        {"waveform", waveform},
        {"tray.and.arrow.down", [] { return trayAndArrowDown(false); }},
        {"tray.and.arrow.down.fill", [] { return trayAndArrowDown(true); }},
        {"arrow.down.circle.fill", arrowDownCircleFill},
        {"doc.text", docText},
        {"film", film},
        {"captions.bubble", captions},
        {"plus", plus},
        {"minus", minus},
        {"square", square},
        {"checkmark.square.fill", checkmarkSquareFill},
        {"paintpalette.fill", paintpaletteFill},
        {"pencil", pencil},
        {"arrow.clockwise", arrowClockwise},
        {"checkmark.seal", checkmarkSeal},
        {"person.fill", personFill},
        {"person.crop.circle", personCropCircle},
        {"rectangle.portrait.and.arrow.right", portraitArrowRight},
        {"text.alignleft", textAlignLeft},
        {"character.bubble", characterBubble},
        {"text.book.closed", bookClosed},
        {"minus.circle", minusCircle},
        {"plus.circle", plusCircle},
        {"ellipsis", ellipsis},
        {"exclamationmark.icloud", exclamationCloud},
        {"envelope", envelope},
        {"number", numberSign},
        {"lock", lockShape},
        {"lock.badge.checkmark", lockBadgeCheckmark},
        {"eye", [] { return eye(false); }},
        {"eye.slash", [] { return eye(true); }},
        {"chevron.left", chevronLeft},
        {"chevron.up", chevronUp},
        {"chevron.down", chevronDown},
        {"tray", tray},
        {"megaphone.fill", megaphoneFill},
        {"checkmark.shield", checkmarkShield},
        {"exclamationmark.circle.fill", exclamationCircleFill},
        {"minus.magnifyingglass", [] { return magnifier(false); }},
        {"plus.magnifyingglass", [] { return magnifier(true); }},
        {"rectangle.stack", rectangleStack},
        {"arrow.left.arrow.right", arrowLeftArrowRight},
        {"checklist", checklist},
        {"triangle.fill", [] { return triangleFill(false); }},
        {"exclamationmark.triangle.fill", [] { return triangleFill(true); }},
        {"arrow.uturn.backward", [] { return uturn(true); }},
        {"arrow.uturn.forward", [] { return uturn(false); }},
        {"gobackward.5", [] { return circleArrow(true); }},
        {"goforward.5", [] { return circleArrow(false); }},
        {"repeat.circle", [] { return repeatCircle(false); }},
        {"repeat.circle.fill", [] { return repeatCircle(true); }},
        {"waveform.badge.plus", [] { return waveformBadge(true); }},
        {"waveform.badge.minus", [] { return waveformBadge(false); }},
        {"magnifyingglass", magnifyingGlass},
        {"text.badge.plus", textBadgePlus},
        {"tray.full", trayFull},
        {"arrow.down.to.line.compact", arrowDownToLine},
        {"bell", bell},
        {"pip.enter", pipEnter},
        {"square.stack.3d.up.fill", stackFill},
        {"ellipsis.circle", ellipsisCircle},
        {"exclamationmark.circle", exclamationCircle},
        {"square.and.arrow.down", squareAndArrowDown},
        {"arrow.up.left.and.arrow.down.right", arrowsToCorners},
        {"paintpalette", paintpaletteOutline},
        {"text.bubble", textBubble},
        {"trash", trash},
        {"paintbrush", paintbrush},
    };
    QHash<QString, QPainterPath> map;
    // insert() replaces an existing entry, so if a name appears twice in the table the later row
    // wins.
    for (const auto& [name, make] : table) map.insert(QString::fromLatin1(name), make());
    return map;
  }();
  return symbols;
}

}  // namespace

// Lets callers tell an unknown name from a known one, since painting an unknown name silently
// draws nothing.
bool hasSymbol(const QString& name) { return unitSymbols().contains(name); }

// Returns the outline scaled to a square of `size` with its origin at the top left. An unknown
// name gives an empty path.
QPainterPath symbolPath(const QString& name, double size) {
  const auto found = unitSymbols().constFind(name);
  if (found == unitSymbols().constEnd()) return {};
  QTransform scale;
  scale.scale(size, size);
  return scale.map(*found);
}

void paintSymbol(QPainter& painter, const QString& name, const QRectF& frame, double symbolSize,
                 const QColor& tint) {
  // The symbol is a square that never exceeds the frame's shorter side. A symbol size of 20 in a
  // frame of 30 by 16 gives an em of 16.
  const double em = std::min({symbolSize, frame.width(), frame.height()});
  const QPainterPath path = symbolPath(name, em);
  // The size needs its own test: a known symbol scaled to zero still has path elements, so
  // isEmpty() does not catch it.
  if (path.isEmpty() || em <= 0) return;
  // The hint and the translation must not leak into the caller's later drawing, hence the save and
  // restore around them.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Centres the unit square, not the visible ink, so symbols keep the offsets they were drawn
  // with. In the frame of 30 by 16 at the origin, the em of 16 starts at (15 - 8, 8 - 8) = (7, 0).
  painter.translate(frame.center() - QPointF(em / 2, em / 2));
  painter.fillPath(path, tint);
  painter.restore();
}

QImage iconImage(const QString& systemName, double size, const QColor& tint, double devicePixelRatio,
                 double symbolSize) {
  // Written as negated comparisons so that NaN is rejected along with zero and negative values;
  // the result is then a null image.
  if (!(size > 0) || !(devicePixelRatio > 0)) return {};
  // Rounds up so the last partly covered pixel is kept: 15 points at a ratio of 1.5 are 22.5
  // pixels and give a side of 23.
  const int side = int(std::ceil(size * devicePixelRatio));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  // With the ratio set before the painter is opened, the drawing below works in points and Qt
  // scales it to pixels.
  image.setDevicePixelRatio(devicePixelRatio);
  // A new QImage has undefined pixels, so it must be cleared before painting. An unknown symbol
  // name thus yields a fully transparent image of the normal size, not a null one.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintSymbol(painter, systemName, QRectF(0, 0, size, size), symbolSize, tint);
  return image;
}

SymbolItem::SymbolItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // Purely visual: the item takes no mouse buttons, so presses go to whatever lies beneath it.
  setAcceptedMouseButtons(Qt::NoButton);
  setAntialiasing(true);
  setImplicitSize(size_, size_);  // naturalSize() is not virtual yet here
}

void SymbolItem::setName(const QString& name) {
  // Setting the same value again does nothing, which spares a repaint and keeps QML bindings from
  // triggering each other endlessly. The other setters do the same, and all of them share the one
  // changed() signal.
  if (name_ == name) return;
  name_ = name;
  update();
  Q_EMIT changed();
}

void SymbolItem::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  update();
  Q_EMIT changed();
}

void SymbolItem::setSize(double size) {
  if (size_ == size) return;
  size_ = size;
  // Unlike the name and the colour, the size can affect the layout, so the implicit size is
  // brought up to date before listeners hear of the change.
  updateImplicitSize();
  update();
  Q_EMIT changed();
}

void SymbolItem::paint(QPainter* painter) {
  // Its natural frame centred in the item; the symbol never outgrows the frame.
  const QSizeF frame = naturalSize();
  // If the item is smaller than the frame the offset turns negative and the symbol stays centred:
  // a width of 10 with a frame of 16 gives -3.
  paintSymbol(*painter, name_, QRectF(QPointF((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame),
              size_, color_);
}

IconImageItem::IconImageItem(QQuickItem* parent) : SymbolItem(parent) {
  setSize(kDefaultSymbolSize);
  // The object is an IconImageItem by now, so virtual calls reach its own overrides, unlike in the
  // base constructor. The call is needed in addition to setSize(), which returns early without
  // updating anything if the size already has this value.
  updateImplicitSize();
}

void IconImageItem::setSide(double side) {
  if (side_ == side) return;
  // Leaves the symbol's own size alone; if the frame becomes smaller than the symbol,
  // paintSymbol() shrinks the drawing to fit.
  side_ = side;
  updateImplicitSize();
  update();
  Q_EMIT changed();
}

}  // namespace vorlane
