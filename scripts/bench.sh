#!/usr/bin/env bash
# Builds the benchmarks in Release, runs each program and prints one table of
# project/peer CPU-time ratios. A pair is two benchmarks whose names differ only in
# one path segment, "zo" for the project and "peer" for the library beside it.
# Usage: ./scripts/bench.sh [name filter (regex over program names)] [min time in seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zo_need_packages $zo_build_packages libbenchmark-dev pkg-config liblz4-dev liblua5.4-dev libeigen3-dev libboost-dev libspatialindex-dev libsndfile1-dev libsdl2-dev libnanoflann-dev libboost-graph-dev libavcodec-dev libmeshoptimizer-dev libsamplerate0-dev libtinyobjloader-dev libbullet-dev libassimp-dev python3
# the graphics peers (pixman, Mesa's off-screen renderer) are optional: their rows are left
# out without them
zo_need_packages libpixman-1-dev >/dev/null 2>&1 || true
zo_need_packages libosmesa6-dev >/dev/null 2>&1 || true
build=${ZO_BENCH_BUILD:-build-bench}
filter=${1:-.}
mintime=${2:-0.2}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_BENCH=ON -DZO_TESTS=OFF \
  $(zo_ccache_args) >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  [[ "$name" =~ $filter ]] || continue
  echo "running $name" >&2
  "$b" --benchmark_format=json --benchmark_min_time="${mintime}s" >"$out/$name.json" 2>/dev/null ||
    "$b" --benchmark_format=json --benchmark_min_time="$mintime" >"$out/$name.json" ||
    echo "$name failed" >&2
done
python3 - "$out" <<'PY'
import json, os, sys
rows = []
for f in sorted(os.listdir(sys.argv[1])):
    try:
        data = json.load(open(os.path.join(sys.argv[1], f)))
    except ValueError:
        continue
    times = {b["name"]: b["cpu_time"] for b in data.get("benchmarks", [])
             if b.get("run_type", "iteration") == "iteration"}
    for name, t in times.items():
        parts = name.split("/")
        if "zo" not in parts:
            continue
        i = parts.index("zo")
        peer = "/".join(parts[:i] + ["peer"] + parts[i + 1:])
        if peer in times and times[peer] > 0:
            rows.append((f[:-5], "/".join(parts[:i] + parts[i + 1:]), t / times[peer]))
if not rows:
    print("no zo/peer pairs found")
    sys.exit(0)
w = max(len(r[1]) for r in rows)
print(f"{'program':<22} {'workload':<{w}}  project/peer")
for prog, work, ratio in rows:
    print(f"{prog:<22} {work:<{w}}  {ratio:6.2f}x")
PY
