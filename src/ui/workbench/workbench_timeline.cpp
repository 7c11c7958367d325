/*
 * Applies timeline gestures, menu actions and header commands to the workbench's lines, and feeds
 * the lanes and the interaction layer from them. The view owns the lines: an edit takes an undo
 * snapshot, changes a copy, sets it back and hands it to the session. The view's signals then lead
 * to queueRefresh, which rebuilds both items' models on the scheduler's next turn. The session's
 * translations run parallel to the main lines by index, so insertions and removals there carry
 * both lists; overlay lines have a list of their own without translations. Drag state lives here
 * between a gesture's changed and ended calls.
 */
#include "ui/workbench/workbench_timeline.h"

#include "appearance/skin_controller.h"
#include "core/scheduler.h"
#include "core/text_util.h"
#include "session/project_session.h"
#include "ui/timeline/playback_clock.h"
#include "ui/timeline/subtitle_review_audio_player.h"
#include "ui/timeline/timeline_canvas_view.h"
#include "ui/timeline/timeline_lane_layout.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

using DragKind = ChineseSubtitleReviewView::TimelineDrag::Kind;

// A line placed by a copy or moved between the main and an overlay track:
// a new id, no tie to a recognised item and no translation.
SubtitleReviewDraft placedCopy(const SubtitleReviewDraft& source, int track) {
  // The −1 stands for no source item; applyBlockDrag moves the session's preview for indexes from
  // 0 up.
  SubtitleReviewDraft line(source.text(), source.start(), source.end(), -1);
  line.setTranslationSourceText(std::nullopt);
  line.setStyleOverride(source.styleOverride());
  line.setTrack(track);
  line.setCharStyles(source.charStyles());
  return line;
}

}  // namespace

// view_ is a plain reference, so the view must outlive this object. The closures made here for
// later turns and menus hold QPointers instead.
WorkbenchTimeline::WorkbenchTimeline(ChineseSubtitleReviewView& view, QObject* parent)
    : QObject(parent), view_(view) {
  // Whatever the lanes, the layer or the header show.
  for (auto signal : {&ChineseSubtitleReviewView::draftsChanged, &ChineseSubtitleReviewView::overlayDraftsChanged,
                      &ChineseSubtitleReviewView::selectionChanged, &ChineseSubtitleReviewView::selectedOverlayIDChanged,
                      &ChineseSubtitleReviewView::activeTrackChanged, &ChineseSubtitleReviewView::extraTrackCountChanged,
                      &ChineseSubtitleReviewView::playheadCueIDChanged, &ChineseSubtitleReviewView::liveCachesChanged})
    connect(&view_, signal, this, &WorkbenchTimeline::queueRefresh);
  connect(&view_.session(), &ProjectSession::englishChanged, this, &WorkbenchTimeline::queueRefresh);
  connect(&view_.session(), &ProjectSession::subtitleModeChanged, this, &WorkbenchTimeline::queueRefresh);
  connect(view_.audioPlayer(), &SubtitleReviewAudioPlayer::durationChanged, this, &WorkbenchTimeline::queueRefresh);
  connect(view_.audioPlayer(), &SubtitleReviewAudioPlayer::isPlayingChanged, this, &WorkbenchTimeline::queueRefresh);
  connect(this, &WorkbenchTimeline::zoomChanged, this, &WorkbenchTimeline::queueRefresh);
  // The lanes and the layer draw in the skin in force.
  connect(&SkinController::shared(), &SkinController::skinChanged, this,
          [this] { setSkin(SkinController::shared().skinRawValue()); });
}

Qt::KeyboardModifiers WorkbenchTimeline::modifiers() const {
  // queryKeyboardModifiers asks the window system for the keys held now, not for the state at the
  // last event delivered.
  return modifierSource ? modifierSource() : QGuiApplication::queryKeyboardModifiers();
}

ProjectSession& WorkbenchTimeline::session() const { return view_.session(); }
SubtitleReviewAudioPlayer& WorkbenchTimeline::player() const { return *view_.audioPlayer(); }
double WorkbenchTimeline::duration() const { return player().duration(); }
void WorkbenchTimeline::beep() const { view_.services().beeper->beep(); }

// The result points into the view's own list and goes stale once that list is replaced, so take a
// copy of what is needed before setting new overlays.
const SubtitleReviewDraft* WorkbenchTimeline::overlayWithID(const QUuid& id) const {
  for (const SubtitleReviewDraft& overlay : view_.overlayDrafts())
    if (overlay.id() == id) return &overlay;
  return nullptr;
}

// Walks the lines rather than the set, whose iteration order is arbitrary, so the focus is the
// first selected line of the list. Ids that name no main line give nullopt.
std::optional<QUuid> WorkbenchTimeline::firstSelectedID(const QSet<QUuid>& ids) const {
  if (ids.isEmpty()) return std::nullopt;
  for (const SubtitleReviewDraft& draft : view_.drafts())
    if (ids.contains(draft.id())) return draft.id();
  return std::nullopt;
}

// --- blocks and dispatch ---

std::vector<TimelineBlock> WorkbenchTimeline::timelineBlocks() const {
  const SubtitleReviewDrafts& drafts = view_.drafts();
  const SubtitleReviewDrafts& overlays = view_.overlayDrafts();
  const QSet<QUuid>& overlapping = view_.cachedOverlappingSubtitleIDs();
  std::vector<TimelineBlock> blocks;
  // Main lines are entered on track 1 and overlays on their own track. A line counts as styled
  // with an override for the whole line or with styled characters. Overlays pass false for
  // overlap, as the cached set is consulted for main lines.
  blocks.reserve(static_cast<std::size_t>(drafts.size() + overlays.size()));
  for (const SubtitleReviewDraft& draft : drafts)
    blocks.push_back({draft.id(), 1, draft.start(), draft.end(), draft.text(),
                      draft.styleOverride().has_value() || !draft.charStyles().empty(),
                      overlapping.contains(draft.id())});
  for (const SubtitleReviewDraft& overlay : overlays)
    blocks.push_back({overlay.id(), overlay.track(), overlay.start(), overlay.end(), overlay.text(),
                      overlay.styleOverride().has_value() || !overlay.charStyles().empty(), false});
  return blocks;
}

void WorkbenchTimeline::handleTimelineEdit(const TimelineEditResult& result) {
  std::visit(
      [this](const auto& edit) {
        using T = std::decay_t<decltype(edit)>;
        if constexpr (std::is_same_v<T, TimelineEditResult::Move>) {
          applyTimelineMove(edit.placements, edit.copy);
        } else if constexpr (std::is_same_v<T, TimelineEditResult::Trim>) {
          trim(edit);
        } else if constexpr (std::is_same_v<T, TimelineEditResult::Select>) {
          select(edit);
        } else if constexpr (std::is_same_v<T, TimelineEditResult::Click>) {
          click(edit);
        } else if constexpr (std::is_same_v<T, TimelineEditResult::Seek>) {
          view_.setActiveTrack(edit.track);
          if (view_.selectedOverlayID()) view_.setSelectedOverlayID(std::nullopt);
          // While the duration reads 0 the cap is 0.01 s, which holds the time near the start
          // before clampedTime has its say.
          player().movePlayhead(player().clampedTime(std::min(edit.time, std::max(duration(), 0.01))));
        } else {
          // The fallback branch takes whichever alternative is not named above. An alternative
          // added to the variant without a branch of its own lands here, and fails to compile
          // unless it has an id and a position.
          showTimelineBlockMenu(edit.id, edit.position);
        }
      },
      result.value);
}

