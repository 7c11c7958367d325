/*
 * Searches the visual tree for items, gives the point to click on them, and sends text to a window
 * as key events.
 */
#include "support/view/item_lookup.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QWindow>

namespace vorlane::test {

QPoint sceneCentre(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QQuickItem* findItem(QQuickItem* root, const QString& objectName, bool visibleOnly) {
  // Root itself is not tested. A child is tested before its descendants, and its whole subtree is
  // searched before the next sibling.
  for (QQuickItem* item : root->childItems()) {
    if (item->objectName() == objectName && (!visibleOnly || item->isVisible())) return item;
    if (QQuickItem* found = findItem(item, objectName, visibleOnly)) return found;
  }
  return nullptr;
}

void typeText(QWindow& window, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    // sendEvent delivers before it returns, so the event can live on the stack and characters
    // arrive in order.
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(&window, &release);
  }
}

}  // namespace vorlane::test
