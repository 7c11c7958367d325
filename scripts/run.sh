#!/usr/bin/env bash
# Installs the dependencies, builds, and starts the application.
# --headless: runs it on a virtual X server (xvfb-run) with no
# display, until this script is sent SIGTERM or interrupted; the application
# then saves and quits before the server goes. Other arguments go to the
# build's configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
headless=0
build_args=()
for argument in "$@"; do
  if [[ "$argument" == "--headless" ]]; then headless=1; else build_args+=("$argument"); fi
done
bash scripts/install-deps.sh
bash scripts/build.sh "${build_args[@]}"
BUILD_DIR=${BUILD_DIR:-build}
program="$BUILD_DIR/bin/vorlane"
if [[ "$headless" == 0 ]]; then
  exec "$program"
fi

export LIBGL_ALWAYS_SOFTWARE=1
pid_file=$(mktemp)
# The program records its own process id, so a stop request reaches it (and
# not only xvfb-run, which would take the X server away mid-save).
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" \
  bash -c 'echo $$ > "$1"; exec "$0"' "$program" "$pid_file" &
runner=$!
stop() {
  local pid
  pid=$(cat "$pid_file" 2>/dev/null || true)
  if [[ -n "$pid" ]]; then kill -TERM "$pid" 2>/dev/null || true; fi
}
trap stop TERM INT HUP
status=0
# wait returns early when a trapped signal arrives; wait again for the exit.
while kill -0 "$runner" 2>/dev/null; do
  wait "$runner" && status=0 || status=$?
done
rm -f "$pid_file"
exit "$status"
