#pragma once

// What assistive technology reads of the window's buttons, check boxes and
// menu items (everything built on Qt Quick's AbstractButton): Qt 6.4's own
// accessible items never report a disabled item as disabled, so a control
// drawn dimmed that cannot act read "enabled". The interface installed here
// is the same as Qt's for such controls (role, name, description, place,
// children, actions, the attached Accessible states) and adds the disabled
// state, announced when it changes.

class QAccessibleInterface;
class QObject;
class QString;

namespace vorlane {

// Installs the interface for every AbstractButton made from now on; once.
void installControlAccessibility();

// The factory itself: an interface for an accessible AbstractButton, none
// for anything else (Qt's own then answers).
QAccessibleInterface* controlAccessibleInterface(const QString& className, QObject* object);

}  // namespace vorlane
