#pragma once

#include <QSet>
#include <QUuid>

namespace vorlane {

// The tasks that are working (processing, translating or exporting). Quitting,
// closing the window and installing an update ask first while it is not empty.
// Main thread only; never saved.
class BusyState {
 public:
  // The process-wide instance, created on first use.
  static BusyState& shared();

  QSet<QUuid> activeTasks;

  BusyState() = default;
  BusyState(const BusyState&) = delete;
  BusyState& operator=(const BusyState&) = delete;
};

}  // namespace vorlane
