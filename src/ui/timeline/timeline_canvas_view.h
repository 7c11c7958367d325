#pragma once

// The timeline's interaction canvas as a plain model: it lies over the track
// lanes at their size, turns every pointer gesture into a TimelineEditResult
// and says what feedback to draw (ghost copies at proposed places, veils over
// the places they leave, the marquee, dashed target lanes). It changes no
// line itself. The interaction layer (a painted item in the timeline's
// Flickable) forwards points in content coordinates and writes the model.

#include "appearance/app_skin.h"
#include "ui/timeline/timeline_edit_result.h"
#include "ui/timeline/timeline_geometry.h"

#include <QColor>
#include <Qt>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class Scheduler;

class TimelineCanvasView {
 public:
  enum class DragKind { move, trimLeft, trimRight, marquee, seek };

  struct Position {
    int track = 1;
    double start = 0;
    double end = 0;
    bool operator==(const Position&) const = default;
  };
  using Positions = QHash<QUuid, Position>;

  struct DragState {
    DragKind kind = DragKind::move;
    QPointF origin;
    std::optional<QUuid> anchorID;  // none for marquee and seek
    QSet<QUuid> moving;
    int startTrack = 1;
    Positions preview;
    QRectF marqueeRect;
    bool started = false;
  };

  struct Palette {
    QColor under;
    QColor active;
    QColor activeStroke;
    QColor activeText;
    double gloss = 0;
    std::optional<QColor> shadow;
    QColor playhead;
    static Palette forSkin(AppSkin skin);
  };

  // The modifier keys a handler reads: Shift, Command (Ctrl) and Option
  // (Alt; Ctrl+Alt counts as Alt too, since window managers take Alt-drag).
  struct Modifiers {
    bool shift = false;
    bool command = false;
    bool option = false;
    static Modifiers fromQt(Qt::KeyboardModifiers modifiers);
  };

  struct Hit {
    TimelineBlock block;
    DragKind kind = DragKind::move;
  };

  static inline const QColor overlayBlockColor = QColor::fromRgbF(1, 0.8f, 0.24f, 1);
  static inline const QColor overlayTextColor = QColor::fromRgbF(0.25f, 0.15f, 0, 1);
  static inline const QColor styledDotColor = QColor::fromRgbF(1, 0.55f, 0.1f, 1);
  static constexpr double dragDistance = 3;
  static constexpr double trimHandle = 7;
  static constexpr double trimMinimumWidth = 30;
  static constexpr double cursorMinimumWidth = 16;
  static constexpr double widenedHitWidth = 24;
  static constexpr double snapDistance = 0.06;
  static constexpr double groupMargin = 0.2;
  static constexpr double shortestTrim = 0.1;
  static constexpr double unchangedTolerance = 0.0005;
  static constexpr std::chrono::milliseconds holdTime{1500};

  // Deferred work (the next-turn report, the 1.5 s hold) goes through `scheduler`.
  explicit TimelineCanvasView(Scheduler& scheduler);
  ~TimelineCanvasView();
  TimelineCanvasView(const TimelineCanvasView&) = delete;
  TimelineCanvasView& operator=(const TimelineCanvasView&) = delete;

  // --- the model the layer writes ---
  std::function<void(const TimelineEditResult&)> onEdit;
  const std::vector<TimelineBlock>& blocks() const { return blocks_; }
  const QSet<QUuid>& selected() const { return selected_; }
  int activeTrack() const { return activeTrack_; }
  AppSkin skin() const { return skin_; }
  const TimelineGeometry& geometry() const { return geometry_; }
  const std::optional<DragState>& drag() const { return drag_; }
  const Positions& pending() const { return pending_; }
  const QSet<QUuid>& pendingMoved() const { return pendingMoved_; }

