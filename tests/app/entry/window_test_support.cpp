/*
 * Polls a condition between short rounds of event processing, until it holds or the time is up.
 */
#include "window_test_support.h"

#include "support/view/stepped_animation_driver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace vorlane::test {

bool settleWindow(const std::function<bool()>& until, bool stepAnimations, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!until() && clock.elapsed() < limitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (stepAnimations) SteppedAnimationDriver::instance().step(std::chrono::milliseconds(20));
  }
  // Asked afresh, so a condition met during the last round still counts.
  return until();
}

}  // namespace vorlane::test
