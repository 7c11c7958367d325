#include "workspace/workspace_activity.h"

#include "core/scheduler.h"

namespace vorlane {

WorkspaceActivity::WorkspaceActivity(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

void WorkspaceActivity::markPending() {
  if (pending_) return;
  pending_ = true;
  // Dropped with the activity: the context holds it weakly.
  scheduler_.after(
      std::chrono::milliseconds(500),
      [this] {
        pending_ = false;
        Q_EMIT changed();
      },
      this);
}

}  // namespace vorlane