// A main line is fitted between its neighbours, while an overlay takes the gesture's times as they
// are. The snapshot is taken once the id is known to exist, so an unknown id leaves no undo step.
void WorkbenchTimeline::trim(const TimelineEditResult::Trim& trim) {
  if (const std::optional<int> index = view_.indexOfDraft(trim.id)) {
    const int i = *index;
    view_.pushUndoSnapshot(true, true);
    SubtitleReviewDrafts drafts = view_.drafts();
    SubtitleReviewDraft& line = drafts[i];
    // Into the gap beside it, never further into a neighbour than it already reached.
    const double lo = i == 0 ? 0.0 : std::min(line.start(), drafts[i - 1].end());
    // A line at 3.8–6.0 after one that ends at 4.0 gets lo = 3.8 and so keeps the overlap it had;
    // with the next line at 7.0, hi is 7.0. The last line may run to the duration or to the
    // requested end, whichever is later, so a duration of 0 does not cut it.
    const double hi = i + 1 < drafts.size() ? std::max(drafts[i + 1].start(), line.end())
                                             : std::max(duration(), trim.end);
    // The start settles first against the old end, then the end against the new start. The limits
    // lo and hi are applied last, so they win over the shortest length.
    const double start = std::max(lo, std::min(trim.start, line.end() - kShortestTrim));
    line.setStart(start);
    line.setEnd(std::min(hi, std::max(trim.end, start + kShortestTrim)));
    view_.setDrafts(std::move(drafts));
    view_.stageDraftsToSession();
    return;
  }
  if (!overlayWithID(trim.id)) return;
  view_.pushUndoSnapshot(false, true);
  SubtitleReviewDrafts overlays = view_.overlayDrafts();
  for (SubtitleReviewDraft& overlay : overlays) {
    if (overlay.id() != trim.id) continue;
    overlay.setStart(trim.start);
    overlay.setEnd(trim.end);
    break;
  }
  view_.setOverlayDrafts(std::move(overlays));
  view_.syncOverlayDraftsToSession();
}

void WorkbenchTimeline::select(const TimelineEditResult::Select& select) {
  QSet<QUuid> main;
  for (const SubtitleReviewDraft& draft : view_.drafts())
    if (select.ids.contains(draft.id())) main.insert(draft.id());
  // Main lines take precedence over overlays. Overlays are looked at when no main line was caught,
  // and then the first match in list order is selected alone.
  if (main.isEmpty()) {
    for (const SubtitleReviewDraft& overlay : view_.overlayDrafts()) {
      if (!select.ids.contains(overlay.id())) continue;
      view_.selectOverlayDraft(overlay.id());
      return;
    }
  }
  // This is also reached when the ids matched nothing: a plain selection is then cleared, while an
  // additive one stays as it was.
  QSet<QUuid> selection = select.additive ? view_.selectedSubtitleIDs() + main : main;
  const std::optional<QUuid> focus = firstSelectedID(selection);
  view_.setSelection(std::move(selection), focus);
}

void WorkbenchTimeline::click(const TimelineEditResult::Click& click) {
  if (const std::optional<int> index = view_.indexOfDraft(click.id)) {
    if (click.shift) {
      view_.selectRange(click.id);
    } else if (click.command) {
      QSet<QUuid> selection = view_.selectedSubtitleIDs();
      // remove tells whether the id was there, which makes this a toggle. The focus passed on is
      // the present one.
      if (!selection.remove(click.id)) selection.insert(click.id);
      view_.setSelection(std::move(selection), view_.selectedSubtitleID());
    } else {
      view_.setSelection({click.id}, view_.selectedSubtitleID());
      view_.focusMainTrackDraft(view_.drafts()[*index]);
    }
    return;
  }
  if (const SubtitleReviewDraft* overlay = overlayWithID(click.id)) {
    // Copied out first, because the pointer reaches into the view's list and need not stay valid
    // through the calls below.
    const int track = overlay->track();
    view_.selectOverlayDraft(click.id);
    view_.setActiveTrack(track);
  }
}

// --- moves, copies and the block menu ---

void WorkbenchTimeline::applyTimelineMove(std::vector<MoveEntry> entries, bool copy) {
  // Works on copies in three passes: collect each source line with its translation, take the
  // sources out unless this is a copy, then place the entries by start time. The view and the
  // session get the results at the end, when lines and translations agree by index again.
  const SubtitleReviewDrafts& drafts = view_.drafts();
  QHash<QUuid, int> mainIndex;
  mainIndex.reserve(drafts.size());
  for (qsizetype i = 0; i < drafts.size(); ++i) mainIndex.insert(drafts[i].id(), static_cast<int>(i));
  QHash<QUuid, int> overlayIndex;
  for (qsizetype i = 0; i < view_.overlayDrafts().size(); ++i)
    overlayIndex.insert(view_.overlayDrafts()[i].id(), static_cast<int>(i));

  // An entry counts when it lands on track 1 or when its line comes from there, since moving a
  // line away changes the main list too.
  const bool touchesMain = std::any_of(entries.begin(), entries.end(), [&](const MoveEntry& entry) {
    return entry.track == 1 || mainIndex.contains(entry.id);
  });
  view_.pushUndoSnapshot(touchesMain, false);

  SubtitleReviewDrafts D = drafts;
  SubtitleReviewDrafts O = view_.overlayDrafts();
  std::optional<QStringList> T = session().english();

  struct Source {
    SubtitleReviewDraft line;
    bool main = false;
    std::optional<QString> translation;
  };
  QHash<QUuid, Source> sources;
  QSet<QUuid> removedMain;
  QSet<QUuid> removedOverlay;
  for (const MoveEntry& entry : entries) {
    // A repeated id is collected once. An id found in neither list gets no source, and the placing
    // loop passes over it.
    if (sources.contains(entry.id)) continue;
    if (const auto found = mainIndex.constFind(entry.id); found != mainIndex.constEnd()) {
      Source source{D[*found], true, std::nullopt};
      // The translations can be absent or shorter than the lines; a line beyond their end has none
      // to carry along.
      if (T && *found < T->size()) source.translation = T->at(*found);
      sources.insert(entry.id, std::move(source));
      removedMain.insert(entry.id);
    } else if (const auto overlay = overlayIndex.constFind(entry.id); overlay != overlayIndex.constEnd()) {
      sources.insert(entry.id, Source{O[*overlay], false, std::nullopt});
      removedOverlay.insert(entry.id);
    }
  }
  if (!copy) {
    if (!removedMain.isEmpty()) {
      // Lines and translations leave together, so an index still names the same line in both
      // lists.
      RemovedDrafts kept = removingDrafts(removedMain, D, T);
      D = std::move(kept.drafts);
      T = std::move(kept.translations);
    }
    if (!removedOverlay.isEmpty())
      O.removeIf([&](const SubtitleReviewDraft& overlay) { return removedOverlay.contains(overlay.id()); });
  }

  // Each line is inserted behind those that start at the same time, so a stable sort keeps entries
  // with equal starts in the order given.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MoveEntry& a, const MoveEntry& b) { return a.start < b.start; });
  const double mediaDuration = duration();
  // The binary search below needs a list in time order. One that is not falls back to the linear
  // scan, which stops at the first line that starts later.
  const bool sorted = std::is_sorted(D.cbegin(), D.cend(), [](const SubtitleReviewDraft& a, const SubtitleReviewDraft& b) {
    return a.start() < b.start();
  });
  QSet<QUuid> placedMain;
  std::optional<QUuid> lastOverlay;
  for (const MoveEntry& entry : entries) {
    const auto found = sources.constFind(entry.id);
    if (found == sources.constEnd()) continue;
    const Source& source = *found;
    const double length = std::max(entry.end - entry.start, kShortestTrim);
    if (entry.track == 1) {
      // The line is pushed back until it fits whole before the end: with a duration of 60, a 3 s
      // line dropped at 58.5 starts at 57. With a duration of 0, just the lower bound holds.
      const double start = mediaDuration > 0 ? std::min(std::max(entry.start, 0.0), std::max(mediaDuration - length, 0.0))
                                             : std::max(entry.start, 0.0);
      // After every line that starts at or before it. A list in time order
      // stays so under these insertions, so the search can halve.
      qsizetype at = D.size();
      if (sorted) {
        at = std::upper_bound(D.cbegin(), D.cend(), start,
                              [](double s, const SubtitleReviewDraft& line) { return s < line.start(); }) -
             D.cbegin();
      } else {
        for (qsizetype i = 0; i < D.size(); ++i)
          if (D[i].start() > start) {
            at = i;
            break;
          }
      }
      // A move within the main track keeps the line and so its id. A copy, or a line that comes
      // from an overlay track, becomes a new line through placedCopy.
      SubtitleReviewDraft line = (!copy && source.main) ? source.line : placedCopy(source.line, SubtitleReviewDraft::kMainTrack);
      line.setStart(start);
      line.setEnd(start + length);
      const QUuid id = line.id();
      RemovedDrafts inserted = insertDraft(std::move(line), at, std::move(D), std::move(T));
      D = std::move(inserted.drafts);
      T = std::move(inserted.translations);
      if (!copy && source.main) {
        // Gives the moved line its own translation back at its new index, together with the
        // wording it was made for, so a drag along the main track does not cost the translation.
        D[at].setTranslationSourceText(source.line.translationSourceText());
        if (source.translation && T && at < T->size()) (*T)[at] = *source.translation;
      }
      placedMain.insert(id);
    } else {
      // Overlays may overlap and their list has no order to keep, so the line is appended without
      // a search and is held at 0 from below alone.
      const double start = std::max(entry.start, 0.0);
      SubtitleReviewDraft line = (!copy && !source.main) ? source.line : placedCopy(source.line, entry.track);
      line.setTrack(entry.track);
      line.setStart(start);
      line.setEnd(start + length);
      lastOverlay = line.id();
      O.append(std::move(line));
    }
  }

  view_.setDrafts(std::move(D));
  view_.setOverlayDrafts(std::move(O));
  // Written when it differs, so a move between overlay tracks leaves the session's translations
  // alone.
  if (session().english() != T) session().setEnglish(std::move(T));

  // When both kinds were placed, the main lines get the selection and the active track. Otherwise
  // it is the last overlay placed, the one with the latest start.
  if (!placedMain.isEmpty()) {
    view_.setSelectedOverlayID(std::nullopt);
    view_.setSelection(placedMain, firstSelectedID(placedMain));
    view_.setActiveTrack(1);
  } else if (lastOverlay) {
    view_.selectOverlayDraft(*lastOverlay);
    if (const SubtitleReviewDraft* overlay = overlayWithID(*lastOverlay)) view_.setActiveTrack(overlay->track());
  }

  // Staging waits for the next turn instead of running inside this call; the QPointer covers a
  // view that is gone by then.
  QPointer<ChineseSubtitleReviewView> view(&view_);
  view_.services().scheduler->nextTurn(
      [view] {
        if (view) view->stageDraftsToSession();
      },
      &view_);
}

