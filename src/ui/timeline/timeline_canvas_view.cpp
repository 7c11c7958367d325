/*
 * Turns mouse input on the timeline into edit results and works out the previews drawn meanwhile.
 * The canvas keeps the blocks, selection and geometry last accepted by update; a press finds the
 * block under the pointer and fills drag_, movement recomputes the preview from the press, and the
 * release reports the outcome. Blocks are not edited here: they stay as given until update brings
 * a changed model. Between a drop and that model, pending_ holds the dropped positions so that
 * feedback can go on drawing them. Edits, redraws and autoscroll requests leave through callbacks,
 * which may be unset.
 */
#include "ui/timeline/timeline_canvas_view.h"

#include "core/scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

QColor rgba(double r, double g, double b, double a) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
QColor white(double a) { return rgba(1, 1, 1, a); }
QColor black(double a) { return rgba(0, 0, 0, a); }

}  // namespace

// Skins other than forest share the second set of colours, and the playhead colour is the same for
// both sets.
TimelineCanvasView::Palette TimelineCanvasView::Palette::forSkin(AppSkin skin) {
  Palette p;
  if (skin == AppSkin::forest) {
    p.under = rgba(0.064, 0.172, 0.135, 1);
    p.active = rgba(0.945, 0.44, 0.625, 1);
    p.activeStroke = rgba(0.97, 0.7, 0.8, 0.8);
    p.activeText = white(0.98);
    p.gloss = 0.18;
    p.shadow = black(0.42);
  } else {
    p.under = white(0.55);
    p.active = rgba(0.68, 0.68, 0.7, 0.68);
    p.activeStroke = white(0.62);
    p.activeText = rgba(0.13, 0.13, 0.15, 0.98);
    p.gloss = 0.32;
    p.shadow = rgba(0.32, 0.32, 0.33, 0.14);
  }
  p.playhead = rgba(0.2, 0.4, 0.78, 1);
  return p;
}

TimelineCanvasView::Modifiers TimelineCanvasView::Modifiers::fromQt(Qt::KeyboardModifiers modifiers) {
  // Command is Ctrl and Option is Alt; Ctrl+Alt counts as both, since window
  // managers take Alt-drag for themselves.
  return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
          modifiers.testFlag(Qt::AltModifier)};
}

TimelineCanvasView::TimelineCanvasView(Scheduler& scheduler) : scheduler_(scheduler) {}

// Callbacks queued by holdAndReport may outlive the canvas and hold its raw address; they test
// this flag before touching it.
TimelineCanvasView::~TimelineCanvasView() { *alive_ = false; }

void TimelineCanvasView::redraw(bool wholeCanvas) {
  if (onRedraw) onRedraw(wholeCanvas);
}

