#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The top glow of the workspace window: a vertical gradient with a radial
// glow in each top corner, blurred (radius 26) and faded in and out from top
// to bottom. Decorative: it takes no input. The picture is kept until the
// size or the skin changes.
class BackdropGlowItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(BackdropGlow)
  Q_PROPERTY(bool forest READ forest WRITE setForest NOTIFY forestChanged)

 public:
  static constexpr double blurRadius = 26;

  explicit BackdropGlowItem(QQuickItem* parent = nullptr);
  bool forest() const { return forest_; }
  void setForest(bool forest);
  void paint(QPainter* painter) override;

  // The picture at `size` points and `ratio` device pixels per point.
  static QImage render(QSizeF size, double ratio, bool forest);

 Q_SIGNALS:
  void forestChanged();

 private:
  bool forest_ = false;
  QImage cache_;
  QString cacheKey_;
};

}  // namespace vorlane
