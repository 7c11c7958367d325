#pragma once

#include <QObject>

namespace vorlane {

class Scheduler;

// Merges a burst of task changes into one refresh of the task centre: the
// first change of a burst announces `changed` once, 0.5 s later.
class WorkspaceActivity : public QObject {
  Q_OBJECT

 public:
  explicit WorkspaceActivity(Scheduler& scheduler, QObject* parent = nullptr);

  bool pending() const { return pending_; }
  void markPending();

 Q_SIGNALS:
  void changed();

 private:
  Scheduler& scheduler_;
  bool pending_ = false;
};

}  // namespace vorlane
