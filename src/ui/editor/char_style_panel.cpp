/*
 * Floats one style panel per window and decides when it appears, where it sits and when it goes. A
 * presenting host marks the window's panel as wanted and calls show() on the next turn, which
 * makes the popup, places it and starts filtering the window's events. Later sizes arrive through
 * setContentSize() and resize it in place. Escape and outside presses only run onClose, which has
 * the host emit closeRequested(); hiding follows once isPresented turns false, through letHide(),
 * a delay and hideIfUnwanted().
 */
#include "ui/editor/char_style_panel.h"

#include "core/scheduler.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cmath>

namespace vorlane {

namespace {

// Dynamic property under which a window keeps the pointer to its panel.
constexpr char kPanelProperty[] = "_vorlaneCharStylePanel";

// Beside the text the panel keeps this far inside its right edge, and this
// far clear of the selection.
constexpr double kInset = 4;
constexpr double kClear = 8;
// The text must be wider than the panel by more than this before the panel may sit beside the
// selection.
constexpr double kRoomBeyond = 40;
constexpr double kBelowGap = 10;
constexpr double kLeftOfSelection = 12;

bool isTextEditor(const QQuickItem* item) {
  return item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

}  // namespace

// The panel is a QObject child of the window and goes with it. Once it exists, the scheduler
// argument of later calls is ignored.
CharStylePanel& CharStylePanel::forWindow(QQuickWindow& window, Scheduler& scheduler) {
  if (auto* existing = window.property(kPanelProperty).value<CharStylePanel*>()) return *existing;
  auto* panel = new CharStylePanel(window, scheduler);
  window.setProperty(kPanelProperty, QVariant::fromValue(panel));
  return *panel;
}

CharStylePanel::CharStylePanel(QQuickWindow& window, Scheduler& scheduler)
    : QObject(&window), window_(window), scheduler_(scheduler) {
  // shown() also depends on the window being active, so a change of activation has to notify the
  // popup even though visible_ stays the same.
  connect(&window, &QWindow::activeChanged, this, &CharStylePanel::shownChanged);
}

CharStylePanel::~CharStylePanel() {
  removeMonitors();
  // The popup's bindings read this panel: it goes first.
  delete popup_.data();
}

QPointF CharStylePanel::placement(QRectF anchor, const QRectF& textRect, const QSizeF& size, const QRectF& area,
                                  const QPointF& pointer) {
  // isNull() needs both width and height to be 0, so an anchor with no width but some height still
  // keeps its own position.
  if (anchor.isNull()) anchor = QRectF(pointer, QSizeF(0, 0));
  const double w = size.width();
  const double h = size.height();
  QPointF origin;
  // With text from x 0 to 600 and a panel 280 wide, besideX is 316. A selection ending at 308 or
  // earlier gets the panel beside it, vertically centred; one ending at 400 gets it below.
  const double besideX = textRect.right() - w - kInset;
  if (textRect.width() > w + kRoomBeyond && anchor.right() <= besideX - kClear)
    origin = QPointF(besideX, anchor.center().y() - h / 2);
  else
    origin = QPointF(anchor.left() - kLeftOfSelection, anchor.bottom() + kBelowGap);
  // The far bound last: a panel larger than the area keeps its right and
  // bottom margins.
  origin.setX(std::min(std::max(origin.x(), area.left() + kMargin), area.right() - w - kMargin));
  origin.setY(std::min(std::max(origin.y(), area.top() + kMargin), area.bottom() - h - kMargin));
  return origin;
}

bool CharStylePanel::shown() const { return visible_ && window_.isActive(); }

QRectF CharStylePanel::windowArea() const {
  const QQuickItem* content = window_.contentItem();
  return content ? QRectF(0, 0, content->width(), content->height()) : QRectF(0, 0, window_.width(), window_.height());
}

void CharStylePanel::makePopup(QQmlEngine* engine) {
  // A failed creation leaves popup_ null, so the next show() with an engine tries again.
  if (popup_ || !engine) return;
  QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Vorlane/Editor/CharStylePanelPopup.qml")));
  QObject* popup = component.createWithInitialProperties(
      {{QStringLiteral("panel"), QVariant::fromValue(this)},
       {QStringLiteral("parent"), QVariant::fromValue(window_.contentItem())}});
  if (!popup) {
    qWarning("char style panel: %s", qPrintable(component.errorString()));
    return;
  }
  // Lifetime follows this QObject parent; the "parent" property given above is the item the popup
  // is displayed in.
  popup->setParent(this);
  popup_ = popup;
}

void CharStylePanel::setGeometry(const QRectF& geometry) {
  if (geometry_ == geometry) return;
  geometry_ = geometry;
  Q_EMIT geometryChanged();
}

void CharStylePanel::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Q_EMIT visibleChanged();
  Q_EMIT shownChanged();
}

// Serves both the first showing and later updates: when the panel is already visible it only swaps
// the content and adjusts the size, leaving position and event filter alone.
void CharStylePanel::show(QQmlComponent* content, QQmlEngine* engine) {
  makePopup(engine);
  if (content_ != content) {
    content_ = content;
    Q_EMIT contentChanged();
  }
  // Read after contentChanged, because the popup can report a new size through setContentSize()
  // while it handles that signal.
  const QSizeF size = contentSize_;
  if (visible_) {
    // Only the size follows the content; the top edge stays.
    if (std::abs(geometry_.height() - size.height()) > kResizeSlack ||
        std::abs(geometry_.width() - size.width()) > kResizeSlack)
      setGeometry(QRectF(geometry_.topLeft(), size));
    return;
  }
  const QPointF at = pointer ? pointer() : QPointF(window_.mapFromGlobal(QCursor::pos()));
  setGeometry(QRectF(placement(anchor, textRect, size, windowArea(), at), size));
  setVisible(true);
  removeMonitors();
  // Qt runs the filter installed last first, so each new showing puts the panel ahead of filters
  // already on the window, and it sees Escape before them.
  window_.installEventFilter(this);
  monitoring_ = true;
}

void CharStylePanel::setContentSize(const QSizeF& size) {
  if (contentSize_ == size) return;
  contentSize_ = size;
  Q_EMIT contentSizeChanged();
  // Re-enters show() for its resize branch. No engine is needed, since the content is unchanged
  // and a popup that reports sizes already exists.
  if (visible_) show(content_, nullptr);
}

void CharStylePanel::setHasFocus(bool focus) {
  if (hasFocus_ == focus) return;
  hasFocus_ = focus;
  Q_EMIT hasFocusChanged();
}

// Runs when the hide delay ends and judges the state at that moment, so a request made during the
// delay, or a pointer that has moved onto the panel, keeps it open.
void CharStylePanel::hideIfUnwanted() {
  if (wantsVisible || !visible_) return;
  if (isInUse()) return;
  setVisible(false);
  removeMonitors();
}

void CharStylePanel::removeMonitors() {
  if (!monitoring_) return;
  window_.removeEventFilter(this);
  monitoring_ = false;
}

bool CharStylePanel::isInUse() const {
  if (!visible_) return false;
  if (hasFocus_) return true;
  // A colour dialog is a window of its own, so neither the panel's focus nor the pointer position
  // would reveal that the user is still picking a colour for it.
  const bool colorDialog = colorDialogActive ? colorDialogActive()
                                             : qobject_cast<QColorDialog*>(QApplication::activeWindow()) != nullptr;
  if (colorDialog) return true;
  const QPointF at = pointer ? pointer() : QPointF(window_.mapFromGlobal(QCursor::pos()));
  return geometry_.contains(at);
}

bool CharStylePanel::pressReachesTextEditor(const QPointF& point) const {
  // The topmost visible item under the point, below the popups' overlay.
  std::function<QQuickItem*(QQuickItem*)> hit = [&](QQuickItem* item) -> QQuickItem* {
    if (!item->isVisible() || item->inherits("QQuickOverlay")) return nullptr;
    const QList<QQuickItem*> children = item->childItems();
    // Later siblings are painted over earlier ones at equal z, so the search runs from the last
    // child back.
    for (auto child = children.crbegin(); child != children.crend(); ++child)
      if (QQuickItem* found = hit(*child)) return found;
    return item->contains(item->mapFromScene(point)) ? item : nullptr;
  };
  // Walks up from the item that was hit, so a press on something nested inside a text editor
  // counts as a press on the editor.
  for (QQuickItem* up = window_.contentItem() ? hit(window_.contentItem()) : nullptr; up; up = up->parentItem())
    if (isTextEditor(up)) return true;
  return false;
}

// Returns true only for Escape, which stops there. Mouse presses are always passed on, so the
// control under an outside press still receives it.
bool CharStylePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_ || !visible_) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (onClose) onClose();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const QPointF point = static_cast<QMouseEvent*>(event)->scenePosition();
    if (ownerWindow != &window_ || geometry_.contains(point) || pressReachesTextEditor(point)) return false;
    QPointer<CharStylePanel> self(this);
    // Closing waits for the next turn so that the press is delivered first. onClose is read only
    // then, so a host that took over in between is the one notified.
    scheduler_.nextTurn(
        [self] {
          if (self && self->onClose) self->onClose();
        },
        this);
  }
  return false;
}

