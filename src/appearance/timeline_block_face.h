#pragma once

// The look of one subtitle block on the workbench's timeline: a one-line
// label on a small rounded tile (skin base, the timeline's fill, a sheen, the
// outline, a warm ring when it overlaps another block) with a shadow that
// grows when the block is the active one. The timeline decides every field;
// the face only draws. Faces are painted from a cache keyed by the value, so
// an unchanged block is not drawn again.

#include "appearance/app_skin.h"
#include "appearance/button_styles.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>

#include <list>

namespace vorlane {

struct TimelineBlockFace {
  QString label;
  double width = 0;
  bool active = false;
  QColor fill;
  QColor stroke;
  bool overlapping = false;
  AppSkin skin = AppSkin::business;
  QString help;  // the tooltip of the block under the pointer

  static constexpr double height = 27;
  static constexpr double labelPadding = 6;
  static constexpr double cornerRadius = 4;

  friend bool operator==(const TimelineBlockFace&, const TimelineBlockFace&) = default;
};

size_t qHash(const TimelineBlockFace& face, size_t seed = 0);

struct TimelineBlockFaceLook {
  QColor ink;
  QFont::Weight weight = QFont::Medium;
  QColor base;
  QColor sheen;  // top edge to centre, then clear
  QColor ring;   // on the edge, width 1.5; clear without an overlap
  ButtonShadow shadow;

  friend bool operator==(const TimelineBlockFaceLook&, const TimelineBlockFaceLook&) = default;
};

// `skinTitleInk` and `skinWarmInk` follow the skin in force; the rest `face.skin`.
TimelineBlockFaceLook timelineBlockFaceLook(const TimelineBlockFace& face);

// The label's font: the system font at 14, bold when active, else medium.
QFont timelineBlockFaceFont(bool active);

// The label as drawn: one line, elided at the end to `width` − 12; empty when
// no room is left.
QString timelineBlockFaceText(const TimelineBlockFace& face);

// Draws the face (tile, label and shadow) with its top-left corner at `origin`.
void drawTimelineBlockFace(QPainter& painter, QPointF origin, const TimelineBlockFace& face, double devicePixelRatio);

// Pictures of faces, each drawn once per (face, skin in force, pixel ratio);
// the least recently drawn goes first when the cache is full.
class TimelineBlockFaceCache {
 public:
  explicit TimelineBlockFaceCache(std::size_t capacity = 2048) : capacity_(capacity) {}

  // Paints the face at `origin` from its cached picture.
  void paint(QPainter& painter, QPointF origin, const TimelineBlockFace& face, double devicePixelRatio);

  // Room the shadow takes around a face's picture (points).
  static constexpr double margin = 18;

  std::size_t size() const { return entries_.size(); }
  int renderCount() const { return renderCount_; }

 private:
  struct Key {
    TimelineBlockFace face;
    AppSkin inForce = AppSkin::business;
    double devicePixelRatio = 1;
    friend bool operator==(const Key&, const Key&) = default;
    friend size_t qHash(const Key& key, size_t seed) {
      return qHashMulti(seed, key.face, int(key.inForce.value()), key.devicePixelRatio);
    }
  };
  using Entries = std::list<std::pair<Key, QImage>>;

  std::size_t capacity_;
  Entries entries_;
  QHash<Key, Entries::iterator> index_;
  int renderCount_ = 0;
};

}  // namespace vorlane
