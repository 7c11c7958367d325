#!/usr/bin/env bash
# Runs every benchmark built in build/bench/ with its defaults, one after the
# other (it builds nothing: run scripts/build.sh first), and prints one line
# per benchmark, or one per measured case that has an aim in bench/aims.tsv:
# the figure, the aim and whether it meets it. A benchmark that fails, is
# skipped or has no aim says so on its line.
#
#   scripts/bench.sh [REGEX]   only the benchmarks whose name matches REGEX
#
# BUILD_DIR (default build) names the build; BENCH_TIMEOUT (seconds, default
# 3600) stops a benchmark that runs longer; BENCH_KEEP names a folder that
# keeps each benchmark's JSON and log. The exit status is 1 when a benchmark
# failed or an aim was missed. Benchmarks that need an X server start their
# own (DISPLAY is unset, as for the tests), so a desktop is never drawn on.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BENCH_TIMEOUT=${BENCH_TIMEOUT:-3600}
only=${1:-}

benches=()
for program in "$BUILD_DIR"/bench/*_bench; do
  [[ -x "$program" && -f "$program" ]] || continue
  name=$(basename "$program")
  [[ -z "$only" || "$name" =~ $only ]] && benches+=("$name")
done
if ((${#benches[@]} == 0)); then
  echo "bench.sh: no benchmark in $BUILD_DIR/bench${only:+ matches $only} (build first: scripts/build.sh)" >&2
  exit 2
fi

if [[ -n "${BENCH_KEEP:-}" ]]; then
  mkdir -p "$BENCH_KEEP"
  results=$(cd "$BENCH_KEEP" && pwd)
else
  results=$(mktemp -d)
  trap 'rm -rf "$results"' EXIT
fi

echo "load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
status=0
for name in "${benches[@]}"; do
  started=$(date +%s)
  # Each in its own working folder's media cache, as when run by hand from the build.
  (cd "$BUILD_DIR/bench" &&
    env -u DISPLAY -u WAYLAND_DISPLAY timeout --kill-after=60 "$BENCH_TIMEOUT" "./$name" \
      --benchmark_out="$results/$name.json" --benchmark_out_format=json) >"$results/$name.log" 2>&1
  code=$?
  python3 - "$name" "$code" "$(($(date +%s) - started))" "$results/$name.json" "$results/$name.log" \
    bench/aims.tsv << 'PY' || status=1
import json, math, re, sys

name, code, took, json_path, log_path, aims_path = sys.argv[1:]
code, took = int(code), int(took)

TIME = {"ns": 1e-9, "us": 1e-6, "µs": 1e-6, "ms": 1e-3, "s": 1.0}
RATE = {"B/s": 1.0, "kB/s": 1e3, "MB/s": 1e6, "GB/s": 1e9}

def aims_of(bench):
    rows = []
    with open(aims_path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.rstrip("\n").split("\t")
            if len(cells) != 6:
                sys.exit(f"bench/aims.tsv:{number}: expected 6 tab-separated cells, found {len(cells)}")
            if cells[0] == bench:
                rows.append(dict(case=cells[1], figure=cells[2], op=cells[3], value=float(cells[4]), unit=cells[5]))
    return rows

def load_runs():
    try:
        with open(json_path, encoding="utf-8") as f:
            return json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        return []

def last_lines(count=3):
    try:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            lines = [l.strip() for l in f if l.strip()]
    except OSError:
        return ""
    return " | ".join(lines[-count:])[:300]

def is_case(pattern, run_name):
    # A case names a benchmark and maybe its arguments; what follows
    # (more arguments, iterations:3, real_time) need not be written.
    return re.fullmatch(f"(?:{pattern})(?:/.*)?", run_name) is not None

def label_of(run):
    return re.sub(r"/(iterations:\d+|manual_time|real_time)", "", run["name"])

def seconds(run, key):
    return run[key] * TIME[run.get("time_unit", "ns")]

def figure(run, kind, unit, runs):
    """The run's figure in the aim's unit, and a label for it."""
    if kind in ("real_time", "cpu_time"):
        return seconds(run, kind) / TIME[unit], ""
    if kind.startswith("ratio:"):
        pattern = kind[len("ratio:"):]
        # The other case with the same arguments, e.g. .../60 against .../60.
        suffix = run["run_name"].split("/", 1)[1] if "/" in run["run_name"] else ""
        others = [r for r in runs if is_case(pattern, r["run_name"]) and r is not run
                  and (not suffix or r["run_name"].endswith("/" + suffix))]
        if not others:
            return None, f"no {kind[6:]} run to compare with"
        return seconds(run, "real_time") / seconds(others[0], "real_time"), f"of {label_of(others[0])}"
    if kind.startswith("counter:"):
        key = kind[len("counter:"):]
        if key not in run:
            return None, f"no counter {key}"
        value = float(run[key])
        return (value / RATE[unit] if unit in RATE else value), (key if key != unit else "")
    sys.exit(f"bench/aims.tsv: unknown figure {kind!r}")

def shown(value, unit):
    if value is None:
        return "—"
    if value == 0 or math.isinf(value):
        text = f"{value:g}"
    elif abs(value) >= 100:
        text = f"{value:.0f}"
    elif abs(value) >= 10:
        text = f"{value:.1f}"
    else:
        text = f"{value:.3g}"
    return f"{text} {unit}".strip()

def meets(value, op, aim):
    return {"<": value < aim, "<=": value <= aim, ">": value > aim, ">=": value >= aim}[op]

runs = [r for r in load_runs() if r.get("run_type", "iteration") == "iteration"]
aims = aims_of(name)
width = 34
failed = False
if code != 0:
    why = {124: f"stopped after {took} s", 137: f"killed after {took} s"}.get(code)
    if why is None:
        why = f"killed by signal {code - 128}" if code > 128 else f"exit status {code}"
    print(f"{name:{width}} FAILED ({why}): {last_lines()}")
    failed = True

if not runs and code == 0:
    print(f"{name:{width}} FAILED (no results): {last_lines()}")
    sys.exit(1)

lines = 0
for run in runs:
    case = run["run_name"]
    label = label_of(run)
    if run.get("error_occurred") or run.get("skipped"):
        message = run.get("error_message") or run.get("skip_message") or "skipped"
        print(f"{name:{width}} {label}: SKIPPED: {message[:300]}")
        failed = True
        lines += 1
        continue
    for aim in aims:
        if not is_case(aim["case"], case):
            continue
        value, note = figure(run, aim["figure"], aim["unit"], runs)
        value_text = shown(value, aim["unit"])
        if note and value is not None:
            value_text = f"{value_text} {note}" if note.startswith("of ") else f"{note} {value_text}"
        target = f"{aim['op']} {aim['value']:g} {aim['unit']}"
        if value is None:
            verdict = f"NO FIGURE ({note})"
            failed = True
        elif meets(value, aim["op"], aim["value"]):
            verdict = "meets"
        else:
            verdict = "MISSES"
            failed = True
        print(f"{name:{width}} {label}: {value_text}, aim {target}: {verdict}")
        lines += 1

# An aim whose case never ran (renamed, or filtered away by the benchmark) is a fault of the table.
for aim in aims:
    if code == 0 and not any(is_case(aim["case"], r["run_name"]) for r in runs):
        print(f"{name:{width}} {aim['case']}: NO RUN for the aim {aim['op']} {aim['value']:g} {aim['unit']}")
        failed = True
        lines += 1

if lines == 0 and runs:
    slowest = max(runs, key=lambda r: seconds(r, "real_time"))
    print(f"{name:{width}} {len(runs)} case{'s' if len(runs) != 1 else ''}, slowest {label_of(slowest)} "
          f"{shown(seconds(slowest, 'real_time') * 1e3, 'ms')}: no aim")
sys.exit(1 if failed else 0)
PY
done
exit $status
