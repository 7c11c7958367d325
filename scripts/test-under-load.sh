#!/usr/bin/env bash
# Runs the whole test suite under a CPU load: stress-ng keeps every core busy
# while ctest runs twice as many tests in parallel as there are cores. The
# suite must pass this way; a test that waits for a fixed time or a bound
# that is too tight shows up here. Rounds (default 3) run one after another;
# each prints its time. Extra arguments go to ctest.
#   ROUNDS=1 bash scripts/test-under-load.sh -LE slow
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
rounds=${ROUNDS:-3}
cores=$(nproc)

stress-ng --cpu "$cores" --quiet &
load=$!
# The load ends with the script, however it ends.
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT

failed=0
for round in $(seq 1 "$rounds"); do
  start=$(date +%s)
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY \
    ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$((2 * cores))" --timeout 900 "$@" || status=$?
  echo "test-under-load: round $round of $rounds: $(( $(date +%s) - start )) s, ctest status $status"
  [ "$status" -eq 0 ] || failed=1
done
exit "$failed"
