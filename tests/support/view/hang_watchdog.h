#pragma once

namespace vorlane::test {

// A test that hangs is stopped by ctest at its limit without a word on what
// it was waiting for. Once started (once per process), a test process still
// running a minute before that limit (VORLANE_TEST_TIMEOUT seconds, which
// the build gives every test) prints the running test and the main thread's
// stack on standard error and aborts. Without the variable it does nothing.
void startHangWatchdog();

}  // namespace vorlane::test