  // What the interaction layer carries in, as it gets it.
  struct LayerModel {
    std::vector<TimelineBlock> blocks;
    QSet<QUuid> selected;
    int activeTrack = 1;
    int trackCount = 1;
    double duration = 0;
    double width = 0;
    bool bilingual = false;
    AppSkin skin = AppSkin::business;
    std::function<void(const TimelineEditResult&)> onEdit;
  };
  // The layer's update: the result closure always; the rest only while no
  // drag is in progress, with the geometry kept at duration >= 0.01, width
  // >= 1 and at least one track. A changed model drops held positions and
  // redraws everything; an unchanged one does not redraw.
  void update(LayerModel model);

  // --- hooks of the painted item ---
  // Redraw: the whole canvas, or only what is visible (during a drag).
  std::function<void(bool wholeCanvas)> onRedraw;
  // The enclosing Flickable should follow the pointer (content coordinates).
  std::function<void(QPointF)> onAutoscroll;

  // --- pointer input, in content coordinates ---
  std::optional<Hit> blockHit(QPointF p) const;
  void mouseDown(QPointF p, Modifiers modifiers);
  void mouseDragged(QPointF p, Modifiers modifiers);
  void mouseUp(QPointF p, Modifiers modifiers);
  // True when a block was hit (and reported); false passes the event on.
  bool rightMouseDown(QPointF p);
  // Where the horizontal resize cursor shows: the 7 pt ends of every
  // selected block wider than 16 pt.
  std::vector<QRectF> cursorZones() const;
  // The hover cursor at p: the horizontal resize cursor over a zone, else the arrow.
  Qt::CursorShape cursorShape(QPointF p) const;
  // How far the enclosing Flickable scrolls for a drag at p (content
  // coordinates) with `viewport` visible: towards an edge the pointer is
  // within 24 pt of (or past), faster the nearer, at most 24 pt per event.
  static QPointF autoscrollStep(const QRectF& viewport, QPointF p);
  static constexpr double autoscrollMargin = 24;

  // --- the solver and snapping ---
  static std::vector<TimelineEditResult::Placement> solveTimelineGroupMove(const std::vector<TimelineBlock>& blocks,
                                                                           const QSet<QUuid>& moving, int trackDelta,
                                                                           int trackCount, double timeDelta,
                                                                           double duration);
  static double snapToNearestEdge(double time, const std::vector<double>& candidates);

  // Shows `positions` until the host catches up, then reports `result` at
  // the next turn; the hold ends after 1.5 s or at the first model change.
  void holdAndReport(const TimelineEditResult& result, const Positions& positions, bool veilFormer);

  // --- feedback: what to draw, clipped to `dirty` ---
  struct Ghost {
    TimelineBlock block;  // at its proposed track and times, not overlapping
    QRectF rect;
    bool overlay = false;
    // One line of label, empty when the block is 12 pt wide or narrower.
    QString label;
  };
  struct Feedback {
    std::vector<QRectF> veils;
    std::vector<Ghost> ghosts;
    std::optional<QRectF> marquee;
    std::vector<QRectF> targetLanes;  // lane bodies inset by 0.75
    bool isEmpty() const { return veils.empty() && ghosts.empty() && !marquee && targetLanes.empty(); }
  };
  Feedback feedback(const QRectF& dirty) const;

 private:
  void redraw(bool wholeCanvas);
  const TimelineBlock* blockWithID(const QUuid& id) const;
  void report(const TimelineEditResult& result);
  void appendGhosts(const Positions& positions, const QSet<QUuid>* veiled, const QRectF& dirty, Feedback& out) const;
  void refreshTrackOneStarts();

  Scheduler& scheduler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<TimelineBlock> blocks_;
  QSet<QUuid> selected_;
  int activeTrack_ = 1;
  AppSkin skin_ = AppSkin::business;
  TimelineGeometry geometry_;
  std::optional<DragState> drag_;
  Positions pending_;
  QSet<QUuid> pendingMoved_;
  // The sorted x of the track-1 blocks, made once per model change.
  std::vector<double> trackOneStarts_;
};

}  // namespace vorlane
