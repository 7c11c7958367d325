#pragma once

// The interface's small symbols by name ("figure.run", "xmark", …): one map
// from the names the views use to outlines authored here, so every icon is a
// path that fills and strokes like text and needs no icon font or picture
// file. An unknown name is an empty path (nothing drawn).

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The symbol `name` as a filled outline inside a square of side `size`
// (origin at its top-left corner), the way a glyph of that point size sits
// in its em box.
QPainterPath symbolPath(const QString& name, double size);
bool hasSymbol(const QString& name);

// The em size a symbol takes when no font is applied to it (the body text).
inline constexpr double kDefaultSymbolSize = 13;

// Fills the symbol, `symbolSize` points (at most the frame), centred in
// `frame`. An unknown name draws nothing.
void paintSymbol(QPainter& painter, const QString& name, const QRectF& frame, double symbolSize,
                 const QColor& tint);

// The framed form: the symbol centred in a transparent square of side `size`
// points, in the caller's tint. An unknown name gives the empty square; a
// side of 0 or less a null image.
QImage iconImage(const QString& systemName, double size, const QColor& tint = Qt::black,
                 double devicePixelRatio = 1, double symbolSize = kDefaultSymbolSize);

// A symbol as a Qt Quick item: the outline centred in the item, filled with
// `color`. Decorative: no input.
class SymbolItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(Symbol)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  // The em size in points; the item's implicit size.
  Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)

 public:
  explicit SymbolItem(QQuickItem* parent = nullptr);
  QString name() const { return name_; }
  QColor color() const { return color_; }
  double size() const { return size_; }
  void setName(const QString& name);
  void setColor(const QColor& color);
  void setSize(double size);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 protected:
  // The implicit size: the em square.
  virtual QSizeF naturalSize() const { return {size_, size_}; }
  void updateImplicitSize() { setImplicitSize(naturalSize().width(), naturalSize().height()); }

 private:
  QString name_;
  QColor color_ = Qt::black;
  double size_ = 16;
};

// iconImage as a Qt Quick item: a square frame of `side` points (its
// implicit size) with the symbol, at `size`, centred in it.
class IconImageItem : public vorlane::SymbolItem {  // qualified, so the QML type knows its base
  Q_OBJECT
  QML_NAMED_ELEMENT(IconImage)
  Q_PROPERTY(double side READ side WRITE setSide NOTIFY changed)

 public:
  explicit IconImageItem(QQuickItem* parent = nullptr);
  double side() const { return side_; }
  void setSide(double side);

 protected:
  QSizeF naturalSize() const override { return {side_, side_}; }

 private:
  double side_ = 22;
};

}  // namespace vorlane
