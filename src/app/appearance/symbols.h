#pragma once

// The interface's small symbols by name ("figure.run", "xmark", …): one map
// from the names the views use to outlines authored here, so every icon is a
// path that fills and strokes like text and needs no icon font or picture
// file. An unknown name is an empty path (nothing drawn).

#include <QColor>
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

 private:
  QString name_;
  QColor color_ = Qt::black;
  double size_ = 16;
};

}  // namespace vorlane
