#pragma once

#include <QWindow>

namespace vorlane {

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
