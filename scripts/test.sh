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
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
