#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite.
# Extra arguments go to ctest (for example: -L core, or -LE slow).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
# One X server for the whole run: the interface tests draw on it with Mesa's
# software OpenGL.
# The server's own messages go to a log that is shown when a run fails.
server_log="$BUILD_DIR/xvfb.log"
status=0
xvfb-run -a -e "$server_log" -s "-screen 0 1920x1080x24 -nolisten tcp -maxclients 2048" \
  ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900 "$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$server_log" ]; then
  echo "--- X server log (last lines) ---"
  tail -n 40 "$server_log"
fi
exit "$status"
