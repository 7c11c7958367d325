#pragma once

// How a stage's cost grows with its input: the stage is run at several sizes,
// each a few times, and the exponent k of time ≈ c·n^k is fitted by least
// squares over the logarithms of the sizes and of each size's fastest run.
// The thread's own CPU time is used, so other processes on a loaded machine
// move the figure as little as possible.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vorlane::bench {

inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `stage(size)` `repeats` times for every size, sets the counters
// "exponent" and "ms_<size>" (the fastest run of each size) on the state and
// returns the exponent.
inline double measureGrowth(benchmark::State& state, const std::vector<int>& sizes, int repeats,
                            const std::function<void(int)>& stage) {
  std::vector<double> fastest(sizes.size(), std::numeric_limits<double>::infinity());
  for (int r = 0; r < repeats; ++r) {
    for (std::size_t s = 0; s < sizes.size(); ++s) {
      const double before = threadSeconds();
      stage(sizes[s]);
      fastest[s] = std::min(fastest[s], threadSeconds() - before);
    }
  }
  double mx = 0, my = 0;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    mx += std::log(static_cast<double>(sizes[s]));
    my += std::log(std::max(fastest[s], 1e-9));
  }
  mx /= static_cast<double>(sizes.size());
  my /= static_cast<double>(sizes.size());
  double sxy = 0, sxx = 0;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    const double dx = std::log(static_cast<double>(sizes[s])) - mx;
    sxy += dx * (std::log(std::max(fastest[s], 1e-9)) - my);
    sxx += dx * dx;
  }
  const double exponent = sxx > 0 ? sxy / sxx : 0;
  state.counters["exponent"] = exponent;
  for (std::size_t s = 0; s < sizes.size(); ++s) state.counters["ms_" + std::to_string(sizes[s])] = fastest[s] * 1e3;
  return exponent;
}

}  // namespace vorlane::bench
