/*
 * Draws the ruler, the main and translation lanes and the overlay tracks in content coordinates,
 * skipping what lies outside the exposed rectangle. For the main and translation rows, `faces`
 * first turns the model into positioned, coloured blocks, and `paintMainLane` then draws them.
 * Hover lookup in the lanes item calls `faces` too, so a change there moves both the picture and
 * the help areas. Overlay blocks are placed and drawn directly from the model. The playhead is not
 * part of `paint`; it has its own rectangle and drawing functions.
 */
#include "ui/timeline/timeline_lanes_painter.h"

#include "appearance/continuous_corners.h"
#include "appearance/skin_palette.h"
#include "platform/text/interface_fonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}
QColor white(double opacity) { return rgb(1, 1, 1, opacity); }

bool isForest(AppSkin skin) { return skin == AppSkin::forest; }

struct LaneColours {
  QColor lane, base, active;
};

// Outside the forest skin both rows share their block colours and differ here only in lane
// opacity; `faces` then applies a separate opacity per row and state.
LaneColours laneColours(AppSkin skin, bool secondary) {
  if (isForest(skin))
    return {at(Color::forestDeep1(), secondary ? 0.55 : 0.78),
            secondary ? rgb(0.26, 0.47, 0.38) : rgb(0.42, 0.76, 0.6),
            secondary ? Color::forestPinkDeep() : Color::forestPink()};
  return {rgb(0.66, 0.66, 0.67, secondary ? 0.12 : 0.16), rgb(0.8, 0.8, 0.81), rgb(0.68, 0.68, 0.7)};
}

QFont systemFont(double pixelSize, QFont::Weight weight) {
  QFont font = QGuiApplication::font();
  // Pixel sizes are whole numbers in QFont, so fractions are rounded to the nearest one.
  font.setPixelSize(int(std::lround(pixelSize)));
  font.setWeight(weight);
  return font;
}

// Inside border of a rounded shape: the path inset by half the line width.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width) {
  if (colour.alpha() == 0) return;
  // The radius shrinks with the inset to keep the border parallel to the shape's edge. A 1.5 pt
  // line on a radius of 4 runs 0.75 pt inside with a radius of 3.25.
  const double half = width / 2;
  painter.setPen(QPen(colour, width));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(continuousRoundedRect(rect.adjusted(half, half, -half, -half), std::max(radius - half, 0.0)));
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QBrush& brush) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.drawPath(continuousRoundedRect(rect, radius));
}

// A trim handle: a hit area `width` wide whose leading edge sits 5 pt out
// from the block's edge, holding a 2 × 15 pt capsule.
void paintHandle(QPainter& painter, double edge, bool leading, double centreY, double areaWidth, double opacity) {
  // For an edge at 100 and an area of 12, a leading area starts at 95 and its capsule covers 100
  // to 102. A trailing area starts at 93 and its capsule covers 98 to 100. Both capsules therefore
  // lie just inside the block.
  const double areaLeft = leading ? edge - 5 : edge + 5 - areaWidth;
  const QRectF capsule(areaLeft + areaWidth / 2 - 1, centreY - 7.5, 2, 15);
  painter.setPen(Qt::NoPen);
  painter.setBrush(white(opacity));
  painter.drawRoundedRect(capsule, 1, 1);
}

// The inset above and below plus the body must add up to `mainLaneHeight`: 3 + 39 + 3 = 45. The
// lane background uses these two, while faces and handles are centred with the full height.
constexpr double kMainLaneInset = 3;
constexpr double kMainLaneBody = 39;

}  // namespace

// `TimelineLanesItem::setModel` skips the repaint when this returns true, so a field that affects
// the picture has to be compared here or its changes stay invisible. The layout's `fitWidth` is
// left out because no drawing code reads it.
bool TimelineLanesModel::operator==(const TimelineLanesModel& o) const {
  return layout.duration == o.layout.duration && layout.width == o.layout.width && layout.scale == o.layout.scale &&
         skin == o.skin && bilingual == o.bilingual && extraTrackCount == o.extraTrackCount &&
         activeTrack == o.activeTrack && lines == o.lines && selected == o.selected && overlapping == o.overlapping &&
         currentID == o.currentID && overlays == o.overlays && selectedOverlayID == o.selectedOverlayID &&
         marqueeStartX == o.marqueeStartX && marqueeCurrentX == o.marqueeCurrentX &&
         marqueeSecondary == o.marqueeSecondary;
}

