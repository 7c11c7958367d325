#pragma once

#include <QSize>
#include <QWindow>

namespace vorlane {

// The workspace window's smallest content size where the screen has room.
inline constexpr QSize kWorkspaceMinimumContentSize(960, 595);

// The workspace window's smallest content size on the screen it is on
// (none: the primary screen): 960 × 595, less where that screen's
// available area, less the window manager's frame around the window, holds
// less, so that the whole window (its footer too) always fits the screen,
// whatever its scale factor.
QSize workspaceMinimumContentSize(const QWindow& window);

// What the content view asks of the program's shell, which sits above the
// views: to take the window the content is shown in as the workspace window
// (its size, frame and backdrop). The shell registers itself while it lives.
class WorkspaceWindowHost {
 public:
  virtual void adoptWorkspaceWindow(QWindow* window) = 0;

  // The registered host, or null (a view shown without the shell).
  static WorkspaceWindowHost* current();

 protected:
  WorkspaceWindowHost() = default;
  ~WorkspaceWindowHost() = default;
  // The host registers on construction and leaves on destruction.
  static void setCurrent(WorkspaceWindowHost* host);
  static void leave(WorkspaceWindowHost* host);
};

}  // namespace vorlane