// The pointer leads into blocks_, so it must not be kept across an update, which replaces that
// vector.
const TimelineBlock* TimelineCanvasView::blockWithID(const QUuid& id) const {
  for (const TimelineBlock& b : blocks_) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

void TimelineCanvasView::report(const TimelineEditResult& result) {
  if (onEdit) onEdit(result);
}

// Keeps the left edges of track one in points, sorted for the binary search in blockHit. They
// depend on both the blocks and the scale, so a change of either must come through here.
void TimelineCanvasView::refreshTrackOneStarts() {
  const double pps = geometry_.pointsPerSecond();
  trackOneStarts_.clear();
  for (const TimelineBlock& b : blocks_) {
    if (b.track == 1) trackOneStarts_.push_back(b.start * pps);
  }
  std::sort(trackOneStarts_.begin(), trackOneStarts_.end());
}

void TimelineCanvasView::update(LayerModel model) {
  // Taken even during a drag, so the release reports to the latest callback although the rest of
  // the model is refused.
  onEdit = std::move(model.onEdit);
  // While a drag runs the canvas keeps the model of the press.
  if (drag_) return;
  TimelineGeometry geometry;
  // The floors keep an empty or zero-sized model from giving a geometry without duration, width or
  // tracks.
  geometry.duration = std::max(model.duration, 0.01);
  geometry.width = std::max(model.width, 1.0);
  geometry.trackCount = std::max(model.trackCount, 1);
  geometry.bilingual = model.bilingual;
  // Compared before the moves below, which leave the model's containers unusable for a comparison.
  const bool changed = model.blocks != blocks_ || model.selected != selected_ || model.activeTrack != activeTrack_ ||
                       model.skin != skin_ || !(geometry == geometry_);
  blocks_ = std::move(model.blocks);
  selected_ = std::move(model.selected);
  activeTrack_ = model.activeTrack;
  skin_ = model.skin;
  geometry_ = geometry;
  // An unchanged model leaves the held positions alone, so sending the same one again after a drop
  // does not make the blocks jump back. A changed model ends the hold.
  if (!changed) return;
  refreshTrackOneStarts();
  pending_.clear();
  pendingMoved_.clear();
  redraw(true);
}

// --- hit test ---

std::optional<TimelineCanvasView::Hit> TimelineCanvasView::blockHit(QPointF p) const {
  const std::vector<TimelineGeometry::Lane> lanes = geometry_.lanes();
  int translationRow = -1;
  for (size_t i = 0; i < lanes.size(); ++i) {
    if (lanes[i].translationRow) translationRow = static_cast<int>(i);
  }
  const auto widened = [&](QRectF r) {
    // Searching from half a point past the left edge skips the block's own start. With a left edge
    // at 100 and the next start at 120, a narrow block can widen to at most 18 points, leaving a
    // gap of 2; a block already wider keeps its width.
    const auto next = std::upper_bound(trackOneStarts_.begin(), trackOneStarts_.end(), r.left() + 0.5);
    const double nextX = next == trackOneStarts_.end() ? geometry_.width : *next;
    r.setWidth(std::max(r.width(), std::min(nextX - r.left() - 2, widenedHitWidth)));
    return r;
  };
  const auto contains = [&](const QRectF& r) { return r.adjusted(-2, -4, 2, 4).contains(p); };

  std::optional<Hit> best;
  QRectF bestRect;
  bool bestSelected = false;
  const double pps = geometry_.pointsPerSecond();
  for (const TimelineBlock& b : blocks_) {
    // Across from the point on the time axis (widened included): no hit, and
    // far cheaper to tell than the selection lookup and the lane geometry.
    const double left = b.start * pps;
    // The reach has to cover whatever the exact test below could accept, or a block would be
    // passed over before that test sees it.
    const double reach = std::max({b.end * pps - left - 1, 3.0, b.track == 1 ? widenedHitWidth : 0.0});
    if (p.x() < left - 2 || p.x() > left + reach + 2) continue;
    const bool isSelected = selected_.contains(b.id);
    // If an unselected block, then two selected ones lie under the point, the first selected one
    // is returned: it replaces the unselected hit, and after that nothing replaces it.
    if (best && (bestSelected || !isSelected)) continue;  // a selected block wins, else the first
    QRectF rect = geometry_.blockRect(b);
    std::optional<QRectF> hit;
    if (b.track == 1) {
      rect = widened(rect);
      if (contains(rect)) {
        hit = rect;
      } else if (geometry_.bilingual && translationRow >= 0) {
        // With two languages a track-one block can also be grabbed in the translation row, over
        // the same horizontal span as its main row.
        QRectF row = rect;
        row.moveTop(geometry_.laneTop(translationRow) + 9);
        if (contains(row)) hit = row;
      }
    } else if (contains(rect)) {
      hit = rect;
    }
    if (!hit) continue;
    best = Hit{b, DragKind::move};
    bestRect = *hit;
    bestSelected = isSelected;
  }
  if (!best) return std::nullopt;
  // Trimming needs a selected block of sufficient width; elsewhere the press stays a move. The
  // edges are those of the hit rectangle, so widening moves the right handle too.
  if (bestSelected && bestRect.width() >= trimMinimumWidth) {
    if (p.x() <= bestRect.left() + trimHandle) {
      best->kind = DragKind::trimLeft;
    } else if (p.x() >= bestRect.right() - trimHandle) {
      best->kind = DragKind::trimRight;
    }
  }
  return best;
}

// --- gestures ---

void TimelineCanvasView::mouseDown(QPointF p, Modifiers modifiers) {
  const std::optional<Hit> hit = blockHit(p);
  DragState state;
  state.origin = p;
  if (!hit) {
    const bool ruler = p.y() < TimelineGeometry::rulerHeight;
    state.kind = ruler ? DragKind::seek : DragKind::marquee;
    state.startTrack = geometry_.track(p.y());
    drag_ = state;
    // The ruler seeks on the press itself, without waiting for the drag distance, so mouseUp has
    // nothing to add for this kind.
    if (ruler) report(TimelineEditResult{TimelineEditResult::Seek{geometry_.time(p.x()), activeTrack_}});
    return;
  }
  const TimelineBlock& b = hit->block;
  state.kind = hit->kind;
  state.anchorID = b.id;
  // Pressing a selected block takes the whole selection along; pressing an unselected one moves
  // that block alone.
  state.moving = selected_.contains(b.id) ? selected_ : QSet<QUuid>{b.id};
  state.startTrack = b.track;
  drag_ = state;
  // A plain press shows its selection at once. With shift or command the selection is left alone,
  // and the click reported on release carries the modifiers.
  if (!selected_.contains(b.id) && !modifiers.shift && !modifiers.command) {
    selected_ = {b.id};
    redraw(true);
  }
}

void TimelineCanvasView::mouseDragged(QPointF p, Modifiers) {
  if (!drag_) return;
  DragState& d = *drag_;
  if (!d.started) {
    // Until this distance is reached the press still counts as a click. Once started it stays a
    // drag, even if the pointer returns to its origin.
    if (std::hypot(p.x() - d.origin.x(), p.y() - d.origin.y()) < dragDistance) return;
    d.started = true;
  }
  if (onAutoscroll) onAutoscroll(p);
  // Measured from the press, not from the last event, because the previews are computed from the
  // unmoved blocks. At 50 points per second, 100 points to the right are 2 s.
  const double dt = (p.x() - d.origin.x()) / std::max(geometry_.pointsPerSecond(), 0.0001);
  switch (d.kind) {
    case DragKind::move: {
      d.preview.clear();
      for (const auto& e : solveTimelineGroupMove(blocks_, d.moving, geometry_.track(p.y()) - d.startTrack,
                                                  geometry_.trackCount, dt, geometry_.duration)) {
        d.preview.insert(e.id, Position{e.track, e.start, e.end});
      }
      break;
    }
    case DragKind::marquee:
      d.marqueeRect = QRectF(std::min(d.origin.x(), p.x()), std::min(d.origin.y(), p.y()),
                             std::abs(p.x() - d.origin.x()), std::abs(p.y() - d.origin.y()));
      break;
    case DragKind::seek:
      report(TimelineEditResult{TimelineEditResult::Seek{geometry_.time(p.x()), activeTrack_}});
      break;
    case DragKind::trimLeft:
    case DragKind::trimRight: {
      const TimelineBlock* anchor = d.anchorID ? blockWithID(*d.anchorID) : nullptr;
      if (!anchor) break;
      std::vector<double> edges;
      for (const TimelineBlock& b : blocks_) {
        // The block's own edges are left out, or a small trim would snap back to where it began.
        if (b.id != anchor->id && b.track == anchor->track) {
          edges.push_back(b.start);
          edges.push_back(b.end);
        }
      }
      d.preview.clear();
      if (d.kind == DragKind::trimLeft) {
        const double limit = anchor->end - shortestTrim;
        const double proposed = std::max(anchor->start + dt, 0.0);
        // Limited before the snap so that the search begins at an allowed time, and again after
        // it, since a nearby edge may lie too close to the block's end. A start of 2 with dt of -3
        // proposes 0, not -1.
        const double start = std::min(limit, snapToNearestEdge(std::min(limit, proposed), edges));
        d.preview.insert(anchor->id, Position{anchor->track, start, anchor->end});
      } else {
        const double floor = anchor->start + shortestTrim;
        const double proposed = std::min(anchor->end + dt, geometry_.duration);
        // The mirror case keeps the end at least shortestTrim after the start. With a duration of
        // 60, an end at 58 and dt of 5 propose 60, not 63.
        const double end = std::max(floor, snapToNearestEdge(std::max(floor, proposed), edges));
        d.preview.insert(anchor->id, Position{anchor->track, anchor->start, end});
      }
      break;
    }
  }
  redraw(false);
}

void TimelineCanvasView::mouseUp(QPointF p, Modifiers modifiers) {
  if (!drag_) return;
  const DragState d = *drag_;
  // Cleared before anything is reported: a host that answers a report with a new model would
  // otherwise have it refused by update.
  drag_.reset();
  if (d.started) {
    switch (d.kind) {
      case DragKind::move: {
        TimelineEditResult::Move move;
        bool changed = false;
        for (auto it = d.preview.constBegin(); it != d.preview.constEnd(); ++it) {
          move.placements.push_back({it.key(), it->track, it->start, it->end});
          const TimelineBlock* b = blockWithID(it.key());
          // Dropping the group back where it was reports nothing, because one block at least must
          // change track or move by the tolerance.
          if (b && (b->track != it->track || std::abs(b->start - it->start) >= unchangedTolerance ||
                    std::abs(b->end - it->end) >= unchangedTolerance)) {
            changed = true;
          }
        }
        if (changed) {
          // The option key counts at the release, not at the press. For a copy the former places
          // get no veil, since those blocks remain.
          move.copy = modifiers.option;
          holdAndReport(TimelineEditResult{move}, d.preview, !modifiers.option);
        }
        break;
      }
      case DragKind::trimLeft:
      case DragKind::trimRight:
        if (d.anchorID && d.preview.contains(*d.anchorID)) {
          const Position& at = d.preview.value(*d.anchorID);
          holdAndReport(TimelineEditResult{TimelineEditResult::Trim{*d.anchorID, at.start, at.end}}, d.preview, true);
        }
        break;
      case DragKind::marquee: {
        QSet<QUuid> ids;
        for (const TimelineBlock& b : blocks_) {
          // Touching the rectangle is enough; a block need not lie inside it. The rectangle is the
          // one from the last drag event.
          if (geometry_.blockRect(b).intersects(d.marqueeRect)) ids.insert(b.id);
        }
        report(TimelineEditResult{TimelineEditResult::Select{ids, modifiers.command}});
        break;
      }
      case DragKind::seek:
        break;
    }
  } else if (!d.anchorID) {
    // A click on empty lane space seeks and names the track under the pointer. A click on the
    // ruler already did its seek in mouseDown.
    if (d.kind == DragKind::marquee) {
      report(TimelineEditResult{TimelineEditResult::Seek{geometry_.time(p.x()), geometry_.track(p.y())}});
    }
  } else {
    report(TimelineEditResult{TimelineEditResult::Click{*d.anchorID, modifiers.shift, modifiers.command}});
  }
  redraw(true);
}

bool TimelineCanvasView::rightMouseDown(QPointF p) {
  const std::optional<Hit> hit = blockHit(p);
  if (!hit) return false;
  report(TimelineEditResult{TimelineEditResult::ContextMenu{hit->block.id, p}});
  return true;
}

std::vector<QRectF> TimelineCanvasView::cursorZones() const {
  std::vector<QRectF> zones;
  for (const TimelineBlock& b : blocks_) {
    // Matches blockHit, which offers trimming for selected blocks only, with the same handle
    // width.
    if (!selected_.contains(b.id)) continue;
    const QRectF r = geometry_.blockRect(b);
    if (r.width() <= cursorMinimumWidth) continue;
    zones.emplace_back(r.left(), r.top(), trimHandle, 27);
    zones.emplace_back(r.right() - trimHandle, r.top(), trimHandle, 27);
  }
  return zones;
}

Qt::CursorShape TimelineCanvasView::cursorShape(QPointF p) const {
  for (const QRectF& zone : cursorZones()) {
    if (zone.contains(p)) return Qt::SizeHorCursor;
  }
  return Qt::ArrowCursor;
}

QPointF TimelineCanvasView::autoscrollStep(const QRectF& viewport, QPointF p) {
  const auto axis = [](double low, double high, double at) {
    // A viewport too small for two margins does not scroll, because the zones would overlap.
    // Elsewhere the step grows with the depth into the margin: 5 points past its inner line give a
    // step of 5, and beyond the viewport's edge it stays at the full margin.
    if (high - low <= 2 * autoscrollMargin) return 0.0;
    if (at < low + autoscrollMargin) return -std::min(low + autoscrollMargin - at, autoscrollMargin);
    if (at > high - autoscrollMargin) return std::min(at - (high - autoscrollMargin), autoscrollMargin);
    return 0.0;
  };
  return {axis(viewport.left(), viewport.right(), p.x()), axis(viewport.top(), viewport.bottom(), p.y())};
}

// --- solver ---

std::vector<TimelineEditResult::Placement> TimelineCanvasView::solveTimelineGroupMove(
    const std::vector<TimelineBlock>& blocks, const QSet<QUuid>& moving, int trackDelta, int trackCount,
    double timeDelta, double duration) {
  // One time shift and one track shift are found for the whole group, so its blocks keep their
  // spacing: the wish is clamped, snapped and clamped again, and then single blocks are fitted at
  // the media's edges.
  std::vector<const TimelineBlock*> m;
  for (const TimelineBlock& b : blocks) {
    if (moving.contains(b.id)) m.push_back(&b);
  }
  if (m.empty()) return {};
  double smallestEnd = std::numeric_limits<double>::infinity();
  double largestStart = -std::numeric_limits<double>::infinity();
  int smallestTrack = std::numeric_limits<int>::max();
  int largestTrack = std::numeric_limits<int>::min();
  for (const TimelineBlock* b : m) {
    smallestEnd = std::min(smallestEnd, b->end);
    largestStart = std::max(largestStart, b->start);
    smallestTrack = std::min(smallestTrack, b->track);
    largestTrack = std::max(largestTrack, b->track);
  }
  // Blocks may stick out of the media as long as groupMargin of each stays inside. With a smallest
  // end of 3 the group can go left by 3 s less the margin; with a duration of 60 and a largest
  // start of 50 it can go right by 10 s less the margin. Including 0 in the range keeps standing
  // still possible.
  const double lower = std::min(0.0, groupMargin - smallestEnd);
  const double upper = std::max(0.0, duration - groupMargin - largestStart);
  const double d0 = std::min(upper, std::max(lower, timeDelta));
  // The group stops as a whole when its outermost block reaches the first or last track. For
  // blocks on tracks 2 and 3 of 4, a delta of -5 becomes -1 and a delta of 5 becomes 1.
  const int shiftTracks = std::min(trackCount - largestTrack, std::max(trackDelta, 1 - smallestTrack));

  // The still blocks' edges per track, sorted, each value with the first
  // place (in the order of the blocks, starts before ends) where it occurs.
  // The nearest edge over all moving blocks wins, and among equally near
  // ones the first found in that order: the same as trying every edge in
  // turn, without the cost of it in a large group.
  struct Edge {
    double value;
    size_t order;
  };
  std::map<int, std::vector<Edge>> edges;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TimelineBlock& b = blocks[i];
    // Moving blocks are no snap targets, or the group would be held by its own former edges.
    if (moving.contains(b.id)) continue;
    auto& list = edges[b.track];
    // The block at index 3 gets places 6 and 7, so the order follows the blocks, with the start
    // ahead of the end.
    list.push_back({b.start, 2 * i});
    list.push_back({b.end, 2 * i + 1});
  }
  for (auto& [track, list] : edges) {
    std::stable_sort(list.begin(), list.end(), [](const Edge& x, const Edge& y) {
      return x.value < y.value || (x.value == y.value && x.order < y.order);
    });
    // Equal values keep their first place.
    list.erase(std::unique(list.begin(), list.end(), [](const Edge& x, const Edge& y) { return x.value == y.value; }),
               list.end());
  }
  // The candidate nearest to t (the earlier place on a tie) and its distance.
  const auto nearest = [](const std::vector<Edge>& list, double t) -> std::pair<double, double> {
    // In a sorted list only the neighbours on either side of t can be nearest. For edges 2 and 6,
    // a t of 5 picks 6; a t of 4 is equally far from both, and the one with the smaller place
    // wins.
    const auto above = std::lower_bound(list.begin(), list.end(), t,
                                        [](const Edge& e, double v) { return e.value < v; });
    const Edge* pick = nullptr;
    double distance = std::numeric_limits<double>::infinity();
    const auto consider = [&](const Edge& e) {
      const double dist = std::abs(e.value - t);
      if (dist < distance || (dist == distance && pick && e.order < pick->order)) {
        distance = dist;
        pick = &e;
      }
    };
    if (above != list.end()) consider(*above);
    if (above != list.begin()) consider(*(above - 1));
    return {pick ? pick->value : t, distance};
  };
  // Because the test below is strict, an edge exactly snapDistance away does not attract the
  // group, and among equal distances the first moving block keeps its snap.
  double best = snapDistance;
  double shift = 0;
  for (const TimelineBlock* b : m) {
    // Looks at the track the block would land on, not the one it comes from.
    const auto it = edges.find(b->track + shiftTracks);
    if (it == edges.end()) continue;
    for (const double edge : {b->start + d0, b->end + d0}) {
      const auto [value, distance] = nearest(it->second, edge);
      if (distance < best) {
        best = distance;
        shift = value - edge;
      }
    }
  }
  // The snap may carry the group past its limits, so they are applied again; the edge is then not
  // fully reached.
  const double d = std::min(upper, std::max(lower, d0 + shift));

  std::vector<TimelineEditResult::Placement> out;
  out.reserve(m.size());
  for (const TimelineBlock* b : m) {
    const double s = b->start + d;
    const double e = b->end + d;
    double start = std::max(s, 0.0);
    // A block pushed past 0 is cut, not shifted: -2 to 4 becomes 0 to 4, provided groupMargin is
    // not above 4.
    double end = s < 0 && e < groupMargin ? groupMargin : e;
    // At the other side the end is cut to the duration, and the start is drawn back if less than
    // groupMargin would remain, though never below 0.
    if (end > duration) {
      end = duration;
      if (start > std::max(duration - groupMargin, 0.0)) start = std::max(duration - groupMargin, 0.0);
    }
    out.push_back({b->id, b->track + shiftTracks, start, end});
  }
  // Blocks the media edges squeezed together on the main track go end to end.
  std::vector<size_t> main;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].track == 1) main.push_back(i);
  }
  // Sorts indexes, not placements, so the result keeps the order of the blocks.
  std::stable_sort(main.begin(), main.end(), [&](size_t a, size_t b) { return out[a].start < out[b].start; });
  for (size_t k = 1; k < main.size(); ++k) {
    const auto& previous = out[main[k - 1]];
    auto& entry = out[main[k]];
    // Placements of 0 to 2 and 1 to 4 become 0 to 2 and 2 to 4. The previous entry has already
    // been corrected, so one push carries on along the row.
    if (entry.start < previous.end) {
      entry.start = previous.end;
      entry.end = std::max(entry.end, previous.end + groupMargin);
    }
  }
  return out;
}