QString TimelineLanesPainter::overlayBlockHelp(int track, double start, double end, const QString& text) {
  // The track number is filled in first, then the times and the text together in one call. A block
  // text that itself contains something like "%2" is therefore not replaced again.
  return QStringLiteral("字幕轨 %1 · %2–%3  %4（右键可换轨或删除）")
      .arg(track)
      .arg(timelineTimeLabel(start), timelineTimeLabel(end), text);
}

QString TimelineLanesPainter::overlayLaneHint(int track) {
  return QStringLiteral("字幕轨 %1 · 把字幕块拖到这里；按住 Alt 拖动是复制").arg(track);
}

// Returns the main row's faces first, then the translation row's when bilingual, each in the order
// of `model.lines`. `x0` and `x1` are content points. Callers widen them, because the test below
// looks at a line's time span and not at its possibly wider face.
std::vector<TimelineLaneFace> TimelineLanesPainter::faces(const TimelineLanesModel& model, double x0, double x1) {
  std::vector<TimelineLaneFace> out;
  const TimelineLaneLayout& layout = model.layout;
  const double p = layout.scale;
  const int rows = model.bilingual ? 2 : 1;
  for (int row = 0; row < rows; ++row) {
    const bool secondary = row == 1;
    const LaneColours colours = laneColours(model.skin, secondary);
    const double top = secondary ? TimelineLaneLayout::translationLaneTop() : TimelineLaneLayout::mainLaneTop();
    const double faceTop = top + (TimelineLaneLayout::mainLaneHeight - TimelineBlockFace::height) / 2;
    for (std::size_t i = 0; i < model.lines.size(); ++i) {
      const TimelineLanesModel::Line& line = model.lines[i];
      const bool selected = model.selected.contains(line.id);
      // Selected lines are returned even when they are far outside the range, so callers must not
      // assume that each face is visible. For the others, merely touching the range is enough.
      if (!selected && !(x0 <= line.end * p && x1 >= line.start * p)) continue;
      // The neighbour is the next entry in the list, whatever its time. `mainBlock` uses its start
      // to limit how far a short line's face may grow; the last line is limited by the content's
      // end instead.
      const std::optional<double> next =
          i + 1 < model.lines.size() ? std::optional(model.lines[i + 1].start) : std::nullopt;
      const TimelineLaneLayout::BlockGeometry g = layout.mainBlock(line.start, line.end, next);
      // The current line is highlighted like a selected one, but only selected lines get trim
      // handles.
      const bool active = selected || model.currentID == line.id;
      TimelineLaneFace face;
      face.id = line.id;
      face.secondary = secondary;
      face.origin = QPointF(g.x, faceTop);
      // The placeholder stands in only for an absent translation; one that is present but empty
      // keeps its empty label.
      face.face.label = secondary ? line.translation.value_or(QString::fromUtf8(missingTranslation)) : line.text;
      face.face.width = g.faceWidth;
      face.face.active = active;
      if (isForest(model.skin)) {
        face.face.fill = active ? colours.active : at(colours.base, secondary ? 0.96 : 1);
        face.face.stroke = active ? at(Color::forestBlush(), 0.8) : at(Color::forestMintLight(), 0.55);
      } else {
        face.face.fill = active ? at(colours.active, 0.68) : at(colours.base, secondary ? 0.32 : 0.42);
        face.face.stroke = white(active ? 0.62 : 0.78);
      }
      face.face.overlapping = model.overlapping.contains(line.id);
      face.face.skin = model.skin;
      face.face.help = QStringLiteral("拖动中间移动；拖动左右手柄裁剪 · ") + timelineTimeLabel(line.start) + u'–' +
                       timelineTimeLabel(line.end) + QStringLiteral("  ") + face.face.label;
      // The dot for a line's own style appears once, in the main row, and is not repeated on its
      // translation.
      face.badge = !secondary && line.ownStyle;
      face.handles = selected;
      out.push_back(std::move(face));
    }
  }
  return out;
}

