/*
 * Gives a hanging test process a last word before it is stopped. A detached thread sleeps until
 * shortly before the limit, names the running test and signals the main thread, whose handler
 * writes that thread's own stack. A shared flag tells the watchdog that the trace is complete.
 */
#include "support/view/hang_watchdog.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace vorlane::test {
namespace {

pthread_t mainThread;
std::atomic<bool> stackWritten{false};

void writeStack(int) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  // Set last, so the watchdog does not abort in the middle of the trace.
  stackWritten = true;
}

}  // namespace

void startHangWatchdog() {
  static std::once_flag once;
  std::call_once(once, [] {
    const int limit = qEnvironmentVariableIntValue("VORLANE_TEST_TIMEOUT");
    if (limit <= 0) return;
    // A limit of 300 s gives 240; a short one of 100 s gives max(40, 75) = 75.
    const int after = std::max(limit - 60, limit * 3 / 4);
    // The first caller is taken as the main thread, so that call must come from it.
    mainThread = pthread_self();
    void* warm[1];
    backtrace(warm, 1);  // loads the unwinder now rather than inside the handler
    struct sigaction action {};
    action.sa_handler = writeStack;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, nullptr);
    std::thread([after, limit] {
      // The deadline of the whole process, not a wait for anything.
      std::this_thread::sleep_for(std::chrono::seconds(after));
      const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
      std::fprintf(stderr, "test watchdog: %s%s%s still running after %d s (ctest stops it at %d s); main thread:\n",
                   test ? test->test_suite_name() : "the test program", test ? "." : "", test ? test->name() : "",
                   after, limit);
      pthread_kill(mainThread, SIGUSR2);
      // Waits at most about 5 s (500 times 10 ms), in case the main thread never gets to run the
      // handler.
      for (int i = 0; i < 500 && !stackWritten; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::fflush(stderr);
      std::abort();
    }).detach();
  });
}

}  // namespace vorlane::test
