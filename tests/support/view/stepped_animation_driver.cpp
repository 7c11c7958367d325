#include "support/view/stepped_animation_driver.h"

namespace vorlane::test {

SteppedAnimationDriver& SteppedAnimationDriver::instance() {
  static SteppedAnimationDriver* driver = [] {
    auto* d = new SteppedAnimationDriver;  // lives as long as the application
    d->install();
    return d;
  }();
  return *driver;
}

void SteppedAnimationDriver::step(std::chrono::milliseconds by) {
  for (qint64 left = by.count(); left > 0;) {
    const qint64 frame = std::min<qint64>(left, 16);
    elapsed_ += frame;
    left -= frame;
    advance();
  }
}

}  // namespace vorlane::test
