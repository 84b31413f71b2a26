#!/usr/bin/env bash
# Builds the benchmarks in Release, runs each program and prints one table of every row:
# its CPU time, what it is measured against (a peer library or a floor), the ratio of
# the two and its target, marking the rows whose target is not met. bench/targets.txt
# says what each row is measured against and its target; rows it does not name pair by
# their names ("zo" for the project beside "peer" or "floor").
# Usage: ./scripts/bench.sh [name filter (regex over program names)] [min time in seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zo_need_packages $zo_build_packages libbenchmark-dev pkg-config liblz4-dev liblua5.4-dev libeigen3-dev libboost-dev libspatialindex-dev libsndfile1-dev libsdl2-dev libnanoflann-dev libboost-graph-dev libavcodec-dev libmeshoptimizer-dev libsamplerate0-dev libtinyobjloader-dev libbullet-dev libassimp-dev libmsgpack-dev libstb-dev libconfig-dev python3
# the graphics peers (pixman, Mesa's off-screen renderer) are optional: their rows are left
# out without them
zo_need_packages libpixman-1-dev >/dev/null 2>&1 || true
zo_need_packages libosmesa6-dev >/dev/null 2>&1 || true
zo_need_packages libcairo2-dev >/dev/null 2>&1 || true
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
python3 scripts/benchtable.py bench/targets.txt "$out"