CharStylePanelHost::CharStylePanelHost(QQuickItem* parent) : QQuickItem(parent) {
  setWidth(0);
  setHeight(0);
}

CharStylePanelHost::~CharStylePanelHost() { letHide(); }

Scheduler* CharStylePanelHost::scheduler() const {
  return workbench_ ? workbench_->services().scheduler : nullptr;
}

// Null until the element is in a window and a workbench supplies the scheduler; from then on the
// call creates the window's panel if needed. Callers must handle null.
CharStylePanel* CharStylePanelHost::panel() const {
  QQuickWindow* shownIn = window();
  Scheduler* steps = scheduler();
  if (!shownIn || !steps) return nullptr;
  return &CharStylePanel::forWindow(*shownIn, *steps);
}

void CharStylePanelHost::setIsPresented(bool presented) {
  if (isPresented_ == presented) return;
  isPresented_ = presented;
  Q_EMIT isPresentedChanged();
  update();
}

void CharStylePanelHost::setContent(QQmlComponent* content) {
  if (content_ == content) return;
  content_ = content;
  Q_EMIT contentChanged();
  if (isPresented_) update();
}

void CharStylePanelHost::setWorkbench(ChineseSubtitleReviewView* workbench) {
  if (workbench_ == workbench) return;
  workbench_ = workbench;
  Q_EMIT workbenchChanged();
  update();
}

