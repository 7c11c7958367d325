/*
 * Holds the one registered shell pointer through which views reach the shell, and fits the
 * workspace's minimum size to the screen.
 */
#include "ui/main_window/workspace_window_host.h"

#include <QGuiApplication>
#include <QScreen>

namespace vorlane {
namespace {

WorkspaceWindowHost* registered = nullptr;  // main thread only

}  // namespace

WorkspaceWindowHost* WorkspaceWindowHost::current() { return registered; }

void WorkspaceWindowHost::setCurrent(WorkspaceWindowHost* host) { registered = host; }

void WorkspaceWindowHost::leave(WorkspaceWindowHost* host) {
  // A host that leaves after another has registered must not clear its successor.
  if (registered == host) registered = nullptr;
}

QSize workspaceMinimumContentSize(const QWindow& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return kWorkspaceMinimumContentSize;
  const QSize room = screen->availableGeometry().marginsRemoved(window.frameMargins()).size();
  // Room of 1366 × 530 gives 960 × 530; the 1 × 1 floor keeps the result positive when the frame
  // exceeds the available area.
  return kWorkspaceMinimumContentSize.boundedTo(room.expandedTo(QSize(1, 1)));
}

}  // namespace vorlane
