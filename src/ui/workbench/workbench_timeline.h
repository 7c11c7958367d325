#pragma once

#include "ui/timeline/timeline_canvas_view.h"
#include "ui/timeline/timeline_edit_result.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_interaction_layer.h"
#include "ui/timeline/timeline_lane_layout.h"
#include "ui/timeline/timeline_lanes_item.h"
#include "ui/timeline/timing_boundary_links.h"
#include "ui/workbench/chinese_subtitle_review_view.h"
#include "ui/workbench/timeline_menu_item.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {

// The workbench's side of the timeline: the blocks it shows, every edit the
// interaction canvas reports (moves and copies across tracks, trims,
// selections, seeks, the block menu), the lanes' own block, marquee and
// overlay gestures, the header's track and shift commands and the zoom.
// Holds only the timeline's view state; the lines, selection and history are
// the workbench's. Main thread.
class WorkbenchTimeline : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench makes its timeline")
  // Written by the Ctrl+wheel zoom monitor behind the lanes.
  Q_PROPERTY(double timelineZoom READ timelineZoom WRITE setTimelineZoom NOTIFY zoomChanged)
  Q_PROPERTY(bool timelineFitsWindow READ timelineFitsWindow WRITE setTimelineFitsWindow NOTIFY zoomChanged)
  Q_PROPERTY(QString zoomText READ zoomText NOTIFY zoomChanged)
  Q_PROPERTY(bool canZoomIn READ canZoomIn NOTIFY zoomChanged)
  Q_PROPERTY(bool canZoomOut READ canZoomOut NOTIFY zoomChanged)
  // The lanes' container width (the lanes area's, the padding at both sides
  // included), written by the view.
  Q_PROPERTY(double containerWidth READ containerWidth WRITE setContainerWidth NOTIFY layoutChanged)
  // The lanes' room at each side of the container, which their view keeps clear.
  Q_PROPERTY(double sidePadding READ sidePadding CONSTANT)
  Q_PROPERTY(double contentWidth READ contentWidth NOTIFY layoutChanged)
  Q_PROPERTY(double contentHeight READ contentHeight NOTIFY layoutChanged)
  Q_PROPERTY(int laneCount READ laneCount NOTIFY layoutChanged)
  // The skin's raw value: the skin in force, followed.
  Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY skinChanged)
  // The header's texts and states.
  Q_PROPERTY(QString addButtonHelp READ addButtonHelp NOTIFY headerChanged)
  Q_PROPERTY(int trackCount READ trackCount NOTIFY headerChanged)
  Q_PROPERTY(bool canRemoveTrack READ canRemoveTrack NOTIFY headerChanged)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY headerChanged)
  Q_PROPERTY(QString selectionMenuTitle READ selectionMenuTitle NOTIFY headerChanged)
  Q_PROPERTY(int overlapCount READ overlapCount NOTIFY headerChanged)
  // The block menu last built, for the view's Menu.
  Q_PROPERTY(QList<QObject*> menuItems READ menuObjects NOTIFY menuItemsChanged)

 public:
  using MoveEntry = TimelineEditResult::Placement;

  // A lane gesture's value: where the press was and where the pointer is,
  // in the lane's own coordinates.
  struct DragValue {
    QPointF startLocation;
    QPointF location;
    QPointF translation() const { return location - startLocation; }
  };
  // The overlay block gesture in progress: 0 moves, 1 trims the start, 2 the end.
  struct OverlayDrag {
    QUuid id;
    int mode = 0;
    double start = 0;
    double end = 0;
  };
  struct Frame {
    double start = 0;
    double end = 0;
  };

  static constexpr double kShortestTrim = 0.1;
  static constexpr double kSnapDistance = 0.06;
  static constexpr double kOverlayShortest = 0.2;
  static constexpr double kMainTrackGapShortest = 0.08;
  // The shortest main-track line the add command makes or leaves.
  static constexpr double kShortestMainLine = 0.08;
  // Times that differ by less are the same (sums of decimal seconds).
  static constexpr double kTimeTolerance = 1e-9;
  static constexpr int kMostOverlayTracks = 6;

  explicit WorkbenchTimeline(ChineseSubtitleReviewView& view, QObject* parent = nullptr);

  // Where handlers read Shift, Ctrl (Command) and Alt (Option; Ctrl+Alt too)
  // from: the keyboard's state by default, replaced by tests.
  std::function<Qt::KeyboardModifiers()> modifierSource;

  // --- blocks and dispatch ---
  // The main-track lines in list order, then the overlay lines.
  std::vector<TimelineBlock> timelineBlocks() const;
  void handleTimelineEdit(const TimelineEditResult& result);

  // --- moves, copies and the block menu ---
  // One undo step; staged on the next turn.
  void applyTimelineMove(std::vector<MoveEntry> entries, bool copy);
  std::optional<MoveEntry> lineMoveEntry(const QUuid& id, int track) const;
  // Builds the block's menu (valid until the next one is built).
  QList<TimelineMenuItem*> timelineBlockMenu(const QUuid& id);
  // Builds the menu and asks the view to pop it up at `position`.
  void showTimelineBlockMenu(const QUuid& id, QPointF position);
  const QList<TimelineMenuItem*>& blockMenuItems() const { return menuItems_; }
  QList<QObject*> menuObjects() const { return {menuItems_.cbegin(), menuItems_.cend()}; }

  // --- the lanes' own handlers (D: timeline duration, W: content width) ---
  void seekFromLaneX(double x, double duration, double width);
  void laneMarqueeChanged(const DragValue& value, bool secondary, double duration, double width);
  void updateLaneMarquee(const DragValue& value, bool secondary, double duration, double width);
  void laneMarqueeEnded(const DragValue& value, double duration, double width);
  void blockTapped(const SubtitleReviewDraft& draft);
  void blockMoveChanged(const DragValue& value, const SubtitleReviewDraft& draft, double duration, double width);
  void applyBlockDrag(const SubtitleReviewDraft& draft, const DragValue& value,
                      ChineseSubtitleReviewView::TimelineDrag::Kind mode, double duration, double width);
  void finishBlockDrag(const SubtitleReviewDraft& draft);

  const std::optional<ChineseSubtitleReviewView::TimelineDrag>& timelineDrag() const { return timelineDrag_; }
  const std::optional<SubtitleTimingBoundaryLinks>& timelineTimingLinks() const { return timelineTimingLinks_; }
  double timelineAppliedDelta() const { return timelineAppliedDelta_; }
  const QHash<QUuid, Frame>& timelineGroupOriginalFrames() const { return timelineGroupOriginalFrames_; }
  std::pair<double, double> timelineGroupDeltaRange() const { return timelineGroupDeltaRange_; }
  std::optional<double> timelineMarqueeStartX() const { return timelineMarqueeStartX_; }
  std::optional<double> timelineMarqueeCurrentX() const { return timelineMarqueeCurrentX_; }
  bool timelineMarqueeSecondary() const { return timelineMarqueeSecondary_; }

  // --- overlay lanes ---
  // `scale` is points per second.
  void overlayDragChanged(const SubtitleReviewDraft& draft, int mode, const DragValue& value, double scale);
  void overlayDragEnded();
  const std::optional<OverlayDrag>& overlayDrag() const { return overlayDrag_; }
  QList<TimelineMenuItem*> overlayBlockMenu(const SubtitleReviewDraft& draft);
  void moveOverlayDraft(const QUuid& id, int track);
  void moveOverlayDraftToMainTrack(const QUuid& id);

  // --- header commands ---
  Q_INVOKABLE void addSubtitleAtPlayhead();
  Q_INVOKABLE void addOverlayLineAtPlayhead(int track);
  // The add button: the active overlay track's, else the main track's.
  Q_INVOKABLE void addLineAtPlayhead();
  Q_INVOKABLE void addTimelineTrack();
  Q_INVOKABLE void removeTimelineTrack();
  Q_INVOKABLE void shiftLines(double delta, bool selectedOnly);
  Q_INVOKABLE void shiftLinesAfterPlayhead(double delta);
  Q_INVOKABLE void clearLineSelection();
  Q_INVOKABLE void jumpToFirstOverlap();
  // The lines with the named ones (all when none) moved by delta within
  // 0 … duration, pushed apart where they meet; unchanged on invalid input.
  static SubtitleReviewDrafts shiftedDrafts(const SubtitleReviewDrafts& drafts, const std::optional<QSet<QUuid>>& ids,
                                            double delta, double duration);
  // "1" for a whole number, else one decimal: "0.2".
  Q_INVOKABLE static QString shiftAmountText(double amount);

  // --- zoom ---
  double timelineZoom() const { return timelineZoom_; }
  bool timelineFitsWindow() const { return timelineFitsWindow_; }
  QString zoomText() const;
  bool canZoomIn() const { return timelineFitsWindow_ || timelineZoom_ < 4; }
  bool canZoomOut() const { return timelineFitsWindow_ || timelineZoom_ > 0.5; }
  Q_INVOKABLE void zoomTimelineIn();
  Q_INVOKABLE void zoomTimelineOut();
  Q_INVOKABLE void fitTimelineToWindow();
  Q_INVOKABLE void magnifyTimeline(double factor);
  void setTimelineZoom(double zoom);
  void setTimelineFitsWindow(bool fits);
  // The part of the lanes' content the Flickable shows, as its observer
  // publishes it; none until the first report.
  const std::optional<std::pair<double, double>>& timelineVisibleRange() const { return timelineVisibleRange_; }
  Q_INVOKABLE void setTimelineVisibleRange(double lower, double upper);

  // --- the lanes and the layer in the view ---
  TimelineLaneLayout layout() const;
  double containerWidth() const { return containerWidth_; }
  void setContainerWidth(double width);
  double contentWidth() const { return layout().width; }
  double contentHeight() const;
  static double sidePadding() { return TimelineLaneLayout::sidePadding; }
  int laneCount() const { return (isBilingual() ? 2 : 1) + view_.extraTrackCount(); }
  QString skin() const { return skin_.rawValue(); }
  void setSkin(const QString& raw);
  bool isBilingual() const;
  // The playhead's left edge for a clock time, in content coordinates.
  Q_INVOKABLE double playheadX(double time) const;
  TimelineLanesModel lanesModel() const;
  TimelineCanvasView::LayerModel layerModel();
  // The view's items: from now on they follow the workbench.
  Q_INVOKABLE void attachLanes(vorlane::TimelineLanesItem* lanes);
  Q_INVOKABLE void attachInteractionLayer(vorlane::TimelineInteractionLayer* layer);
  // Brings the attached items up to date (each repaints only on a change).
  void refreshItems();

  QString addButtonHelp() const;
  int trackCount() const { return view_.extraTrackCount() + 1; }
  bool canRemoveTrack() const { return view_.extraTrackCount() >= 2; }
  int selectedCount() const { return static_cast<int>(view_.selectedSubtitleIDs().size()); }
  QString selectionMenuTitle() const;
  int overlapCount() const { return static_cast<int>(view_.cachedOverlappingSubtitleIDs().size()); }
  Q_INVOKABLE void selectAllLines() { view_.selectAllDrafts(); }
  Q_INVOKABLE void selectRangeFromCurrent(bool towardEnd) { view_.selectRangeFromCurrent(towardEnd); }

 Q_SIGNALS:
  void zoomChanged();
  void layoutChanged();
  void skinChanged();
  void headerChanged();
  void menuItemsChanged();
  // The view pops up `menuItems` at `position` (canvas coordinates).
  void blockMenuRequested(QPointF position);  // the layer's own signal places the menu

 private:
  Qt::KeyboardModifiers modifiers() const;
  ProjectSession& session() const;
  SubtitleReviewAudioPlayer& player() const;
  double duration() const;
  void beep() const;
  void setZoom(double zoom, bool fits);
  void trim(const TimelineEditResult::Trim& trim);
  void select(const TimelineEditResult::Select& select);
  void click(const TimelineEditResult::Click& click);
  void resetBlockDrag();
  void replaceMenu(QList<TimelineMenuItem*> items);
  const SubtitleReviewDraft* overlayWithID(const QUuid& id) const;
  std::optional<QUuid> firstSelectedID(const QSet<QUuid>& ids) const;

  ChineseSubtitleReviewView& view_;
  std::optional<ChineseSubtitleReviewView::TimelineDrag> timelineDrag_;
  std::optional<SubtitleTimingBoundaryLinks> timelineTimingLinks_;
  double timelineAppliedDelta_ = 0;
  QHash<QUuid, Frame> timelineGroupOriginalFrames_;
  std::pair<double, double> timelineGroupDeltaRange_{0, 0};
  std::optional<double> timelineMarqueeStartX_;
  std::optional<double> timelineMarqueeCurrentX_;
  QSet<QUuid> timelineMarqueeBaseSelection_;
  bool timelineMarqueeSecondary_ = false;
  std::optional<OverlayDrag> overlayDrag_;
  QList<TimelineMenuItem*> menuItems_;
  double timelineZoom_ = 1.0;
  bool timelineFitsWindow_ = false;
  std::optional<std::pair<double, double>> timelineVisibleRange_;
  double containerWidth_ = 0;
  AppSkin skin_ = AppSkin::current();
  QPointer<TimelineLanesItem> lanes_;
  QPointer<TimelineInteractionLayer> layer_;
  bool refreshQueued_ = false;
  void queueRefresh();
};

}  // namespace vorlane
