#pragma once

#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQuickWindow;

namespace vorlane {

class Scheduler;

// The floating per-character style panel: one in-window popup per window,
// sized to its content and placed beside or below the selected characters.
// All rectangles are in the window's coordinates. While shown it watches the
// window's events: Escape closes it (and goes no further), a press outside
// it and outside any text editor closes it. It stays while the user works
// in it or in the colour dialog.
class CharStylePanel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("one per window, from CharStylePanel::forWindow")
  Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
  // Visible and its window active: what the popup shows.
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  Q_PROPERTY(double left READ left NOTIFY geometryChanged)
  Q_PROPERTY(double top READ top NOTIFY geometryChanged)
  Q_PROPERTY(double width READ width NOTIFY geometryChanged)
  Q_PROPERTY(double height READ height NOTIFY geometryChanged)
  Q_PROPERTY(QQmlComponent* content READ content NOTIFY contentChanged)
  // Set by the popup: its content's size, and whether it holds the focus.
  Q_PROPERTY(QSizeF contentSize READ contentSize WRITE setContentSize NOTIFY contentSizeChanged)
  Q_PROPERTY(bool hasFocus READ hasFocus WRITE setHasFocus NOTIFY hasFocusChanged)

 public:
  // Kept clear of the window's edges.
  static constexpr double kMargin = 8;
  // A size change at most this large does not resize the shown panel.
  static constexpr double kResizeSlack = 0.5;

  // The window's panel, made on first use (the scheduler of its first user
  // runs its deferred work).
  static CharStylePanel& forWindow(QQuickWindow& window, Scheduler& scheduler);
  ~CharStylePanel() override;

  // Where a panel of `size` goes: inside the right end of the text, centred
  // on the selection, when there is room clear of it; else 10 below and 12
  // left of the selection; then kept inside `area` with the margin. An
  // empty anchor is a point at the pointer.
  static QPointF placement(QRectF anchor, const QRectF& textRect, const QSizeF& size, const QRectF& area,
                           const QPointF& pointer);

  // Placement inputs, written by the line editor as its selection changes.
  QRectF anchor;
  QRectF textRect;
  QPointer<QQuickWindow> ownerWindow;
  // What Escape or an outside press runs; set by the host.
  std::function<void()> onClose;
  // Whether the host currently asks for the panel.
  bool wantsVisible = false;
  // Where the pointer is, in window coordinates (tests replace it).
  std::function<QPointF()> pointer;
  // Whether the colour dialog is the active window (tests replace it).
  std::function<bool()> colorDialogActive;

  // `engine` makes the popup the first time.
  void show(QQmlComponent* content, QQmlEngine* engine);
  void hideIfUnwanted();
  void removeMonitors();
  bool isInUse() const;
  bool monitorsInstalled() const { return monitoring_; }

  bool visible() const { return visible_; }
  bool shown() const;
  QRectF geometry() const { return geometry_; }
  double left() const { return geometry_.x(); }
  double top() const { return geometry_.y(); }
  double width() const { return geometry_.width(); }
  double height() const { return geometry_.height(); }
  QQmlComponent* content() const { return content_; }
  QSizeF contentSize() const { return contentSize_; }
  void setContentSize(const QSizeF& size);
  bool hasFocus() const { return hasFocus_; }
  void setHasFocus(bool focus);
  Scheduler& scheduler() const { return scheduler_; }
  // The popup, once made.
  QObject* popup() const { return popup_; }

 Q_SIGNALS:
  void visibleChanged();
  void shownChanged();
  void geometryChanged();
  void contentChanged();
  void contentSizeChanged();
  void hasFocusChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CharStylePanel(QQuickWindow& window, Scheduler& scheduler);
  void makePopup(QQmlEngine* engine);
  void setGeometry(const QRectF& geometry);
  void setVisible(bool visible);
  QRectF windowArea() const;
  bool pressReachesTextEditor(const QPointF& point) const;

  QQuickWindow& window_;
  Scheduler& scheduler_;
  QPointer<QObject> popup_;
  QPointer<QQmlComponent> content_;
  QRectF geometry_;
  QSizeF contentSize_{280, 120};
  bool visible_ = false;
  bool hasFocus_ = false;
  bool monitoring_ = false;
};

// The invisible element of a row editor that drives the panel: while
// `isPresented` it asks for the panel with `content` (on the next turn); when
// that ends, or the element goes, it lets the panel hide 0.15 s later unless
// asked again meanwhile or in use.
class CharStylePanelHost : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool isPresented READ isPresented WRITE setIsPresented NOTIFY isPresentedChanged)
  Q_PROPERTY(QQmlComponent* content READ content WRITE setContent NOTIFY contentChanged)
  // Supplies the scheduler.
  Q_PROPERTY(vorlane::ChineseSubtitleReviewView* workbench READ workbench WRITE setWorkbench NOTIFY workbenchChanged)

 public:
  static constexpr int kHideDelayMs = 150;

  explicit CharStylePanelHost(QQuickItem* parent = nullptr);
  ~CharStylePanelHost() override;

  bool isPresented() const { return isPresented_; }
  void setIsPresented(bool presented);
  QQmlComponent* content() const { return content_; }
  void setContent(QQmlComponent* content);
  ChineseSubtitleReviewView* workbench() const { return workbench_; }
  void setWorkbench(ChineseSubtitleReviewView* workbench);
  // The panel of this element's window, if it has one yet.
  CharStylePanel* panel() const;

 Q_SIGNALS:
  void isPresentedChanged();
  void contentChanged();
  void workbenchChanged();
  // The user closed the panel (Escape, an outside press).
  void closeRequested();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void update();
  void letHide();
  Scheduler* scheduler() const;

  bool isPresented_ = false;
  QPointer<QQmlComponent> content_;
  QPointer<ChineseSubtitleReviewView> workbench_;
};

}  // namespace vorlane