void CharStylePanelHost::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  // isPresented may be set before the element has a window, when update() can do nothing, so
  // entering a scene runs it again.
  if (change == ItemSceneChange) update();
}

void CharStylePanelHost::update() {
  CharStylePanel* shared = panel();
  if (!shared) return;
  if (!isPresented_) {
    if (shared->visible()) letHide();
    return;
  }
  QPointer<CharStylePanelHost> self(this);
  // The panel is shared by the window's hosts, so the one that presents last receives the close
  // requests.
  shared->onClose = [self] {
    if (self) Q_EMIT self->closeRequested();
  };
  shared->wantsVisible = true;
  QPointer<CharStylePanel> target(shared);
  shared->scheduler().nextTurn(
      [self, target] {
        // Presentation is checked again because it can end before this turn comes. content_ is
        // read here too, so several updates in one turn all show the latest content.
        if (self && target && self->isPresented_) target->show(self->content_, qmlEngine(self));
      },
      shared);
}

void CharStylePanelHost::letHide() {
  CharStylePanel* shared = panel();
  if (!shared) return;
  shared->wantsVisible = false;
  // The delayed step captures the panel and not the host, because letHide() also runs from the
  // host's destructor.
  QPointer<CharStylePanel> target(shared);
  shared->scheduler().after(
      std::chrono::milliseconds(kHideDelayMs),
      [target] {
        if (target) target->hideIfUnwanted();
      },
      shared);
}

}  // namespace vorlane
