#pragma once

// The process's peak resident memory over one stretch of work: reset it
// before the work, read it after. Linux only (/proc/self).

#include <malloc.h>

#include <fstream>
#include <string>

namespace vorlane::bench {

// Returns freed memory to the system and restarts the peak from what is resident now.
inline void resetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's peak resident memory since the last reset, in MB.
inline double peakMemoryMB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
  return 0;
}

}  // namespace vorlane::bench