void TimelineLanesPainter::paint(QPainter& painter, const TimelineLanesModel& model, const QRectF& exposed,
                                 double devicePixelRatio) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  paintRuler(painter, model, exposed);
  paintMainLane(painter, model, false, exposed, devicePixelRatio);
  if (model.bilingual) paintMainLane(painter, model, true, exposed, devicePixelRatio);
  // Extra tracks are numbered from 2, so two of them are tracks 2 and 3.
  // `TimelineLanesItem::helpAt` walks the same range.
  for (int track = 2; track <= model.extraTrackCount + 1; ++track)
    paintOverlayTrackLane(painter, model, track, TimelineLaneLayout::overlayLaneTop(track, model.bilingual), exposed);
  painter.restore();
}

void TimelineLanesPainter::paintRuler(QPainter& painter, const TimelineLanesModel& model, const QRectF& exposed) {
  const TimelineLaneLayout& layout = model.layout;
  const QRectF ruler(0, 0, layout.width, TimelineLaneLayout::rulerHeight);
  if (!ruler.intersects(exposed)) return;
  painter.fillRect(ruler.intersected(exposed), white(0.075));
  const bool forest = isForest(model.skin);
  const QColor ink = skinBodyInk(model.skin);
  const QColor labelColour = forest ? white(0.86) : at(ink, 0.96);
  const QColor tickColour = forest ? white(0.28) : at(ink, 0.96 * 0.28);
  QFont font(InterfaceFonts::monospaceFamily());
  font.setPixelSize(12);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  const double labelHeight = metrics.height();
  // Measures with the very font the labels are drawn in. `ticks` needs these widths to leave out a
  // label that would run into the end label.
  const auto labelWidth = [&](const QString& label) { return metrics.horizontalAdvance(label); };
  for (const TimelineLaneLayout::Tick& tick : layout.ticks(exposed.left(), exposed.right(), labelWidth)) {
    const double x = tick.labelX;
    // `ticks` also returns ticks from half a window to either side, so those out of sight are
    // dropped here. The 60 pt allowance keeps a label that begins left of the view but still
    // reaches into it.
    if (x + 60 < exposed.left() || x > exposed.right()) continue;
    painter.setPen(labelColour);
    // drawText takes the baseline, so adding the ascent puts the top of the text 2 pt below the
    // ruler's top.
    painter.drawText(QPointF(x, 2 + metrics.ascent()), tick.label);
    // The mark is drawn at the label's left edge and not at the tick's own x. At time 0 it stands
    // at 4, and at the end it moves inside together with its label.
    painter.fillRect(QRectF(x, 2 + labelHeight + 2, 1, 5), tickColour);
  }
}

