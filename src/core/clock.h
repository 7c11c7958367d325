#pragma once

#include <QDateTime>

#include <chrono>

namespace vorlane {

// Where models read the time, so tests can step it. `now` is wall-clock time
// (for dates shown or stored); `monotonic` never jumps and is what elapsed
// times and deadlines are measured with.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  virtual std::chrono::milliseconds monotonic() const = 0;

  // The system's clocks.
  static Clock& system();
};

}  // namespace vorlane