// Keeps the line's times and changes the track alone, so a menu move leaves the line at the same
// moment. It gives nullopt for an id that no longer exists.
std::optional<WorkbenchTimeline::MoveEntry> WorkbenchTimeline::lineMoveEntry(const QUuid& id, int track) const {
  if (const std::optional<int> index = view_.indexOfDraft(id)) {
    const SubtitleReviewDraft& line = view_.drafts()[*index];
    return MoveEntry{id, track, line.start(), line.end()};
  }
  if (const SubtitleReviewDraft* overlay = overlayWithID(id))
    return MoveEntry{id, track, overlay->start(), overlay->end()};
  return std::nullopt;
}

void WorkbenchTimeline::replaceMenu(QList<TimelineMenuItem*> items) {
  // The items are children of this object, so without this each opened menu would stay until the
  // timeline goes. Deletion is deferred because an item's own action may still be running.
  for (TimelineMenuItem* item : std::as_const(menuItems_)) item->deleteLater();
  menuItems_ = std::move(items);
  Q_EMIT menuItemsChanged();
}

QList<TimelineMenuItem*> WorkbenchTimeline::timelineBlockMenu(const QUuid& id) {
  // A menu opened on a selected main line acts on the whole selection. On an unselected line or an
  // overlay it acts on that one alone.
  const bool main = view_.indexOfDraft(id).has_value();
  QList<QUuid> targets;
  if (main && view_.selectedSubtitleIDs().contains(id)) {
    // In list order, so the menu acts the same whichever way the set iterates.
    for (const SubtitleReviewDraft& draft : view_.drafts())
      if (view_.selectedSubtitleIDs().contains(draft.id())) targets.append(draft.id());
  } else {
    targets = {id};
  }
  int ownTrack = 1;
  if (!main) {
    const SubtitleReviewDraft* overlay = overlayWithID(id);
    ownTrack = overlay ? overlay->track() : SubtitleReviewDraft::kMainTrack;
  }
  // Tracks are numbered from 1, the main track, and overlays from 2, so the highest number is the
  // overlay track count plus one.
  const int trackCount = view_.extraTrackCount() + 1;
  QPointer<WorkbenchTimeline> self(this);
  // The action holds ids and looks the times up when it is triggered. Lines retimed while the menu
  // was open move with their present times, and deleted ones are left out.
  auto moveAction = [self, targets](int track, bool copy) {
    return [self, targets, track, copy] {
      if (!self) return;
      std::vector<MoveEntry> entries;
      for (const QUuid& target : targets)
        if (std::optional<MoveEntry> entry = self->lineMoveEntry(target, track)) entries.push_back(*entry);
      self->applyTimelineMove(std::move(entries), copy);
    };
  };
  QList<TimelineMenuItem*> items;
  for (int k = 1; k <= trackCount; ++k) {
    // Moving a line to its own track would change nothing, so it is not offered. The copy entries
    // below do include that track, as a copy there duplicates the line.
    if (k == ownTrack) continue;
    items.append(new TimelineMenuItem(k == 1 ? QStringLiteral("移到主字幕轨") : QStringLiteral("移到字幕轨 %1").arg(k),
                                      moveAction(k, false), this));
  }
  items.append(TimelineMenuItem::makeSeparator(this));
  for (int k = 1; k <= trackCount; ++k)
    items.append(new TimelineMenuItem(k == 1 ? QStringLiteral("复制到主字幕轨") : QStringLiteral("复制到字幕轨 %1").arg(k),
                                      moveAction(k, true), this));
  items.append(TimelineMenuItem::makeSeparator(this));
  QPointer<ChineseSubtitleReviewView> view(&view_);
  items.append(new TimelineMenuItem(
      QStringLiteral("删除"),
      [view, main, targets, id] {
        if (!view) return;
        if (main)
          view->deleteDrafts(QSet<QUuid>(targets.cbegin(), targets.cend()));
        else
          view->deleteOverlayDraft(id);
      },
      this));
  replaceMenu(items);
  // The caller does not own these items: they stay valid until the next menu replaces them.
  return items;
}

void WorkbenchTimeline::showTimelineBlockMenu(const QUuid& id, QPointF position) {
  // The items are built before the signal, so whoever answers it finds the menu of this block in
  // place.
  timelineBlockMenu(id);
  Q_EMIT blockMenuRequested(position);
}

// --- the lanes' own handlers ---

void WorkbenchTimeline::seekFromLaneX(double x, double duration, double width) {
  // At x = 300 in a width of 1200 the fraction is 0.25, which is 20 s of 80. A width of 1 or less
  // takes x itself as the fraction, which avoids dividing by zero.
  const double fraction = std::clamp(width > 1 ? x / width : x, 0.0, 1.0);
  player().movePlayhead(player().clampedTime(duration * fraction));
}

void WorkbenchTimeline::laneMarqueeChanged(const DragValue& value, bool secondary, double duration, double width) {
  // A block drag under way has the pointer; a marquee at the same time would change the selection
  // beneath it.
  if (timelineDrag_) return;
  updateLaneMarquee(value, secondary, duration, width);
}

