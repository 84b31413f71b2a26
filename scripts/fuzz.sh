#!/usr/bin/env bash
# Builds every fuzz target with clang + libFuzzer and runs each for N seconds
# over its seed corpus (fuzz/corpus/<name>/; the targets that run worlds and levels also
# over the disc's own). Usage: ./scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zo_need_packages $zo_build_packages clang libclang-rt-14-dev
secs=${1:-30}
# undefined behaviour stops the run (the build makes it fatal); its stack is printed
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZO_FUZZ=ON -DZO_TESTS=OFF $(zo_ccache_args) >/dev/null
cmake --build build-fuzz -j "$(nproc)"
found=0
for exe in build-fuzz/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  found=1
  name=$(basename "$exe"); name=${name#fuzz_}
  corpus=fuzz/corpus/$name
  work=build-fuzz/corpus/$name
  mkdir -p "$work" build-fuzz/artifacts
  seeds=""
  case $name in
  world3drun | baserun)
    # the targets that use what they load start from the disc's own worlds and levels
    seeds=build-fuzz/seeds/$name
    mkdir -p "$seeds"
    find build-fuzz/disc/game -iname '*.wld' 2>/dev/null | while read -r f; do
      cp "$f" "$seeds/$(echo "${f#build-fuzz/disc/game/}" | tr / _)"
    done || true
    ;;
  esac
  echo "== $name: $secs s"
  # crash, leak and slow inputs go to build-fuzz/artifacts/, never into the source tree
  "$exe" -max_total_time="$secs" -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/"$name"- \
    "$work" $( [ -d "$corpus" ] && echo "$corpus" ) $seeds
done
[ $found -eq 1 ] || echo "no fuzz target yet"