// On a tie the earlier candidate is kept. Unlike the group solver, this accepts an edge exactly
// snapDistance away.
double TimelineCanvasView::snapToNearestEdge(double time, const std::vector<double>& candidates) {
  if (candidates.empty()) return time;
  double nearest = candidates.front();
  for (double c : candidates) {
    if (std::abs(c - time) < std::abs(nearest - time)) nearest = c;
  }
  return std::abs(nearest - time) <= snapDistance ? nearest : time;
}

// --- hold ---

void TimelineCanvasView::holdAndReport(const TimelineEditResult& result, const Positions& positions,
                                       bool veilFormer) {
  // The dropped places are stored and redrawn before the host hears of the edit, so the blocks do
  // not flash back to their old positions.
  pending_ = positions;
  pendingMoved_.clear();
  if (veilFormer) {
    for (auto it = positions.constBegin(); it != positions.constEnd(); ++it) pendingMoved_.insert(it.key());
  }
  redraw(true);
  const std::weak_ptr<bool> alive = alive_;
  scheduler_.nextTurn([this, alive, result] {
    if (alive.expired() || !*alive.lock()) return;
    report(result);
    scheduler_.after(holdTime, [this, alive] {
      // This ends the hold when no changed model has come by then. If one has, update already
      // emptied pending_ and there is nothing to redraw.
      if (alive.expired() || !*alive.lock() || pending_.isEmpty()) return;
      pending_.clear();
      pendingMoved_.clear();
      redraw(true);
    });
  });
}

