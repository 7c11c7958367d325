#include "support/view/item_lookup.h"

#include <QQuickItem>

namespace vorlane::test {

QPoint sceneCentre(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QQuickItem* findItem(QQuickItem* root, const QString& objectName, bool visibleOnly) {
  for (QQuickItem* item : root->childItems()) {
    if (item->objectName() == objectName && (!visibleOnly || item->isVisible())) return item;
    if (QQuickItem* found = findItem(item, objectName, visibleOnly)) return found;
  }
  return nullptr;
}

}  // namespace vorlane::test
