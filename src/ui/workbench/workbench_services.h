#pragma once

namespace vorlane {

class MediaBackend;
class Scheduler;

// The system beep with which a command that cannot act refuses.
class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void beep() = 0;

  // QApplication::beep; nothing without a widget application.
  static Beeper& system();
};

// What a workbench takes from the outside world, injected so tests step it:
// the scheduler (next turns, delays, and the clock they are measured by),
// the beep, and the media backend its review player plays through.
struct WorkbenchServices {
  Scheduler* scheduler = nullptr;  // Scheduler::main()
  Beeper* beeper = nullptr;        // Beeper::system()
  MediaBackend* mediaBackend = nullptr;  // the shared QtMediaBackend
};

}  // namespace vorlane
