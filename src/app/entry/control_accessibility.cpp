/*
 * Supplies the accessibility interface for Qt Quick button controls through a factory registered
 * with QAccessible. The interface reads the live item at each query, combining what QML set on the
 * attached Accessible object with the control's own properties, and stores no copy. Its tree skips
 * items that are not accessible, both upwards in parent() and downwards in collectChildren().
 * Actions go to a QML handler if one is connected, otherwise to a method of the control.
 */
#include "app/entry/control_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

#include <utility>

namespace vorlane {

namespace {

// Qt Quick keeps an item's attached Accessible object as a child of the item;
// an item has one once it is accessible.
QObject* attachedAccessible(const QObject* item) {
  for (QObject* child : item->children())
    if (child->inherits("QQuickAccessibleAttached")) return child;
  return nullptr;
}

bool attachedFlag(const QObject* attached, const char* name) {
  return attached != nullptr && attached->property(name).toBool();
}

// The role a control has when nothing in QML names one: as Qt Quick's
// controls give themselves.
QAccessible::Role ownRole(const QQuickItem& control) {
  // Types are matched by class name, and the first match wins. The switch, check and radio
  // delegates derive from QQuickItemDelegate, so that entry has to stay after them or they would
  // be announced as list items.
  const std::pair<const char*, QAccessible::Role> kinds[] = {
      {"QQuickSwitch", QAccessible::CheckBox},         {"QQuickCheckBox", QAccessible::CheckBox},
      {"QQuickSwitchDelegate", QAccessible::CheckBox}, {"QQuickCheckDelegate", QAccessible::CheckBox},
      {"QQuickRadioButton", QAccessible::RadioButton}, {"QQuickRadioDelegate", QAccessible::RadioButton},
      {"QQuickMenuItem", QAccessible::MenuItem},       {"QQuickTabButton", QAccessible::PageTab},
      {"QQuickItemDelegate", QAccessible::ListItem},
  };
  for (const auto& [kind, role] : kinds)
    if (control.inherits(kind)) return role;
  return QAccessible::Button;
}

// The accessible children of an item: its accessible child items, and
// those of the child items that are not accessible themselves.
void collectChildren(const QQuickItem* item, QList<QQuickItem*>& found) {
  // The search stops at an accessible child, whose own descendants belong to it; only plain
  // containers are looked through. A button in a plain Row thus counts as a child of whatever
  // holds the Row.
  for (QQuickItem* child : item->childItems()) {
    if (QAccessible::queryAccessibleInterface(child) != nullptr) found.append(child);
    else collectChildren(child, found);
  }
}

class ControlAccessible final : public QAccessibleObject, public QAccessibleActionInterface {
 public:
  explicit ControlAccessible(QQuickItem* item) : QAccessibleObject(item) {
    // Announced as Qt announces a state it sets itself.
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
      QAccessible::State changed;
      // In a state change event the set bits name the flags that changed, not their new values;
      // the reader gets those from state(). Focusable is listed too because state() clears it for
      // a disabled control.
      changed.disabled = true;
      changed.focusable = true;
      QAccessibleStateChangeEvent event(item, changed);
      QAccessible::updateAccessibility(&event);
    });
  }

  QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }

  // An interface can outlive its item, so isValid() is checked before item() is used here and in
  // the other queries.
  QWindow* window() const override { return isValid() ? item()->window() : nullptr; }

  QRect rect() const override {
    if (!isValid()) return {};
    const QQuickItem* it = item();
    QQuickWindow* window = it->window();
    if (window == nullptr || !it->isVisible() || qFuzzyIsNull(it->opacity())) return {};
    QSizeF size(it->width(), it->height());
    // An item with no width or height yet is reported at its implicit size.
    if (size.isEmpty()) size = QSizeF(it->implicitWidth(), it->implicitHeight());
    // The mapping includes the scale and rotation of the item and its ancestors, so the result is
    // the upright box around the transformed item, in screen coordinates.
    const QRectF scene = it->mapRectToScene(QRectF(QPointF(0, 0), size));
    return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
  }

  QAccessibleInterface* parent() const override {
    if (!isValid()) return nullptr;
    QQuickWindow* window = item()->window();
    const QQuickItem* content = window != nullptr ? window->contentItem() : nullptr;
    // The walk stops at the window's content item, and the window itself then stands in as parent.
    // An item outside a window has no fallback and gets null if no ancestor is accessible.
    for (QQuickItem* up = item()->parentItem(); up != nullptr && up != content; up = up->parentItem())
      if (QAccessibleInterface* found = QAccessible::queryAccessibleInterface(up)) return found;
    return window != nullptr ? QAccessible::queryAccessibleInterface(window) : nullptr;
  }

  int childCount() const override { return static_cast<int>(children().size()); }

  // The list is built anew for each call, so an index holds only until the item tree changes; one
  // out of range gives null.
  QAccessibleInterface* child(int index) const override {
    const QList<QQuickItem*> kids = children();
    return index >= 0 && index < kids.size() ? QAccessible::queryAccessibleInterface(kids[index]) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr ? static_cast<int>(children().indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const QList<QQuickItem*> kids = children();
    // Later siblings are drawn over earlier ones when their z is equal, so the search runs
    // backwards. A hit inside a child is preferred to the child itself, which returns the deepest
    // match.
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
      QAccessibleInterface* kid = QAccessible::queryAccessibleInterface(*it);
      if (kid == nullptr) continue;
      if (QAccessibleInterface* inner = kid->childAt(x, y)) return inner;
      if (!kid->state().invisible && kid->rect().contains(x, y)) return kid;
    }
    return nullptr;
  }

  QString text(QAccessible::Text kind) const override {
    if (!isValid()) return {};
    const QObject* attached = attachedAccessible(item());
    switch (kind) {
      case QAccessible::Name: {
        // A control not named for assistive technology goes by its text.
        const QString name = attached != nullptr ? attached->property("name").toString() : QString();
        return name.isEmpty() ? item()->property("text").toString() : name;
      }
      case QAccessible::Description:
        return attached != nullptr ? attached->property("description").toString() : QString();
      default:
        return {};
    }
  }

  QAccessible::Role role() const override {
    if (!isValid()) return QAccessible::NoRole;
    const QObject* attached = attachedAccessible(item());
    // The attached role is read as a number; NoRole means QML did not choose one, and the
    // control's class then decides.
    const auto role = attached != nullptr ? static_cast<QAccessible::Role>(attached->property("role").toInt())
                                          : QAccessible::NoRole;
    return role == QAccessible::NoRole ? ownRole(*item()) : role;
  }

  QAccessible::State state() const override {
    QAccessible::State gone;
    gone.invalid = true;
    if (!isValid()) return gone;
    const QQuickItem* it = item();
    const QObject* attached = attachedAccessible(it);
    QAccessible::State state;
    state.checkable = attachedFlag(attached, "checkable") || it->property("checkable").toBool();
    // The control's own checked property counts only if it is checkable, so a plain button is not
    // announced as checked through it.
    state.checked = attachedFlag(attached, "checked") || (state.checkable && it->property("checked").toBool());
    state.editable = attachedFlag(attached, "editable");
    state.focusable = attachedFlag(attached, "focusable");
    state.focused = attachedFlag(attached, "focused");
    state.multiLine = attachedFlag(attached, "multiLine");
    state.readOnly = attachedFlag(attached, "readOnly");
    state.selected = attachedFlag(attached, "selected");
    state.selectable = attachedFlag(attached, "selectable");
    state.pressed = attachedFlag(attached, "pressed");
    state.checkStateMixed = attachedFlag(attached, "checkStateMixed");
    state.defaultButton = attachedFlag(attached, "defaultButton");
    const QQuickWindow* window = it->window();
    if (window == nullptr || !window->isVisible() || !it->isVisible() || qFuzzyIsNull(it->opacity()))
      state.invisible = true;
    if (it->activeFocusOnTab()) state.focusable = true;
    if (it->hasActiveFocus()) state.focused = true;
    // What Qt 6.4 leaves out: a control that cannot act says so.
    if (!it->isEnabled()) {
      state.disabled = true;
      state.focusable = false;
    }
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast picks the action base explicitly. With two base classes that part lies at another
    // address than the object, and the caller will use the untyped pointer as an action interface.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return QAccessibleObject::interface_cast(type);
  }

  QStringList actionNames() const override {
    QStringList actions;
    // Checkable roles list toggle before press. The role may come from QML, so a plain button
    // given the CheckBox role offers toggle as well.
    switch (role()) {
      case QAccessible::CheckBox:
      case QAccessible::RadioButton:
        actions << toggleAction() << pressAction();
        break;
      default:
        actions << pressAction();
        break;
    }
    if (state().focusable) actions << setFocusAction();
    return actions;
  }

  void doAction(const QString& name) override {
    QQuickItem* it = item();
    // Requests on a disabled control are dropped, including the one for focus.
    if (it == nullptr || !it->isEnabled()) return;
    if (name == setFocusAction()) {
      it->forceActiveFocus();
      return;
    }
    // A handler given in QML (Accessible.onPressAction) answers first, as in Qt.
    if (QObject* attached = attachedAccessible(it)) {
      const QByteArray signal = name == toggleAction() ? "toggleAction()" : "pressAction()";
      const int index = attached->metaObject()->indexOfSignal(signal.constData());
      // Invoking a signal that nobody is connected to does nothing, so returning without this
      // check would swallow the press and never reach the control's own method below.
      if (index >= 0 && receivers(attached, attached->metaObject()->method(index))) {
        attached->metaObject()->method(index).invoke(attached);
        return;
      }
    }
    // The method name is built from the action name, so "Press" becomes accessiblePressAction. If
    // the control has no such method, the request ends without effect.
    const QByteArray method = "accessible" + name.toLatin1() + "Action";
    if (it->metaObject()->indexOfMethod(method + "()") >= 0) QMetaObject::invokeMethod(it, method.constData());
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QList<QQuickItem*> children() const {
    QList<QQuickItem*> found;
    if (isValid()) collectChildren(item(), found);
    return found;
  }

  // Whether a signal of another object has a receiver: QObject keeps the
  // question to itself and its subclasses, so it is asked through one.
  struct Receivers : QObject {
    static bool of(const QObject& object, const QMetaMethod& signal) {
      // isSignalConnected is protected in QObject. Naming it through the derived struct is
      // allowed, and the member pointer still has QObject's type, so it can be applied to any
      // object without a cast.
      return (object.*&Receivers::isSignalConnected)(signal);
    }
  };
  static bool receivers(const QObject* object, const QMetaMethod& signal) { return Receivers::of(*object, signal); }
};

}  // namespace

// Returning null passes the object on to the next factory. Only button-derived items that already
// have an attached Accessible object are taken; Qt's accessibility cache then keeps the new
// interface.
QAccessibleInterface* controlAccessibleInterface(const QString&, QObject* object) {
  auto* item = qobject_cast<QQuickItem*>(object);
  if (item == nullptr || !item->inherits("QQuickAbstractButton") || attachedAccessible(item) == nullptr)
    return nullptr;
  return new ControlAccessible(item);
}

void installControlAccessibility() {
  // Factories installed later are asked first: placed after Qt Quick's own,
  // which its library installs as it loads.
  QAccessible::removeFactory(controlAccessibleInterface);
  // installFactory ignores a function that is already in the list, so the removal above is what
  // lets a repeated call move this factory to the end.
  QAccessible::installFactory(controlAccessibleInterface);
}

}  // namespace vorlane
