#!/usr/bin/env bash
# Builds every test program (AddressSanitizer + UBSan) and runs all tests.
# Usage: ./scripts/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zo_need_packages $zo_build_packages
jobs=$(nproc)
build=${ZO_TEST_BUILD:-build-test}

t0=$(date +%s)
# Line tables only (-g1): the sanitizers' reports keep their files and lines, and a clean
# build compiles faster; configure with -g for a debugger's view of variables.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DZO_SANITIZE=ON -DZO_TESTS=ON $(zo_ccache_args) >/dev/null
cmake --build "$build" -j "$jobs"
t1=$(date +%s)
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@" || status=$?
t2=$(date +%s)
echo "build wall time: $((t1 - t0)) s, test wall time: $((t2 - t1)) s"
exit $status
