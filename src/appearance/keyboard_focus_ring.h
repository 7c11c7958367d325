#pragma once

// The keyboard focus made visible, as desktops show it: while the focus was
// last moved by the keyboard (Tab, Shift+Tab), a ring in the skin's accent
// stands around the control that has it (an item Tab reaches), in every
// skin and over everything in its window, popups included. A pointer press
// puts it away until the keyboard moves the focus again. An item the focus
// reaches inside a scrolled list or panel is scrolled into view first, and
// the ring is cut where that view cuts the item.

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>

#include <optional>

class QGuiApplication;
class QQuickWindow;

namespace vorlane {

class KeyboardFocusRing : public QQuickPaintedItem {
  Q_OBJECT

 public:
  // How far the ring stands outside the item, and its strokes.
  static constexpr double kOutset = 3;
  static constexpr double kWidth = 2.5;

  // The window's ring, made on first use; it lives as long as the window.
  static KeyboardFocusRing& of(QQuickWindow& window);
  // Gives every Qt Quick window of the application its ring as it first
  // becomes the focus window.
  static void followFocusWindows(QGuiApplication& application);

  // The ring's colour in the skin in force.
  static QColor ringColor();
  // The ring's shape for an item's box (in any coordinates): the box grown
  // by the outset, rounded as a circle for a near-square item, else with a
  // radius of at most 8 points plus the outset.
  struct Shape {
    QRectF rect;
    double radius = 0;
    bool operator==(const Shape&) const = default;
  };
  static Shape shapeAround(const QRectF& box);

  // Tab and Shift+Tab (Backtab) in an item that would otherwise take them
  // as text: the focus goes to the next or previous item of the window's
  // focus chain. True when the key was one of them.
  static bool moveFocusOnTab(QQuickItem& from, int key, Qt::KeyboardModifiers modifiers);

  // The item the ring stands around now, if it shows.
  QQuickItem* shownTarget() const { return isVisible() ? target_.data() : nullptr; }
  bool keyboardNavigation() const { return keyboardNavigation_; }

  void paint(QPainter* painter) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit KeyboardFocusRing(QQuickWindow& window);
  void focusMoved();
  // Watches the target and the items around it: any of them moving,
  // resizing or hiding moves or hides the ring.
  void watchTarget();
  void follow();
  // Scrolls the Flickables around the target so it shows whole.
  void revealTarget();
  // The part of the window the target's clipping ancestors leave it, in the
  // window's coordinates; none when they hide it wholly.
  std::optional<QRectF> visiblePart(const QRectF& box) const;

  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> target_;
  QList<QMetaObject::Connection> watching_;
  bool keyboardNavigation_ = false;
  Shape shape_;
  QRectF clip_;  // in the ring's coordinates
};

}  // namespace vorlane