// --- feedback ---

void TimelineCanvasView::appendGhosts(const Positions& positions, const QSet<QUuid>* veiled, const QRectF& dirty,
                                      Feedback& out) const {
  // Veils first, then the copies, both in the order of the blocks; copies
  // only of blocks the host still has.
  for (const TimelineBlock& b : blocks_) {
    // The veil covers the place the block still has in blocks_; a null set veils all blocks that
    // have a position.
    if (positions.contains(b.id) && (!veiled || veiled->contains(b.id))) out.veils.push_back(geometry_.blockRect(b));
  }
  // Ghosts outside the slightly enlarged dirty area are skipped, while veils are added regardless
  // of it.
  const QRectF culled = dirty.adjusted(-8, -4, 8, 4);
  for (const TimelineBlock& b : blocks_) {
    const auto it = positions.constFind(b.id);
    if (it == positions.constEnd()) continue;
    Ghost g;
    g.block = b;
    g.block.track = it->track;
    g.block.start = it->start;
    g.block.end = it->end;
    // The flag belongs to the block's former place, so the ghost does not carry it along.
    g.block.overlapping = false;
    g.rect = geometry_.blockRect(g.block);
    if (!g.rect.intersects(culled)) continue;
    g.overlay = g.block.track > 1;
    // Narrow ghosts go without a label, and line breaks become spaces to keep it on one line.
    if (g.rect.width() > 12) g.label = QString(b.label).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out.ghosts.push_back(std::move(g));
  }
}

