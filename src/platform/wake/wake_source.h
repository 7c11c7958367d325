#pragma once

#include <QObject>

namespace vorlane {

// Tells when the machine has woken from sleep, on the thread the source lives on.
// Tests emit didWake() themselves.
class WakeSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 Q_SIGNALS:
  void didWake();
};

// The system's wakes: logind's PrepareForSleep(false) on the system bus. Without a
// system bus (or logind) there are none.
class SystemWakeSource final : public WakeSource {
  Q_OBJECT

 public:
  // Created on first use, on the calling (main) thread.
  static SystemWakeSource& shared();

 private:
  SystemWakeSource();
  Q_SLOT void prepareForSleep(bool starting);
};

}  // namespace vorlane
