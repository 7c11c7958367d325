#pragma once

// Draws a soft glass look (soft_glass_look.h): the stack is flattened into
// one layer, clipped, outlined, then given its shadows one after another,
// each the shadow of everything drawn so far. Pictures are cached per
// (surface, size, skin, reduce-transparency, pixel ratio), so the large
// blurs and the grain are computed once, never per frame.

#include "appearance/soft_glass_look.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <deque>

namespace vorlane {

// Room the shadows need beyond the surface on every side (points).
double softGlassShadowMargin(const SoftGlassSurfaceLook& look);

// The surface of `size` points in an image reaching `margin` points beyond it
// on every side, at `devicePixelRatio`. A zero size gives a transparent image.
QImage renderSoftGlassSurface(const SoftGlassSurfaceLook& look, QSizeF size, double margin, double devicePixelRatio);

enum class SoftGlassSurfaceKind { workspace, inspector, timeline, findReplaceDialog };

// The look of one kind; `skin` is the surface's own, `inForce` the skin in
// force (they differ only for a moment, but each part reads its own).
SoftGlassSurfaceLook softGlassLook(SoftGlassSurfaceKind kind, AppSkin skin, bool reduceTransparency, AppSkin inForce);

class SoftGlassSurfaceCache {
 public:
  struct Key {
    SoftGlassSurfaceKind kind = SoftGlassSurfaceKind::workspace;
    QSizeF size;
    AppSkin skin = AppSkin::business;
    bool reduceTransparency = false;
    AppSkin inForce = AppSkin::business;
    double devicePixelRatio = 1;

    friend bool operator==(const Key&, const Key&) = default;
  };

  // The one cache of the interface (main thread).
  static SoftGlassSurfaceCache& shared();

  // The picture with its shadow margin, rendered on the first request.
  const QImage& picture(const Key& key);
  static double margin(const Key& key);

  // How many pictures were rendered (not answered from the cache).
  int renderCount() const { return renderCount_; }
  void clear() { entries_.clear(); }

 private:
  // Enough for every surface of a workbench in two skins; the oldest goes first.
  static constexpr std::size_t capacity = 12;
  std::deque<std::pair<Key, QImage>> entries_;
  int renderCount_ = 0;
};

// One soft glass surface as a Qt Quick item reaching `shadowMargin` beyond the
// surface on every side (the QML surfaces place it so). Decorative: no input.
class SoftGlassSurfaceItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY lookChanged)
  // The surface's own skin ("business", "forest", "mint"); empty follows the skin in force.
  Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY lookChanged)
  Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY lookChanged)
  Q_PROPERTY(double shadowMargin READ shadowMargin NOTIFY lookChanged)

 public:
  enum Kind { Workspace, Inspector, Timeline, FindReplaceDialog };
  Q_ENUM(Kind)

  explicit SoftGlassSurfaceItem(QQuickItem* parent = nullptr);

  Kind kind() const { return kind_; }
  void setKind(Kind kind);
  QString skin() const { return skin_; }
  void setSkin(const QString& skin);
  bool reduceTransparency() const { return reduceTransparency_; }
  void setReduceTransparency(bool reduce);
  double shadowMargin() const;

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void lookChanged();

 private:
  SoftGlassSurfaceCache::Key key(QSizeF surface, double ratio) const;

  Kind kind_ = Workspace;
  QString skin_;
  bool reduceTransparency_ = false;
};

}  // namespace vorlane
