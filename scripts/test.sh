#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite.
# Extra arguments go to ctest (for example: -L core, or -LE slow).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
# Every interface test process starts an X server of its own (tests/support/view),
# drawn on with Mesa's software OpenGL: windows of parallel tests sharing one
# server would take each other's keyboard focus and pointer.
env -u DISPLAY -u WAYLAND_DISPLAY \
  ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
