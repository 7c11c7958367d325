#include "support/view/stepped_animation_driver.h"

namespace vorlane::test {

SteppedAnimationDriver& SteppedAnimationDriver::instance() {
  static SteppedAnimationDriver* driver = [] {
    auto* d = new SteppedAnimationDriver;  // lives as long as the application
    // Like a display's driver, elapsed time counts from each start: the
    // animation timer adds it to the moment it started the driver.
    QObject::connect(d, &QAnimationDriver::started, d, [d] { d->elapsed_ = 0; });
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