void WorkbenchTimeline::updateLaneMarquee(const DragValue& value, bool secondary, double duration, double width) {
  const double span = std::max(width, 1.0);
  // The first call that gets through fixes the start, the base selection and the lane for the rest
  // of the gesture. A press inside a line returns before that, and since the start location does
  // not change, later calls of the gesture test the same point again.
  if (!timelineMarqueeStartX_) {
    const double s = std::clamp(value.startLocation.x(), 0.0, std::max(width, 0.0));
    const double ts = s / span * duration;
    for (const SubtitleReviewDraft& draft : view_.drafts())
      if (draft.start() <= ts && ts <= draft.end()) return;
    timelineMarqueeStartX_ = s;
    // With command held the marquee adds to the present selection; without it the base is empty
    // and the marquee replaces it.
    timelineMarqueeBaseSelection_ =
        TimelineCanvasView::Modifiers::fromQt(modifiers()).command ? view_.selectedSubtitleIDs() : QSet<QUuid>();
    timelineMarqueeSecondary_ = secondary;
  }
  // A marquee belongs to the lane it began in, so updates with the other value of secondary are
  // ignored.
  if (timelineMarqueeSecondary_ != secondary || !timelineMarqueeStartX_) return;
  const double s = *timelineMarqueeStartX_;
  const double c = std::clamp(value.location.x(), 0.0, std::max(width, 0.0));
  timelineMarqueeCurrentX_ = c;
  // Dragged from x = 600 back to 400 in a width of 1000 over 50 s, the span is 20–30 s; min and
  // max make the direction irrelevant.
  const double t0 = std::min(s, c) / span * duration;
  const double t1 = std::max(s, c) / span * duration;
  // Built anew from the base on each update, so lines drop out again when the marquee shrinks.
  // Lines that just touch the edge of the span are included.
  QSet<QUuid> selection = timelineMarqueeBaseSelection_;
  for (const SubtitleReviewDraft& draft : view_.drafts())
    if (draft.end() >= t0 && draft.start() <= t1) selection.insert(draft.id());
  const std::optional<QUuid> focus = firstSelectedID(selection);
  view_.setSelection(std::move(selection), focus);
}

void WorkbenchTimeline::laneMarqueeEnded(const DragValue& value, double duration, double width) {
  timelineMarqueeStartX_.reset();
  timelineMarqueeCurrentX_.reset();
  timelineMarqueeBaseSelection_.clear();
  // Less than 3 units of horizontal travel is taken for a click, which moves the playhead.
  if (std::abs(value.location.x() - value.startLocation.x()) < 3) seekFromLaneX(value.location.x(), duration, width);
}

void WorkbenchTimeline::blockTapped(const SubtitleReviewDraft& draft) {
  const TimelineCanvasView::Modifiers keys = TimelineCanvasView::Modifiers::fromQt(modifiers());
  const QUuid id = draft.id();
  const std::optional<int> index = view_.indexOfDraft(id);
  // The draft handed in may be older than the view's list, so the present line with its id is
  // preferred.
  const SubtitleReviewDraft line = index ? view_.drafts()[*index] : draft;
  if (keys.shift) {
    view_.selectRange(id);
    return;
  }
  if (keys.command) {
    QSet<QUuid> selection = view_.selectedSubtitleIDs();
    if (selection.remove(id)) {
      std::optional<QUuid> focus = view_.selectedSubtitleID();
      // The focus moves when the line taken out was the focused one: it goes to the first line
      // still selected, or to none.
      if (focus == id) focus = firstSelectedID(selection);
      view_.setSelection(std::move(selection), focus);
    } else {
      selection.insert(id);
      view_.setSelection(std::move(selection), view_.selectedSubtitleID());
      view_.focusMainTrackDraft(line);
    }
    return;
  }
  view_.setSelection({id}, view_.selectedSubtitleID());
  view_.focusMainTrackDraft(line);
}

void WorkbenchTimeline::blockMoveChanged(const DragValue& value, const SubtitleReviewDraft& draft, double duration,
                                         double width) {
  // A line grabbed outside the selection becomes the selection before its drag starts. Later calls
  // leave it alone, because applyBlockDrag fixes the group on the first one.
  if (!timelineDrag_ && !view_.selectedSubtitleIDs().contains(draft.id()))
    view_.setSelection({draft.id()}, view_.selectedSubtitleID());
  applyBlockDrag(draft, value, DragKind::move, duration, width);
}

void WorkbenchTimeline::applyBlockDrag(const SubtitleReviewDraft& draft, const DragValue& value, DragKind mode,
                                       double duration, double width) {
  // The first call of a gesture takes one undo snapshot for the whole drag and keeps the original
  // times. Later calls work from those and the total translation instead of the previous step, so
  // clamping and snapping do not add up.
  if (!timelineDrag_) {
    view_.pushUndoSnapshot(true, true);
    timelineAppliedDelta_ = 0;
    const int source = draft.sourceIndex();
    // The sign is tested before the cast, since −1 as an unsigned number would be huge. The
    // preview follows lines that still belong to an item.
    if (source >= 0 && static_cast<std::size_t>(source) < session().items().size()) session().setPreviewIndex(source);
    if (const std::optional<int> index = view_.indexOfDraft(draft.id())) {
      const bool option = TimelineCanvasView::Modifiers::fromQt(modifiers()).option;
      // Alt is read once, at the start of the gesture; pressing or releasing it later in the drag
      // changes nothing. The links found here are passed to each retimeDraft of a trim.
      timelineTimingLinks_ = option ? detectTimingBoundaryLinks(view_.drafts(), *index) : SubtitleTimingBoundaryLinks{};
    }
    timelineDrag_ = ChineseSubtitleReviewView::TimelineDrag{mode, draft.id(), draft.start(), draft.end()};
    if (mode == DragKind::move) {
      const SubtitleReviewDrafts& drafts = view_.drafts();
      const QSet<QUuid> moving =
          view_.selectedSubtitleIDs().contains(draft.id()) ? view_.selectedSubtitleIDs() : QSet<QUuid>{draft.id()};
      timelineGroupOriginalFrames_.clear();
      double earliest = draft.start();
      double latest = draft.end();
      bool first = true;
      for (const SubtitleReviewDraft& line : drafts) {
        if (!moving.contains(line.id())) continue;
        timelineGroupOriginalFrames_.insert(line.id(), Frame{line.start(), line.end()});
        earliest = first ? line.start() : std::min(earliest, line.start());
        latest = first ? line.end() : std::max(latest, line.end());
        first = false;
      }
      // Before neighbours are considered, the group may go left until its earliest line reaches 0
      // and right until its latest reaches the duration.
      double lower = -earliest;
      double upper = std::max(0.0, duration - latest);
      for (qsizetype j = 0; j < drafts.size(); ++j) {
        const auto frame = timelineGroupOriginalFrames_.constFind(drafts[j].id());
        if (frame == timelineGroupOriginalFrames_.constEnd()) continue;
        // Neighbours that move along set no limit. Take lines at 0–2, 3–5 and 6–8 in 10 s of
        // media, with the last two grouped: lower begins at −3 and rises to 2 − 3 = −1, and upper
        // is 10 − 8 = 2.
        if (j > 0 && !moving.contains(drafts[j - 1].id())) lower = std::max(lower, drafts[j - 1].end() - frame->start);
        if (j + 1 < drafts.size() && !moving.contains(drafts[j + 1].id()))
          upper = std::min(upper, drafts[j + 1].start() - frame->end);
      }
      // Lines that already overlap can leave lower above upper. The group then stays where it is,
      // which also keeps the std::clamp calls below valid, as they need ordered bounds.
      timelineGroupDeltaRange_ = lower <= upper ? std::pair{lower, upper} : std::pair{0.0, 0.0};
    }
  }
  // Looked up on each call, because the line may have been removed while the drag went on.
  const std::optional<int> index = view_.indexOfDraft(draft.id());
  if (!timelineDrag_ || !index) return;
  // The pointer's total travel as seconds: 50 units in a width of 1000 over 60 s are 3 s.
  const double dt = value.translation().x() / std::max(width, 1.0) * duration;
  switch (timelineDrag_->kind) {
    case DragKind::trimStart:
      view_.setDrafts(retimeDraft(view_.drafts(), *index, timelineDrag_->originalStart + dt, std::nullopt, duration,
                                  timelineTimingLinks_));
      break;
    case DragKind::trimEnd:
      view_.setDrafts(retimeDraft(view_.drafts(), *index, std::nullopt, timelineDrag_->originalEnd + dt, duration,
                                  timelineTimingLinks_));
      break;
    case DragKind::move: {
      const auto [lower, upper] = timelineGroupDeltaRange_;
      const double delta = std::clamp(dt, lower, upper);
      SubtitleReviewDrafts drafts = view_.drafts();
      std::vector<double> fixed;
      fixed.reserve(static_cast<std::size_t>(drafts.size()) * 2);
      for (const SubtitleReviewDraft& line : std::as_const(drafts)) {
        // Lines that move offer no edge to snap to, or the group would snap to itself.
        if (timelineGroupOriginalFrames_.contains(line.id())) continue;
        fixed.push_back(line.start());
        fixed.push_back(line.end());
      }
      std::sort(fixed.begin(), fixed.end());
      // Starting at the snap distance means that an edge farther away than this cannot win.
      double best = kSnapDistance;
      double adjustment = 0;
      auto consider = [&](double candidate) {
        if (fixed.empty()) return;
        // The nearest fixed edge; of two equally near, the earlier.
        const auto above = std::lower_bound(fixed.begin(), fixed.end(), candidate);
        double nearest = above == fixed.end() ? fixed.back() : *above;
        if (above != fixed.begin() && candidate - *(above - 1) <= std::abs(nearest - candidate)) nearest = *(above - 1);
        const double distance = std::abs(nearest - candidate);
        // With delta 1.96, a line that began at 3 proposes 4.96. A fixed edge at 5 is 0.04 away,
        // and if that is within the snap distance the whole group is adjusted by 0.04. Among
        // equally close pairs the one considered last wins.
        if (distance <= best) {
          best = distance;
          adjustment = nearest - candidate;
        }
      };
      for (const SubtitleReviewDraft& line : std::as_const(drafts)) {
        const auto frame = timelineGroupOriginalFrames_.constFind(line.id());
        if (frame == timelineGroupOriginalFrames_.constEnd()) continue;
        consider(frame->start + delta);
        consider(frame->end + delta);
      }
      // Clamped a second time, because the adjustment may have carried the group past its range
      // and into a neighbour.
      const double snapped = std::clamp(delta + adjustment, lower, upper);
      for (SubtitleReviewDraft& line : drafts) {
        const auto frame = timelineGroupOriginalFrames_.constFind(line.id());
        if (frame == timelineGroupOriginalFrames_.constEnd()) continue;
        // One shift applies to the whole group, counted from the original frames, so lengths and
        // the gaps between grouped lines stay as they were.
        line.setStart(frame->start + snapped);
        line.setEnd(frame->end + snapped);
      }
      view_.setDrafts(std::move(drafts));
      timelineAppliedDelta_ = snapped;
      break;
    }
  }
  // During the drag the session is not told; the lines are staged when finishBlockDrag ends it.
  view_.setHasUnsavedChanges(true);
}

