#pragma once

// Finding and clicking items of a loaded component in view tests.

#include <QPoint>
#include <QString>

class QQuickItem;

namespace vorlane::test {

// The centre of an item in its window's coordinates (where a click lands).
QPoint sceneCentre(QQuickItem* item);
// The first item under `root` (depth first, through the visual tree, where
// repeated items live) with that object name; with `visibleOnly` only items
// shown on screen count.
QQuickItem* findItem(QQuickItem* root, const QString& objectName, bool visibleOnly = false);

}  // namespace vorlane::test
