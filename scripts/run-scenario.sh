#!/usr/bin/env bash
# Runs one end-to-end scenario of the application on your own files,
# headless, and prints its verdict:
#
#   scripts/run-scenario.sh --media FILE --out DIR [--scenario NAME]
#                           [--script FILE] [--asr-fixture FILE]
#
# NAME is one of chinese-script, chinese-no-script, bilingual,
# bilingual-real-asr, real-asr, full-chain (the default, which recognises
# with the recognisers found as the README's "Recognisers" section says).
# It starts the local stand-in service (proofreading and translation are
# echoed, not done), signs a test account in, runs the application under
# xvfb-run in a fresh home (your model store is lent to it read as it is),
# and leaves the exported files, "vorlane-e2e-result.json" and
# "session.json" in DIR. Exit status 0 when the scenario passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$root/build}

usage() {
  sed -n '4,5p' "$0" | sed 's/^# *//' >&2
  exit 2
}

scenario=full-chain media="" out="" script="" fixture=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --scenario) scenario=${2:?}; shift 2 ;;
    --media) media=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --script) script=${2:?}; shift 2 ;;
    --asr-fixture) fixture=${2:?}; shift 2 ;;
    -h|--help) usage ;;
    *) echo "run-scenario: unknown argument $1" >&2; usage ;;
  esac
done
[[ -n "$media" && -n "$out" ]] || usage
case "$scenario" in
  full-chain) deadline=1800 ;;
  real-asr|bilingual-real-asr) deadline=180 ;;
  chinese-script|chinese-no-script|bilingual) deadline=45 ;;
  *) echo "run-scenario: unknown scenario $scenario" >&2; exit 2 ;;
esac
for file in "$media" ${script:+"$script"} ${fixture:+"$fixture"}; do
  [[ -f "$file" ]] || { echo "run-scenario: no such file: $file" >&2; exit 2; }
done
for tool in xvfb-run timeout setsid python3; do
  command -v "$tool" > /dev/null || { echo "run-scenario: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done

program="$BUILD_DIR/bin/vorlane"
service_program="$BUILD_DIR/bin/vorlane-stand-in-service"
if [[ ! -x "$program" || ! -x "$service_program" ]]; then
  echo "run-scenario: building first (scripts/build.sh)" >&2
  bash "$root/scripts/build.sh"
fi

mkdir -p "$out"
media=$(realpath "$media")
out=$(realpath "$out")
[[ -z "$script" ]] || script=$(realpath "$script")
[[ -z "$fixture" ]] || fixture=$(realpath "$fixture")

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlane-scenario.XXXXXX")
service_pid=""
cleanup() {
  if [[ -n "$service_pid" ]]; then kill -TERM "$service_pid" 2> /dev/null || true; wait "$service_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work"/{home,config,data/Vorlane,cache,runtime,tmp}
chmod 700 "$work/runtime"
# The recognition models of your own model store, if you have one.
models="${XDG_DATA_HOME:-$HOME/.local/share}/Vorlane/models"
[[ ! -d "$models" ]] || ln -s "$models" "$work/data/Vorlane/models"

"$service_program" > "$work/service.address" 2> "$work/service.log" &
service_pid=$!
address=""
for _ in $(seq 100); do
  address=$(head -n 1 "$work/service.address" 2> /dev/null || true)
  [[ -z "$address" ]] || break
  sleep 0.1
done
[[ -n "$address" ]] || { echo "run-scenario: the stand-in service did not start" >&2; cat "$work/service.log" >&2; exit 1; }
head -n 1 "$work/service.log" >&2

result="$out/vorlane-e2e-result.json"
rm -f "$result"
variables=(HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
  VORL_E2E=1 VORL_API="$address" VORL_ACCOUNT_STORAGE=volatile
  VORL_E2E_EMAIL=scenario@example.com VORL_E2E_ACCESS_TOKEN="$(printf '0%.0s' $(seq 64))"
  VORL_E2E_SCENARIO="$scenario" VORL_E2E_MEDIA="$media" VORL_E2E_OUTPUT_DIR="$out" VORL_E2E_RESULT="$result")
[[ -z "$script" ]] || variables+=(VORL_E2E_SCRIPT="$script")
[[ -z "$fixture" ]] || variables+=(VORL_E2E_ASR_FIXTURE="$fixture")
status=0
env -u DBUS_SESSION_BUS_ADDRESS "${variables[@]}" \
  setsid --wait timeout --kill-after=10 $((deadline + 60)) xvfb-run -a "$program" || status=$?

if [[ ! -f "$result" ]]; then
  echo "run-scenario: FAILED: the application ended (status $status) without a result" >&2
  exit 1
fi
python3 - "$result" << 'PY'
import json, sys
result = json.load(open(sys.argv[1], encoding="utf-8"))
print(("PASSED: " if result["success"] else "FAILED: ") + result["message"])
for path in result.get("exports", []):
    print("  " + path)
if result["message"] == "识别功能准备异常，请重新安装完整版本":
    print("  (no recognisers or models were found: see the README's Recognisers section)")
sys.exit(0 if result["success"] else 1)
PY
