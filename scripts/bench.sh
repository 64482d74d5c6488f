#!/usr/bin/env bash
# Runs every benchmark properly and prints each figure as the median of repeated runs and as a
# ratio to the floor of a frame measured in the same program run (bench/bench_support.h).
#
#   bash scripts/bench.sh [BUILD_DIR] [REPETITIONS] [FILTER]
#
# BUILD_DIR (default build-bench) is configured and built as RelWithDebInfo, the build the game
# ships as. Each program runs pinned to one core, so other work on the machine disturbs it less.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-bench}
reps=${2:-9}
filter=${3:-.}
bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cpus=$(nproc)
core=$((cpus > 2 ? 2 : 0))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "machine: $cpus cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "median of $reps runs, pinned to core $core"
for program in "$root/$build"/bench/*_bench; do
  name=$(basename "$program")
  listed=$("$program" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null || true)
  [ -n "$listed" ] || continue
  taskset -c "$core" "$program" --benchmark_filter="$filter|FrameFloor" \
    --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$out/$name.json" 2>/dev/null
  python3 - "$name" "$out/$name.json" <<'PY'
import json, sys
name, path = sys.argv[1], sys.argv[2]
runs = json.load(open(path))["benchmarks"]
medians = [r for r in runs if r.get("aggregate_name") == "median"]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
def seconds(r):
    return r["real_time"] * scale[r["time_unit"]]
floor = next((seconds(r) for r in medians if "FrameFloor" in r["run_name"]), None)
print(f"\n{name}")
for r in medians:
    t = seconds(r)
    ratio = f"{t / floor:8.2f} x floor" if floor else ""
    extra = {k: v for k, v in r.items()
             if k in ("allocs/iter", "x realtime", "enemies", "shots", "options", "track s")}
    label = (" " + r["label"]) if r.get("label") else ""
    shown = ", ".join(f"{k} {v:g}" for k, v in extra.items())
    shownTime = f"{t * 1e9:9.1f} ns" if t < 1e-6 else f"{t * 1e6:9.1f} us" if t < 1e-2 else f"{t * 1e3:9.1f} ms"
    print(f"  {r['run_name'] + label:44s} {shownTime} {ratio}  {shown}")
PY
done
