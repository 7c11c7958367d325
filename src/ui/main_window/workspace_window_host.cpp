#include "ui/main_window/workspace_window_host.h"

namespace vorlane {
namespace {

WorkspaceWindowHost* registered = nullptr;  // main thread only

}  // namespace

WorkspaceWindowHost* WorkspaceWindowHost::current() { return registered; }

void WorkspaceWindowHost::setCurrent(WorkspaceWindowHost* host) { registered = host; }

void WorkspaceWindowHost::leave(WorkspaceWindowHost* host) {
  if (registered == host) registered = nullptr;
}

}  // namespace vorlane
