#pragma once

#include <QString>

#include <optional>

namespace vorlane {

// What the recognisers need to know about the machine and the process.
struct ProcessInfo {
  // Processors this process may run on (its affinity mask), at least 1.
  static int activeProcessorCount();
  // Physical cores: distinct (package, core) pairs in the kernel's CPU topology under
  // `cpuRoot` (the sysfs CPU folder; tests pass a folder of their own). None when the
  // topology cannot be read.
  static std::optional<int> physicalCoreCount(const QString& cpuRoot = QStringLiteral("/sys/devices/system/cpu"));
  // Seconds since boot, not counting time the machine was asleep.
  static double systemUptime();
};

}  // namespace vorlane