TimelineCanvasView::Feedback TimelineCanvasView::feedback(const QRectF& dirty) const {
  Feedback out;
  if (!drag_) {
    // Held positions are shown only without a drag; from the next press on, that drag decides what
    // is drawn.
    if (!pending_.isEmpty()) appendGhosts(pending_, &pendingMoved_, dirty, out);
    return out;
  }
  const DragState& d = *drag_;
  if (!d.started) return out;
  switch (d.kind) {
    case DragKind::marquee:
      out.marquee = d.marqueeRect;
      break;
    case DragKind::seek:
      break;
    case DragKind::move: {
      const std::vector<TimelineGeometry::Lane> lanes = geometry_.lanes();
      for (size_t i = 0; i < lanes.size(); ++i) {
        if (lanes[i].translationRow) continue;
        // A lane is marked when at least one moving block would land on its track; translation
        // rows are passed over.
        const bool targeted = std::any_of(d.preview.constBegin(), d.preview.constEnd(),
                                          [&](const Position& at) { return at.track == lanes[i].track; });
        if (targeted) out.targetLanes.push_back(geometry_.laneBody(static_cast<int>(i)).adjusted(0.75, 0.75, -0.75, -0.75));
      }
      appendGhosts(d.preview, nullptr, dirty, out);
      break;
    }
    case DragKind::trimLeft:
    case DragKind::trimRight:
      appendGhosts(d.preview, nullptr, dirty, out);
      break;
  }
  return out;
}

}  // namespace vorlane