void WorkbenchTimeline::finishBlockDrag(const SubtitleReviewDraft& draft) {
  if (timelineDrag_) {
    if (const std::optional<int> index = view_.indexOfDraft(draft.id())) {
      // A copy, so it stays valid whatever the calls below do to the list.
      const SubtitleReviewDraft line = view_.drafts()[*index];
      view_.stageDraftsToSession();
      player().movePlayhead(line.start());
      view_.focusMainTrackDraft(line);
    }
  }
  // Clears the state even when no drag had begun. An empty timelineDrag_ is what makes the next
  // gesture take a new snapshot and new original times.
  resetBlockDrag();
}

void WorkbenchTimeline::resetBlockDrag() {
  timelineDrag_.reset();
  timelineTimingLinks_.reset();
  timelineAppliedDelta_ = 0;
  timelineGroupOriginalFrames_.clear();
  timelineGroupDeltaRange_ = {0, 0};
}

// --- overlay lanes ---

void WorkbenchTimeline::overlayDragChanged(const SubtitleReviewDraft& draft, int mode, const DragValue& value,
                                           double scale) {
  // Another overlay or another mode counts as a new gesture, with its own undo snapshot and
  // original times.
  if (!overlayDrag_ || overlayDrag_->id != draft.id() || overlayDrag_->mode != mode) {
    view_.pushUndoSnapshot(false, true);
    overlayDrag_ = OverlayDrag{draft.id(), mode, draft.start(), draft.end()};
    if (view_.selectedOverlayID() != draft.id()) view_.selectOverlayDraft(draft.id());
  }
  // The overlay can be deleted while it is being dragged; there is nothing to retime then.
  if (!overlayWithID(draft.id())) return;
  // Without a duration, the drag may reach 60 s past the overlay's original end.
  const double upperBound = duration() > 0 ? duration() : overlayDrag_->end + 60;
  const double delta = value.translation().x() / std::max(scale, 0.0001);
  // Read from the start of the gesture and not from the draft, which may already carry the times
  // set by an earlier call.
  const double s0 = overlayDrag_->start;
  const double e0 = overlayDrag_->end;
  double start = s0;
  double end = e0;
  // Mode 2 drags the end, 1 the start, and others move the whole overlay with its length kept. An
  // overlay at 2–5 moved by 10 in 12 s of media stops at 9–12. In both trims the shortest length
  // wins over the bounds.
  if (mode == 2) {
    end = std::max(s0 + kOverlayShortest, std::min(e0 + delta, upperBound));
  } else if (mode == 1) {
    start = std::min(e0 - kOverlayShortest, std::max(0.0, s0 + delta));
  } else {
    const double length = e0 - s0;
    start = std::min(std::max(0.0, s0 + delta), std::max(0.0, upperBound - length));
    end = start + length;
  }
  SubtitleReviewDrafts overlays = view_.overlayDrafts();
  for (SubtitleReviewDraft& overlay : overlays) {
    if (overlay.id() != draft.id()) continue;
    overlay.setStart(start);
    overlay.setEnd(end);
    break;
  }
  view_.setOverlayDrafts(std::move(overlays));
  view_.setHasUnsavedChanges(true);
}

void WorkbenchTimeline::overlayDragEnded() {
  view_.syncOverlayStyleSelection();
  // The playhead goes to where the overlay ended up. This needs the gesture's id, so the reset has
  // to come after it.
  if (overlayDrag_)
    if (const SubtitleReviewDraft* overlay = overlayWithID(overlayDrag_->id)) player().movePlayhead(overlay->start());
  overlayDrag_.reset();
  view_.syncOverlayDraftsToSession();
}

QList<TimelineMenuItem*> WorkbenchTimeline::overlayBlockMenu(const SubtitleReviewDraft& draft) {
  QPointer<WorkbenchTimeline> self(this);
  QPointer<ChineseSubtitleReviewView> view(&view_);
  // The actions capture the id, not the draft, which is a reference that may be gone when the menu
  // is used.
  const QUuid id = draft.id();
  QList<TimelineMenuItem*> items;
  items.append(new TimelineMenuItem(
      QStringLiteral("移回主字幕轨"),
      [self, id] {
        if (self) self->moveOverlayDraftToMainTrack(id);
      },
      this));
  for (int track = 2; track <= view_.extraTrackCount() + 1; ++track) {
    if (track == draft.track()) continue;
    items.append(new TimelineMenuItem(
        QStringLiteral("移到字幕轨 %1").arg(track),
        [self, id, track] {
          if (self) self->moveOverlayDraft(id, track);
        },
        this));
  }
  items.append(TimelineMenuItem::makeSeparator(this));
  items.append(new TimelineMenuItem(
      QStringLiteral("删除"),
      [view, id] {
        if (view) view->deleteOverlayDraft(id);
      },
      this));
  replaceMenu(items);
  return items;
}

void WorkbenchTimeline::moveOverlayDraft(const QUuid& id, int track) {
  // Checked before the snapshot, so an id that has gone leaves no undo step behind.
  if (!overlayWithID(id)) return;
  view_.pushUndoSnapshot(false, true);
  SubtitleReviewDrafts overlays = view_.overlayDrafts();
  for (SubtitleReviewDraft& overlay : overlays)
    if (overlay.id() == id) overlay.setTrack(track);
  view_.setOverlayDrafts(std::move(overlays));
  view_.setActiveTrack(track);
  view_.syncOverlayDraftsToSession();
}

