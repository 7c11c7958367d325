#pragma once

// Finding, clicking and typing into items of a loaded component in view tests.

#include <QPoint>
#include <QString>

class QQuickItem;
class QWindow;

namespace vorlane::test {

// The centre of an item in its window's coordinates (where a click lands).
QPoint sceneCentre(QQuickItem* item);
// The first item under `root` (depth first, through the visual tree, where
// repeated items live) with that object name; with `visibleOnly` only items
// shown on screen count.
QQuickItem* findItem(QQuickItem* root, const QString& objectName, bool visibleOnly = false);
// Types the text into the window's focused item, one key press and release a
// character (any script: the events carry the text, no key code).
void typeText(QWindow& window, const QString& text);

}  // namespace vorlane::test
