#pragma once

// The picture of the track lanes: the ruler, the main-track lane, the
// translation lane of a bilingual task, one lane per overlay track with its
// blocks, the marquee of a lane sweep, and the playhead. Drawn straight from
// a plain model, only where the painter is asked to draw, so a long
// recording costs what is on screen.

#include "appearance/app_skin.h"
#include "appearance/timeline_block_face.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_lane_layout.h"

#include <QPainter>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {

struct TimelineLanesModel {
  struct Line {
    QUuid id;
    double start = 0;
    double end = 0;
    QString text;
    std::optional<QString> translation;  // none: not generated yet
    bool ownStyle = false;               // a style of its own: the badge
    bool operator==(const Line&) const = default;
  };

  TimelineLaneLayout layout;
  AppSkin skin = AppSkin::business;
  bool bilingual = false;
  int extraTrackCount = 1;
  int activeTrack = 1;
  std::vector<Line> lines;  // the main track in list order
  QSet<QUuid> selected;
  QSet<QUuid> overlapping;
  std::optional<QUuid> currentID;
  std::vector<TimelineBlock> overlays;
  std::optional<QUuid> selectedOverlayID;
  std::optional<double> marqueeStartX;
  std::optional<double> marqueeCurrentX;
  bool marqueeSecondary = false;

  bool operator==(const TimelineLanesModel& other) const;
};

// Every face the lanes show, with its place: what hover and tests read.
struct TimelineLaneFace {
  QUuid id;
  bool secondary = false;
  QPointF origin;
  TimelineBlockFace face;
  bool badge = false;
  bool handles = false;
};

class TimelineLanesPainter {
 public:
  static constexpr const char* missingTranslation = "待生成译文";

  // The faces of the main-track and translation lanes meeting [x0, x1]
  // (selected lines wherever they are).
  static std::vector<TimelineLaneFace> faces(const TimelineLanesModel& model, double x0, double x1);

  // Paints the lanes in content coordinates, only what meets `exposed`.
  void paint(QPainter& painter, const TimelineLanesModel& model, const QRectF& exposed, double devicePixelRatio);

  // One overlay lane, `top` its upper edge: background, hint or blocks.
  static void paintOverlayTrackLane(QPainter& painter, const TimelineLanesModel& model, int track, double top,
                                    const QRectF& exposed);
  // "字幕轨 N · 00:03–00:05  text（右键可换轨或删除）"
  static QString overlayBlockHelp(int track, double start, double end, const QString& text);
  // "字幕轨 N · 把字幕块拖到这里；按住 Alt 拖动是复制"
  static QString overlayLaneHint(int track);

  // The playhead for a clock time across `laneCount` lanes, in content coordinates.
  static QRectF playheadRect(double time, const TimelineLaneLayout& layout, int laneCount);
  static void paintPlayhead(QPainter& painter, double x, int laneCount);

  const TimelineBlockFaceCache& faceCache() const { return faceCache_; }

 private:
  void paintMainLane(QPainter& painter, const TimelineLanesModel& model, bool secondary, const QRectF& exposed,
                     double devicePixelRatio);
  static void paintRuler(QPainter& painter, const TimelineLanesModel& model, const QRectF& exposed);

  TimelineBlockFaceCache faceCache_;
};

}  // namespace vorlane