void WorkbenchTimeline::moveOverlayDraftToMainTrack(const QUuid& id) {
  const SubtitleReviewDraft* found = overlayWithID(id);
  if (!found) return;
  // Copied, because found points into the list that is replaced further down.
  const SubtitleReviewDraft overlay = *found;
  const SubtitleReviewDrafts& drafts = view_.drafts();
  // Finds the first main line that starts later, then cuts the overlay to the gap before it. An
  // overlay at 4–8 with main lines at 2–5 and 7–9 gets at = 1 and becomes 5–7.
  qsizetype at = drafts.size();
  for (qsizetype i = 0; i < drafts.size(); ++i)
    if (drafts[i].start() > overlay.start()) {
      at = i;
      break;
    }
  double start = overlay.start();
  double end = overlay.end();
  if (at >= 1) start = std::max(start, drafts[at - 1].end());
  if (at < drafts.size()) end = std::min(end, drafts[at].start());
  // Refused before anything changes, so there is no undo step, and the message explains why. The
  // test also catches an overlay wholly covered by a main line, where end − start is negative.
  if (end - start < kMainTrackGapShortest) {
    session().setErrorMessage(QStringLiteral("这条字幕和主字幕轨的时间重叠，请先挪到主字幕之间的空隙再移回"));
    beep();
    return;
  }
  view_.pushUndoSnapshot(true, true);
  SubtitleReviewDrafts overlays = view_.overlayDrafts();
  overlays.removeIf([&](const SubtitleReviewDraft& line) { return line.id() == id; });
  view_.setOverlayDrafts(std::move(overlays));
  // The overlay has left its list, and the line that takes its place gets a new id from
  // placedCopy.
  view_.setSelectedOverlayID(std::nullopt);
  SubtitleReviewDraft line = placedCopy(overlay, SubtitleReviewDraft::kMainTrack);
  line.setStart(start);
  line.setEnd(end);
  view_.setActiveTrack(1);
  RemovedDrafts inserted = insertDraft(line, at, view_.drafts(), session().english());
  // Copied out before the list is moved into the view, as the focus call needs the line
  // afterwards.
  const SubtitleReviewDraft placed = inserted.drafts[at];
  view_.setDrafts(std::move(inserted.drafts));
  if (session().english() != inserted.translations) session().setEnglish(std::move(inserted.translations));
  view_.focusMainTrackDraft(placed);
  view_.stageDraftsToSession();
}

// --- header commands ---

void WorkbenchTimeline::addSubtitleAtPlayhead() {
  const double t = player().clock()->time();
  const double d = duration();
  // Held 0.8 s before the end to leave room: with a duration of 60 and the playhead at 59.9, the
  // line starts at 59.2. A duration of 0 gives a start of 0 and a limit of 2.
  double start = std::min(std::max(t, 0.0), std::max(d - 0.8, 0.0));
  const double limit = d > 0 ? d : start + 2;
  const SubtitleReviewDrafts& drafts = view_.drafts();
  // The playhead is inside a line only when cutting that line there leaves
  // it a whole line; at (or just after) a line's start, the new line goes
  // before it, as a block click leaves the playhead at the block's start.
  std::optional<qsizetype> containing;
  // Searched from the back, so where lines overlap the last one that covers the playhead is the
  // one considered.
  for (qsizetype i = drafts.size(); i-- > 0;)
    if (drafts[i].start() <= start && start < drafts[i].end()) {
      // The tolerance lets a first part count as a whole line when it is short by no more than a
      // rounding error.
      if (start - drafts[i].start() >= kShortestMainLine - kTimeTolerance)
        containing = i;
      else
        start = drafts[i].start();
      break;
    }
  qsizetype at = drafts.size();
  if (containing) {
    at = *containing + 1;
  } else {
    // With >= the new line goes in front of a line that starts exactly here. Its start may then
    // still move on to the end of the line before it.
    for (qsizetype i = 0; i < drafts.size(); ++i)
      if (drafts[i].start() >= start) {
        at = i;
        break;
      }
    const double previousEnd = at > 0 ? drafts[at - 1].end() : 0.0;
    start = std::max(start, previousEnd);
  }
  const SubtitleReviewDraft* next = at < drafts.size() ? &drafts[at] : nullptr;
  // Aims at 2 s, cut short by the next line's start or by the limit.
  double candidate = std::min({next ? next->start() : limit, start + 2, limit});
  // The gap is too small for a whole line, so the new one reaches into the next, which must keep
  // its shortest length. With start 10 and the next line at 10–14, the end is 10.8, provided the
  // next line's shortest length fits in the 3.2 s that remain. Without a next line, the limit
  // bounds it.
  if (start + kShortestMainLine > candidate)
    candidate = next ? std::min(next->end() - kShortestMainLine, start + 0.8) : std::min(start + 0.8, limit);
  const double end = std::max(start + kShortestMainLine, candidate);
  // The line after the new one gives way from its start; it never shrinks
  // below a whole line.
  if (next && next->start() < end && next->end() - end < kShortestMainLine - kTimeTolerance) {
    session().setErrorMessage(QStringLiteral("播放头这里放不下新字幕：后面那条字幕已经不能再缩短。请把播放头移到字幕之间的空隙再新增"));
    beep();
    return;
  }

  view_.pushUndoSnapshot(true, true);
  SubtitleReviewDraft line(QStringLiteral("新字幕"), start, end, -1);
  const QUuid id = line.id();
  RemovedDrafts inserted = insertDraft(std::move(line), at, view_.drafts(), session().english());
  SubtitleReviewDrafts result = std::move(inserted.drafts);
  // at is one past the containing line here, so this is the line that was cut. A 5–12 line cut at
  // 8 becomes 5–8 and does not resume after the new one.
  if (containing) result[at - 1].setEnd(start);
  if (at + 1 < result.size() && result[at + 1].start() < end) result[at + 1].setStart(end);
  const SubtitleReviewDraft placed = result[at];
  view_.setDrafts(std::move(result));
  if (session().english() != inserted.translations) session().setEnglish(std::move(inserted.translations));
  view_.setSelection({id}, view_.selectedSubtitleID());
  view_.setHasUnsavedChanges(true);
  view_.stageDraftsToSession();
  view_.focusMainTrackDraft(placed);
}

void WorkbenchTimeline::addOverlayLineAtPlayhead(int track) {
  const double t = player().clock()->time();
  const double d = duration();
  const double limit = d > 0 ? d : t + 2;
  // Held half a second before the limit: with a duration of 60 and the playhead at 59.8, the
  // overlay becomes 59.5–60. Without a duration it starts at the playhead.
  const double start = std::min(std::max(limit - 0.5, 0.0), std::max(t, 0.0));
  double end = std::min(start + 2, limit);
  view_.pushUndoSnapshot(false, true);
  // The shortest length wins over the limit, so in media shorter than 0.5 s the overlay runs past
  // the end.
  if (end <= start + 0.5) end = start + 0.5;
  SubtitleReviewDraft line(QStringLiteral("新字幕"), start, end, -1);
  line.setTrack(track);
  const QUuid id = line.id();
  SubtitleReviewDrafts overlays = view_.overlayDrafts();
  overlays.append(std::move(line));
  view_.setOverlayDrafts(std::move(overlays));
  view_.selectOverlayDraft(id);
  view_.syncOverlayDraftsToSession();
}

void WorkbenchTimeline::addLineAtPlayhead() {
  if (view_.activeTrack() > 1)
    addOverlayLineAtPlayhead(view_.activeTrack());
  else
    addSubtitleAtPlayhead();
}

void WorkbenchTimeline::addTimelineTrack() {
  if (view_.extraTrackCount() > kMostOverlayTracks - 1) {
    beep();
    return;
  }
  view_.setExtraTrackCount(view_.extraTrackCount() + 1);
  // The new track has the highest number and becomes active, so the next line added goes there.
  view_.setActiveTrack(view_.extraTrackCount() + 1);
}

void WorkbenchTimeline::removeTimelineTrack() {
  // One overlay track remains at least. The track taken away is the bottom one, and it has to be
  // empty, or its lines would be left without a lane.
  if (view_.extraTrackCount() < 2) {
    beep();
    return;
  }
  const int bottom = view_.extraTrackCount() + 1;
  const auto onBottom = std::count_if(view_.overlayDrafts().cbegin(), view_.overlayDrafts().cend(),
                                      [&](const SubtitleReviewDraft& overlay) { return overlay.track() == bottom; });
  if (onBottom > 0) {
    session().setErrorMessage(
        QStringLiteral("字幕轨 %1 上还有 %2 条字幕，先挪到别的轨或删掉再减").arg(bottom).arg(onBottom));
    return;
  }
  view_.setExtraTrackCount(view_.extraTrackCount() - 1);
  // Applies when the removed track was the active one; the track now at the bottom takes over.
  if (view_.activeTrack() > view_.extraTrackCount() + 1) view_.setActiveTrack(view_.extraTrackCount() + 1);
}

