#pragma once

// The maze progress picture: a board with plants, the wall scatter and the
// route revealed up to the progress, and the running figure standing at the
// tip of the revealed route. Pure drawing functions of (size, progress,
// skin, τ); the Qt Quick items only call them.

#include "appearance/animation_clock.h"

#include <QQuickPaintedItem>
#include "appearance/app_skin.h"
#include "appearance/image_effects.h"

#include <QImage>
#include <QPen>
#include <QTransform>
#include <QList>
#include <QVariantAnimation>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// Square cells, the board centred in the view.
struct MazeProgressLayout {
  double cell = 0;
  QRectF board;  // in view coordinates
};
MazeProgressLayout mazeProgressLayout(QSizeF view, int cols, int rows);

// Where the runner's centre stands, in board coordinates: the tip of the
// route revealed at `progress`.
QPointF mazeRunnerPoint(double progress, int cols, int rows, QSizeF board);

struct ForestPlant {
  double x = 0;      // fraction of the width
  double y = 0;      // fraction of the height
  double scale = 1;
};
// The seven plants of the maze board.
const QList<ForestPlant>& mazeProgressPlants();
void paintForestPlants(QPainter& painter, QSizeF size, const QList<ForestPlant>& plants, AppSkin skin);

// The parts of the board that do not move with progress (fill, plants,
// walls), kept as a picture until the board's size, grid, skin or pixel
// ratio changes; and the route, whole and as far as it is revealed.
class MazeStillCache {
 public:
  void draw(QPainter& painter, QSizeF board, int cols, int rows, AppSkin skin, double ratio);
  // The whole route of the board `local` stroked with `pen`, copied from a
  // layer kept at the painter's fraction of a device pixel; false (nothing
  // drawn) when the painter rotates or does not draw over.
  bool drawRoute(QPainter& painter, const QRectF& local, const QPen& pen, int cols, int rows);
  // The route revealed up to `progress` (the whole route's layer through the
  // board's rounded corners and the trimmed route's wide stroke, at the
  // route's opacity), kept as a layer of its own over a clear background and
  // copied at whole pixels; a change of progress redraws only the rows
  // about the stretch between the old tip and the new one. False (nothing
  // drawn) where drawRoute is refused, or under an opacity or a clip.
  bool drawRevealedRoute(QPainter& painter, const QRectF& local, double cell, double progress, int cols, int rows,
                         AppSkin skin);

 private:
  QImage image_;
  QSizeF board_;
  int cols_ = 0;
  int rows_ = 0;
  AppSkin skin_ = AppSkin::business;
  double ratio_ = 0;
  // A drawing as the target receives it through the painter's transform
  // (device pixels, over a clear background), kept while the transform
  // stays the same but for whole pixels, and copied at its place.
  struct PlacedLayer {
    QImage image;
    QTransform at;  // the device transform, less its whole pixels
    QPoint offset;  // of the picture's corner from the transform's whole pixels
    // Draws the layer, making it with `draw` (the painter's coordinates,
    // within `bounds` and `reach` pixels around them) when the painter's
    // fraction of a pixel differs or `fresh`; false, with nothing drawn,
    // when the painter rotates or does not draw over.
    bool draw(QPainter& painter, const QRectF& bounds, int reach, bool fresh,
              const std::function<void(QPainter&)>& draw);
    int made = 0;  // how many times the layer was made
    // Makes the layer as draw does, without drawing it.
    bool prepare(QPainter& painter, const QRectF& bounds, int reach, bool fresh,
                 const std::function<void(QPainter&)>& draw);
    // Copies `picture` (of the layer's size) at the layer's place.
    void copy(QPainter& painter, const QImage& picture) const;
  };
  PlacedLayer placed_;  // the still board
  PlacedLayer route_;   // the whole route's stroke
  QRectF routeLocal_;
  int routeCols_ = 0;
  int routeRows_ = 0;
  QPen routePen_;
  bool routeFresh(const QRectF& local, const QPen& pen, int cols, int rows);
  QImage revealed_;           // over the route layer's pixels
  int revealedFrom_ = -1;     // the route layer it was made from (its `made`)
  double revealedUpTo_ = -1;  // the route target it shows
};

// Board, plants, walls and the revealed route, in a view of `view` size;
// with a cache, the still parts come from it.
void paintMazeBoard(QPainter& painter, QSizeF view, double progress, int cols, int rows, AppSkin skin,
                    MazeStillCache* cache = nullptr);

// The runner's vertical bob at τ.
double mazeRunnerBob(double tau);
inline constexpr QSizeF mazeRunnerSize{32, 36};
// The runner in a 32 × 36 frame at τ; with a cache, its shadow is blurred
// once per skin and ratio.
void paintMazeRunner(QPainter& painter, double tau, AppSkin skin, CachedBlur* shadowCache = nullptr);

// The board as a Qt Quick item. `runnerPoint` (view coordinates) is where
// the runner's centre belongs; `runnerX` and `runnerY` are where it is
// drawn: a change of progress glides them there in a straight line over
// 0.35 s (ease-out), while the route changes at once.
class MazeProgressItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(MazeBoard)
  Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
  Q_PROPERTY(int cols READ cols WRITE setCols NOTIFY gridChanged)
  Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY gridChanged)
  Q_PROPERTY(double runnerX READ runnerX NOTIFY runnerPointChanged)
  Q_PROPERTY(double runnerY READ runnerY NOTIFY runnerPointChanged)

 public:
  explicit MazeProgressItem(QQuickItem* parent = nullptr);
  double progress() const { return progress_; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  void setProgress(double progress);
  void setCols(int cols);
  void setRows(int rows);
  QPointF runnerPoint() const;
  double runnerX() const { return shownRunner_.x(); }
  double runnerY() const { return shownRunner_.y(); }
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void progressChanged();
  void gridChanged();
  void runnerPointChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  double progress_ = 0;
  int cols_ = 22;
  int rows_ = 9;
  MazeStillCache still_;
  QPointF shownRunner_;
  QVariantAnimation glide_;
  void placeRunner(bool glide);
};

// The running figure, redrawn on the animation clock (every frame, at most
// 60 a second).
class MazeRunnerItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(MazeRunner)

 public:
  explicit MazeRunnerItem(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  bool animating() const { return ticker_->running(); }

 private:
  FrameTicker* ticker_;
  CachedBlur shadow_;
};

}  // namespace vorlane
