#pragma once

#include <QAnimationDriver>

#include <chrono>

namespace vorlane::test {

// The animation clock of view tests: Qt Quick animations move only when a
// test steps it, so a grab shows one fixed moment.
class SteppedAnimationDriver : public QAnimationDriver {
 public:
  // Installed on the main thread at first use.
  static SteppedAnimationDriver& instance();

  qint64 elapsed() const override { return elapsed_; }
  // Advances in frames of at most 16 ms, as a display would.
  void step(std::chrono::milliseconds by);

 private:
  SteppedAnimationDriver() = default;
  qint64 elapsed_ = 0;
};

}  // namespace vorlane::test