void WorkbenchTimeline::shiftLines(double delta, bool selectedOnly) {
  const SubtitleReviewDrafts& drafts = view_.drafts();
  if (drafts.isEmpty()) return;
  std::optional<QSet<QUuid>> ids;
  // With an empty selection ids stays nullopt, which moves every line; an empty set would move
  // none.
  if (selectedOnly && !view_.selectedSubtitleIDs().isEmpty()) ids = view_.selectedSubtitleIDs();
  SubtitleReviewDrafts shifted = shiftedDrafts(drafts, ids, delta, duration());
  bool changed = false;
  // shiftedDrafts keeps the number and order of the lines, so they compare by index. A shift that
  // changes nothing, such as one to the left with the only line at 0, beeps and leaves no undo
  // step.
  for (qsizetype i = 0; i < drafts.size() && !changed; ++i)
    changed = shifted[i].start() != drafts[i].start() || shifted[i].end() != drafts[i].end();
  if (!changed) {
    beep();
    return;
  }
  view_.pushUndoSnapshot(true, true);
  view_.setDrafts(std::move(shifted));
  view_.setHasUnsavedChanges(true);
  view_.stageDraftsToSession();
}

void WorkbenchTimeline::shiftLinesAfterPlayhead(double delta) {
  const double now = player().clock()->time();
  QSet<QUuid> ids;
  // Compares the end, so a line the playhead is inside moves as well.
  for (const SubtitleReviewDraft& draft : view_.drafts())
    if (draft.end() > now) ids.insert(draft.id());
  if (ids.isEmpty()) {
    beep();
    return;
  }
  SubtitleReviewDrafts shifted = shiftedDrafts(view_.drafts(), ids, delta, duration());
  view_.pushUndoSnapshot(true, true);
  view_.setDrafts(std::move(shifted));
  view_.setHasUnsavedChanges(true);
  view_.stageDraftsToSession();
}

SubtitleReviewDrafts WorkbenchTimeline::shiftedDrafts(const SubtitleReviewDrafts& drafts,
                                                      const std::optional<QSet<QUuid>>& ids, double delta,
                                                      double duration) {
  // Input that cannot be settled comes back unchanged: a duration or delta that is not finite, or
  // a list in which some line has a negative start or no positive length. The passes below rely on
  // this.
  if (!std::isfinite(duration) || !std::isfinite(delta) || drafts.isEmpty()) return drafts;
  for (const SubtitleReviewDraft& line : drafts)
    if (!std::isfinite(line.start()) || line.start() < 0 || !std::isfinite(line.end()) || line.end() <= line.start())
      return drafts;
  std::vector<qsizetype> moved;
  std::vector<char> isMoved(static_cast<std::size_t>(drafts.size()), 0);
  for (qsizetype i = 0; i < drafts.size(); ++i)
    if (!ids || ids->contains(drafts[i].id())) {
      moved.push_back(i);
      isMoved[static_cast<std::size_t>(i)] = 1;
    }
  if (moved.empty()) return drafts;
  // A duration of 0 means no upper limit. M is the latest start that leaves 0.2 s before the
  // limit, 59.8 for a duration of 60.
  const double L = duration > 0 ? duration : std::numeric_limits<double>::max();
  const double M = std::max(L - 0.2, 0.0);

  // Times as plain numbers while they settle; the lines are written once.
  std::vector<double> starts(static_cast<std::size_t>(drafts.size()));
  std::vector<double> ends(starts.size());
  for (qsizetype i = 0; i < drafts.size(); ++i) {
    starts[static_cast<std::size_t>(i)] = drafts[i].start();
    ends[static_cast<std::size_t>(i)] = drafts[i].end();
  }
  // Each moved line is first shifted by itself and shortened at the edges. Shifted by −1, a 0.5–2
  // line becomes 0–1; with a duration of 10, an 8–9.5 line shifted by 1 becomes 9–10.
  for (qsizetype index : moved) {
    const auto i = static_cast<std::size_t>(index);
    double s = starts[i] + delta;
    double e = ends[i] + delta;
    if (s < 0) {
      s = 0;
      e = std::max(e, 0.2);
    }
    if (e > L) {
      e = L;
      s = std::min(s, M);
    }
    starts[i] = s;
    ends[i] = std::max(e, s + 0.01);
  }
  // Goes left to right, because each settled end decides where the next line may begin. With the
  // previous end at 5, a line at 4–5.1 becomes 5–5.2.
  for (qsizetype index : moved) {
    if (index == 0) continue;
    const auto i = static_cast<std::size_t>(index);
    if (ends[i - 1] > starts[i]) {
      starts[i] = ends[i - 1];
      ends[i] = std::max(ends[i], ends[i - 1] + 0.2);
    }
  }
  {
    // The pushes to the right may have carried the last moved line over the limit again, so it is
    // pulled back before the pass in the other direction.
    const auto last = static_cast<std::size_t>(moved.back());
    if (ends[last] > L) {
      ends[last] = L;
      starts[last] = std::min(starts[last], M);
    }
  }
  // Goes right to left, so a line pulled back passes the squeeze on to the one before it. A line
  // at 9–10 whose successor starts at 9.8 becomes 9–9.8; its start gives way when less than 0.2 s
  // would remain.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    const auto i = static_cast<std::size_t>(*it);
    if (i + 1 >= starts.size()) continue;
    if (starts[i + 1] < ends[i]) {
      ends[i] = starts[i + 1];
      starts[i] = std::min(starts[i], std::max(starts[i + 1] - 0.2, 0.0));
    }
  }
  // When some lines stay put, the backward pass may have drawn a moved line under the end of a
  // still one. It is set behind that line at its full length, then cut at the next still line,
  // down to 0.01 s at the shortest.
  if (ids) {
    for (qsizetype index : moved) {
      const auto i = static_cast<std::size_t>(index);
      if (i > 0 && !isMoved[i - 1] && ends[i - 1] > starts[i]) {
        const double length = ends[i] - starts[i];
        starts[i] = ends[i - 1];
        ends[i] = starts[i] + length;
      }
      if (i + 1 < starts.size() && !isMoved[i + 1] && starts[i + 1] < ends[i])
        ends[i] = std::max(starts[i + 1], starts[i] + 0.01);
    }
  }
  SubtitleReviewDrafts result = drafts;
  for (qsizetype index : moved) {
    const auto i = static_cast<std::size_t>(index);
    if (result[index].start() != starts[i]) result[index].setStart(starts[i]);
    if (result[index].end() != ends[i]) result[index].setEnd(ends[i]);
  }
  return result;
}

QString WorkbenchTimeline::shiftAmountText(double amount) {
  // A whole amount is shown without decimals, 2.0 as 2, and others with one, such as 0.5.
  if (amount == std::round(amount)) return QString::number(static_cast<long long>(std::round(amount)));
  return QString::asprintf("%.1f", amount);
}

void WorkbenchTimeline::clearLineSelection() { view_.setSelection({}, std::nullopt); }

// The first in list order is taken, whatever the playhead's position. Without an overlap nothing
// happens.
void WorkbenchTimeline::jumpToFirstOverlap() {
  const QSet<QUuid>& overlapping = view_.cachedOverlappingSubtitleIDs();
  for (const SubtitleReviewDraft& draft : view_.drafts()) {
    if (!overlapping.contains(draft.id())) continue;
    view_.setSelection({draft.id()}, draft.id());
    player().movePlayhead(player().clampedTime(draft.start()));
    return;
  }
}

// --- zoom ---

void WorkbenchTimeline::setZoom(double zoom, bool fits) {
  // Each change of zoom or fit comes through here, and an unchanged pair emits nothing, so it
  // causes no refresh.
  if (zoom == timelineZoom_ && fits == timelineFitsWindow_) return;
  timelineZoom_ = zoom;
  timelineFitsWindow_ = fits;
  Q_EMIT zoomChanged();
}

QString WorkbenchTimeline::zoomText() const {
  if (timelineFitsWindow_) return QStringLiteral("全览");
  // A factor reached by multiplication may sit a hair below its percent.
  return QString::number(static_cast<long long>(std::floor(timelineZoom_ * 100 + 1e-9))) + u'%';
}

