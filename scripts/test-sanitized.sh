#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan (or $BUILD_DIR) and runs the whole test suite there, program
# tests included: every test program, the program under test and the fixture
# programs they start are all built with the sanitizers. A report stops its
# process, so its test fails; every report also goes to a file of its own in
# $BUILD_DIR/sanitizer-reports/, and the script ends by counting them. It
# exits non-zero when a test failed or any report was written.
#
#   bash scripts/test-sanitized.sh                 # the whole suite
#   bash scripts/test-sanitized.sh -L session      # extra arguments go to ctest
#   bash scripts/test-sanitized.sh --thread -L 'session|workspace|snapshot|stores|service'
#
# --thread builds with ThreadSanitizer into ./build-tsan instead, with the
# suppressions of tests/support/qt.tsan.supp (Qt's own frames only). JOBS sets
# how many compilers and tests run at once (default: the processor count).
# Tests fork children of a process that has threads, which ThreadSanitizer
# allows only with die_after_fork=0. Leak checking is off: Qt, fontconfig and Mesa keep what they allocate until
# the process ends, which LeakSanitizer would list as leaks at every exit.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=address
if [ "${1:-}" = "--thread" ]; then
  mode=thread
  shift
fi
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh

if [ "$mode" = thread ]; then
  BUILD_DIR=${BUILD_DIR:-build-tsan}
  # With their debug information the tests' stacks name the Qt frames inlined
  # into our code, which the suppressions need to see.
  flags=(-DVORLANE_SANITIZE_THREAD=ON -DVORLANE_SANITIZE_ADDRESS=OFF -DVORLANE_SANITIZE_UNDEFINED=OFF
         -DVORLANE_TEST_DEBUG_INFO=ON)
else
  BUILD_DIR=${BUILD_DIR:-build-asan}
  flags=(-DVORLANE_SANITIZE_ADDRESS=ON -DVORLANE_SANITIZE_UNDEFINED=ON -DVORLANE_SANITIZE_THREAD=OFF
         -DVORLANE_TEST_DEBUG_INFO=OFF)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_BUILD_BENCH=OFF "${flags[@]}"
cmake --build "$BUILD_DIR" --parallel "$jobs"

reports="$(pwd)/$BUILD_DIR/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
if [ "$mode" = thread ]; then
  export TSAN_OPTIONS="suppressions=$(pwd)/tests/support/qt.tsan.supp:halt_on_error=0:second_deadlock_stack=1:die_after_fork=0:log_path=$reports/tsan"
else
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:log_path=$reports/asan"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
fi

status=0
env -u DISPLAY -u WAYLAND_DISPLAY \
  ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$jobs" --timeout 1800 "$@" || status=$?

count() { cat "$reports"/* 2>/dev/null | grep -c "$1" || true; }
if [ "$mode" = thread ]; then
  found=$(count '^WARNING: ThreadSanitizer:')
  echo "test-sanitized: $found ThreadSanitizer reports"
else
  asan=$(count '^ERROR: AddressSanitizer:')
  ubsan=$(count 'runtime error:')
  found=$((asan + ubsan))
  echo "test-sanitized: $asan AddressSanitizer reports, $ubsan UndefinedBehaviorSanitizer reports"
fi
if [ "$found" -gt 0 ]; then
  echo "test-sanitized: the reports are in $reports:"
  ls "$reports"
fi
echo "test-sanitized: ctest status $status"
[ "$status" -eq 0 ] && [ "$found" -eq 0 ]