void TimelineLanesPainter::paintMainLane(QPainter& painter, const TimelineLanesModel& model, bool secondary,
                                         const QRectF& exposed, double devicePixelRatio) {
  const TimelineLaneLayout& layout = model.layout;
  const double top = secondary ? TimelineLaneLayout::translationLaneTop() : TimelineLaneLayout::mainLaneTop();
  const QRectF lane(0, top + kMainLaneInset, layout.width, kMainLaneBody);
  // Tests the full 45 pt row, widened by 8 pt at both ends, rather than just the lane body.
  if (!lane.adjusted(-8, -kMainLaneInset, 8, kMainLaneInset).intersects(exposed)) return;
  const LaneColours colours = laneColours(model.skin, secondary);
  painter.save();
  // Confines blocks, handles and the marquee to the lane body. The save above and the restore at
  // the end keep this clip from reaching the next lane.
  painter.setClipRect(lane.intersected(exposed.adjusted(-2, -2, 2, 2)));
  // The lane is as wide as the content; only its visible part is drawn, with
  // the rounded ends where they are on screen.
  fillRounded(painter, lane, 5, colours.lane);
  if (isForest(model.skin)) {
    strokeInside(painter, lane, 5, at(Color::forestMint(), secondary ? 0.14 : 0.22), 1);
    // Both points share the same x, so the shade runs straight down. It fades from the top edge to
    // nothing at 35% of the height, about 13.7 of 39 pt, and the rest of the lane stays untouched.
    QLinearGradient shade(QPointF(lane.center().x(), lane.top()),
                          QPointF(lane.left() + lane.width() * 0.5, lane.top() + lane.height() * 0.35));
    shade.setColorAt(0, rgb(0, 0, 0, 0.28));
    shade.setColorAt(1, rgb(0, 0, 0, 0));
    fillRounded(painter, lane, 5, shade);
  }
  // The 30 pt margins bring in lines whose time span ends just off screen while their widened face
  // still shows.
  std::vector<TimelineLaneFace> faces = TimelineLanesPainter::faces(model, exposed.left() - 30, exposed.right() + 30);
  // Active blocks above the others.
  std::stable_partition(faces.begin(), faces.end(), [](const TimelineLaneFace& f) { return !f.face.active; });
  const double centreY = top + TimelineLaneLayout::mainLaneHeight / 2;
  for (const TimelineLaneFace& face : faces) {
    // `faces` returns both rows on each call, so the other row's are skipped here.
    if (face.secondary != secondary) continue;
    faceCache_.paint(painter, face.origin, face.face, devicePixelRatio);
    if (face.badge) {
      // A 7 pt box set 2 pt in from the face's top right corner. The ellipse is inset by half the
      // pen width so that its outline stays within the box.
      const QRectF dot(face.origin.x() + face.face.width - 7 - 2, face.origin.y() + 2, 7, 7);
      painter.setPen(QPen(white(0.9), 1));
      painter.setBrush(rgb(1, 0.72, 0.2));
      painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (face.handles) {
      paintHandle(painter, face.origin.x(), true, centreY, 12, 0.9);
      paintHandle(painter, face.origin.x() + face.face.width, false, centreY, 12, 0.9);
    }
  }
  // The marquee shows only in the row the model names, and only once both ends are set.
  if (model.marqueeSecondary == secondary && model.marqueeStartX && model.marqueeCurrentX) {
    const double s = *model.marqueeStartX;
    const double c = *model.marqueeCurrentX;
    // The drag may go either way: from 300 back to 220 gives a box from 220 to 300. The width is
    // at least 1, so a marquee that has not moved yet is still visible.
    const QRectF marquee(std::min(s, c), centreY - 12.5, std::max(std::abs(c - s), 1.0), 25);
    const QColor accent = skinAccentAlt(model.skin);
    fillRounded(painter, marquee, 4, at(accent, 0.18));
    strokeInside(painter, marquee, 4, at(accent, 0.92), 1);
  }
  painter.restore();
}

void TimelineLanesPainter::paintOverlayTrackLane(QPainter& painter, const TimelineLanesModel& model, int track,
                                                 double top, const QRectF& exposed) {
  const TimelineLaneLayout& layout = model.layout;
  const double height = TimelineLaneLayout::overlayLaneHeight;
  const QRectF lane(0, top, layout.width, height);
  if (!lane.adjusted(-8, 0, 8, 0).intersects(exposed)) return;
  const bool active = model.activeTrack == track;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  fillRounded(painter, lane, 5, rgb(1, 0.78, 0.2, active ? 0.24 : 0.12));
  if (active) strokeInside(painter, lane, 5, at(skinAccentAlt(model.skin), 0.6), 1);

  // Holds pointers into `model.overlays`, valid because the model is constant for the whole call.
  // Sorting them leaves the model's order alone.
  std::vector<const TimelineBlock*> blocks;
  for (const TimelineBlock& block : model.overlays)
    if (block.track == track) blocks.push_back(&block);
  // An empty track shows a hint in place of blocks. This early return needs its own restore to
  // balance the save above.
  if (blocks.empty()) {
    const QFont font = systemFont(11, QFont::Normal);
    painter.setFont(font);
    painter.setPen(at(skinBodyInk(model.skin), 0.96 * 0.8));
    const QFontMetricsF metrics(font);
    painter.drawText(QPointF(8, top + (height - metrics.height()) / 2 + metrics.ascent()), overlayLaneHint(track));
    painter.restore();
    return;
  }
  // The selected block above the others.
  std::stable_partition(blocks.begin(), blocks.end(),
                        [&](const TimelineBlock* b) { return model.selectedOverlayID != b->id; });
  const QColor ink = rgb(0.25, 0.15, 0);
  for (const TimelineBlock* block : blocks) {
    const TimelineLaneLayout::BlockGeometry g = layout.overlayBlock(block->start, block->end);
    const QRectF rect(g.x, top, g.width, height);
    const bool selected = model.selectedOverlayID == block->id;
    if (!rect.adjusted(-8, 0, 8, 0).intersects(exposed)) continue;
    fillRounded(painter, rect, 4, rgb(1, 0.8, 0.24, selected ? 1 : 0.82));
    // The weight depends on the selection, so the metrics are taken per block; eliding and
    // vertical centring both rely on them.
    const QFont font = systemFont(13, selected ? QFont::Bold : QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(ink);
    const QFontMetricsF metrics(font);
    // Leaves 6 pt free on each side of the text: a 50 pt block has 38 pt for its label. Blocks
    // narrower than 12 pt get a limit of 0, never a negative one.
    const QString text = metrics.elidedText(block->label, Qt::ElideRight, std::max(g.width - 12, 0.0));
    if (!text.isEmpty()) {
      // The clip applies to the text alone. Without this inner pair it would carry over to the
      // border and to the blocks drawn afterwards, which lie elsewhere.
      painter.save();
      painter.setClipRect(rect);
      painter.drawText(QPointF(g.x + 6, top + (height - metrics.height()) / 2 + metrics.ascent()), text);
      painter.restore();
    }
    if (selected) {
      strokeInside(painter, rect, 4, white(1), 1.5);
      paintHandle(painter, rect.left(), true, top + height / 2, 12, 0.95);
      paintHandle(painter, rect.right(), false, top + height / 2, 12, 0.95);
    } else {
      strokeInside(painter, rect, 4, rgb(0, 0, 0, 0.18), 1);
    }
  }
  painter.restore();
}

QRectF TimelineLanesPainter::playheadRect(double time, const TimelineLaneLayout& layout, int laneCount) {
  // The left edge of the 1.5 pt line, half its width before the time's position so that the line
  // is centred on it. At 30 s of 60 s over 1440 pt it is 719.25. A time that is not finite counts
  // as 0; one beyond the duration is not held back.
  const double x = (std::isfinite(time) ? time : 0) / std::max(layout.duration, 0.01) * layout.width - 0.75;
  // The triangle is 8 pt wide over the 1.5 pt line.
  return QRectF(x - 4, 16, 9.5, laneCount * 32 + 23);
}

// `x` is the line's left edge, which is the left of `playheadRect` plus 4. The two functions must
// change together: with two lanes both the rectangle and the line end at 103, and the triangle
// keeps 0.75 pt of room on either side.
void TimelineLanesPainter::paintPlayhead(QPainter& painter, double x, int laneCount) {
  const QColor colour = rgb(0.2, 0.4, 0.78, 0.92);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(QRectF(x, 17, 1.5, laneCount * 32 + 22), colour);
  QPainterPath triangle;
  // Back to the line's centre, so the triangle's tip points at the exact time.
  const double cx = x + 0.75;
  triangle.moveTo(cx - 4, 16);
  triangle.lineTo(cx + 4, 16);
  triangle.lineTo(cx, 23);
  triangle.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(rgb(0.2, 0.4, 0.78));
  painter.drawPath(triangle);
  painter.restore();
}

}  // namespace vorlane
