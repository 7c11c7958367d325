#pragma once

// Waiting for a state that another thread or process reaches where there is
// no event to wait on: the condition is checked every millisecond until it
// holds or the bound passes, so a loaded machine only makes it slower.

#include <chrono>
#include <thread>

namespace vorlane::test {

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace vorlane::test
