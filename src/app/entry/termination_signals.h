#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace vorlane {

// Turns SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl-C) into a signal
// on the main thread, so the application saves and quits normally instead of
// dying mid-write. One per process.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 Q_SIGNALS:
  void terminationRequested(int signalNumber);

 private:
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vorlane