// Both buttons leave the fitted view and step from the stored factor, which fitting leaves
// untouched. Its range is 0.5 to 4.
void WorkbenchTimeline::zoomTimelineIn() { setZoom(std::min(timelineZoom_ + 0.25, 4.0), false); }
void WorkbenchTimeline::zoomTimelineOut() { setZoom(std::max(timelineZoom_ - 0.25, 0.5), false); }
void WorkbenchTimeline::fitTimelineToWindow() { setZoom(timelineZoom_, true); }

void WorkbenchTimeline::magnifyTimeline(double factor) {
  // std::clamp would hand a NaN straight through to the layout, so such factors are turned away
  // first.
  if (!std::isfinite(factor) || factor <= 0) return;
  setZoom(std::clamp(timelineZoom_ * factor, 0.5, 4.0), false);
}

void WorkbenchTimeline::setTimelineZoom(double zoom) {
  if (!std::isfinite(zoom)) return;
  // Unlike the buttons and the pinch, this keeps the fit flag, so a factor can be set while the
  // whole timeline stays in view.
  setZoom(std::clamp(zoom, 0.5, 4.0), timelineFitsWindow_);
}

void WorkbenchTimeline::setTimelineFitsWindow(bool fits) { setZoom(timelineZoom_, fits); }

void WorkbenchTimeline::setTimelineVisibleRange(double lower, double upper) {
  // An inverted or non-finite range is ignored and the last good one stays. No signal goes out, so
  // this does not cause a refresh.
  if (!std::isfinite(lower) || !std::isfinite(upper) || upper < lower) return;
  timelineVisibleRange_ = std::pair(lower, upper);
}


// --- the lanes and the layer in the view ---

void WorkbenchTimeline::queueRefresh() {
  // The signals go out at once on each call, so header and layout bindings do not wait for the
  // items.
  Q_EMIT headerChanged();
  Q_EMIT layoutChanged();
  // Many changes of one edit come together: the items follow once, next turn.
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QPointer<WorkbenchTimeline> self(this);
  view_.services().scheduler->nextTurn(
      [self] {
        if (!self) return;
        // Cleared before the rebuild, so a change that comes up during it can queue another turn
        // instead of being lost.
        self->refreshQueued_ = false;
        self->refreshItems();
      },
      this);
}

TimelineLaneLayout WorkbenchTimeline::layout() const {
  const SubtitleReviewDrafts& drafts = view_.drafts();
  // Without lines the content end is nullopt, as back() may not be called on an empty list. The
  // layout is worked out anew on each call, so it follows the present width and zoom.
  return TimelineLaneLayout::make(drafts.isEmpty() ? std::nullopt : std::optional(drafts.back().end()), duration(),
                                  containerWidth_, timelineZoom_, timelineFitsWindow_);
}

void WorkbenchTimeline::setContainerWidth(double width) {
  if (width == containerWidth_) return;
  containerWidth_ = width;
  queueRefresh();
}

double WorkbenchTimeline::contentHeight() const {
  return TimelineLaneLayout::contentHeight(view_.extraTrackCount(), isBilingual());
}

void WorkbenchTimeline::setSkin(const QString& raw) {
  const std::optional<AppSkin> skin = AppSkin::fromString(raw);
  // A name that is not recognised leaves the present skin in force.
  if (!skin || *skin == skin_) return;
  skin_ = *skin;
  Q_EMIT skinChanged();
  queueRefresh();
}

bool WorkbenchTimeline::isBilingual() const {
  return session().subtitleMode() == ProjectSession::SubtitleMode::bilingual;
}

double WorkbenchTimeline::playheadX(double time) const {
  const TimelineLaneLayout l = layout();
  // 10 s in a layout of 40 s and a width of 800 gives 200 − 0.75 = 199.25. A time that is not
  // finite is placed as 0.
  return (std::isfinite(time) ? time : 0) / l.duration * l.width - 0.75;
}

TimelineLanesModel WorkbenchTimeline::lanesModel() const {
  TimelineLanesModel model;
  model.layout = layout();
  model.skin = skin_;
  model.bilingual = isBilingual();
  model.extraTrackCount = view_.extraTrackCount();
  model.activeTrack = view_.activeTrack();
  const std::optional<QStringList>& english = session().english();
  const SubtitleReviewDrafts& drafts = view_.drafts();
  model.lines.reserve(static_cast<std::size_t>(drafts.size()));
  for (qsizetype i = 0; i < drafts.size(); ++i) {
    const SubtitleReviewDraft& draft = drafts[i];
    // A translation made for an earlier wording of the line reads as still
    // to be made, as the preview says of it.
    std::optional<QString> translation;
    // The translation also stays empty when the list is too short. A blank one is passed on as it
    // is, whatever wording it belongs to.
    if (english && i < english->size() &&
        (TextUtil::strip(english->at(i)).isEmpty() ||
         ProjectSession::translationMadeFor(draft.translationSourceText(), draft.text())))
      translation = english->at(i);
    model.lines.push_back({draft.id(), draft.start(), draft.end(), draft.text(), std::move(translation),
                           draft.styleOverride().has_value()});
  }
  model.selected = view_.selectedSubtitleIDs();
  model.overlapping = view_.cachedOverlappingSubtitleIDs();
  model.currentID = view_.currentDraftID();
  for (const SubtitleReviewDraft& overlay : view_.overlayDrafts())
    model.overlays.push_back({overlay.id(), overlay.track(), overlay.start(), overlay.end(), overlay.text(),
                              overlay.styleOverride().has_value() || !overlay.charStyles().empty(), false});
  model.selectedOverlayID = view_.selectedOverlayID();
  model.marqueeStartX = timelineMarqueeStartX_;
  model.marqueeCurrentX = timelineMarqueeCurrentX_;
  model.marqueeSecondary = timelineMarqueeSecondary_;
  return model;
}

TimelineCanvasView::LayerModel WorkbenchTimeline::layerModel() {
  const TimelineLaneLayout l = layout();
  TimelineCanvasView::LayerModel model;
  model.blocks = timelineBlocks();
  // A selected overlay stands in for the main selection here, so the layer is given one or the
  // other and not both.
  model.selected = view_.selectedOverlayID() ? QSet<QUuid>{*view_.selectedOverlayID()} : view_.selectedSubtitleIDs();
  model.activeTrack = view_.activeTrack();
  model.trackCount = view_.extraTrackCount() + 1;
  model.duration = l.duration;
  model.width = l.width;
  model.bilingual = isBilingual();
  model.skin = skin_;
  // The layer keeps this callback in its model and may call it after the timeline has gone, hence
  // the QPointer.
  QPointer<WorkbenchTimeline> self(this);
  model.onEdit = [self](const TimelineEditResult& result) {
    if (self) self->handleTimelineEdit(result);
  };
  return model;
}

void WorkbenchTimeline::attachLanes(TimelineLanesItem* lanes) {
  lanes_ = lanes;
  // Filled at once, as otherwise the item would stay empty until the next change queued a refresh.
  refreshItems();
}

void WorkbenchTimeline::attachInteractionLayer(TimelineInteractionLayer* layer) {
  layer_ = layer;
  // The layer gets the workbench's scheduler before its first model, so whoever steps that
  // scheduler steps the layer too.
  if (layer_) layer_->setScheduler(*view_.services().scheduler);
  refreshItems();
}

void WorkbenchTimeline::refreshItems() {
  if (lanes_) lanes_->setModel(lanesModel());
  if (layer_) layer_->updateModel(layerModel());
}

QString WorkbenchTimeline::addButtonHelp() const {
  // The same test as in addLineAtPlayhead, so the help names the track the button will add to.
  if (view_.activeTrack() > 1)
    return QStringLiteral("在播放头位置新增一条字幕，加到字幕轨 %1（点轨道空白处可切换）").arg(view_.activeTrack());
  return QStringLiteral("在播放头位置新增一条字幕，加到主字幕轨（点其他轨道空白处可切换）");
}

QString WorkbenchTimeline::selectionMenuTitle() const {
  return view_.selectedSubtitleIDs().isEmpty() ? QStringLiteral("选择")
                                               : QStringLiteral("已选 %1").arg(view_.selectedSubtitleIDs().size());
}

}  // namespace vorlane
