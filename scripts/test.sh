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
# ZO_TEST_COSTS=1: the suites' times of this run (a whole run, on 2 cores) become the measured
# times that order the next runs (cmake/ZoTestCosts.txt)
if [ -n "${ZO_TEST_COSTS:-}" ] && [ $status -eq 0 ]; then
  python3 - "$build/Testing/Temporary/LastTest.log" cmake/ZoTestCosts.txt <<'PY'
import collections, re, sys
log, out = sys.argv[1], sys.argv[2]
times, name = collections.defaultdict(float), None
for line in open(log, errors='replace'):
    m = re.match(r'\d+/\d+ Test: (.+)$', line)
    if m:
        name = m.group(1).strip()
    m = re.match(r'Test time = +([\d.]+) sec', line)
    if m and name and '/' in name:  # a suite of a test program
        name = re.sub(r'/\d+of\d+$', '', name)  # a shard of a suite
        program, _, suites = name.partition('/')
        parts = suites.split('+')  # a group of short suites shares its time
        for s in parts:
            times[program + '/' + s] += float(m.group(1)) / len(parts)
        name = None
head = [l for l in open(out) if l.startswith('#')]
with open(out, 'w') as f:
    f.writelines(head)
    for k, v in sorted(times.items(), key=lambda kv: (-kv[1], kv[0])):
        f.write(f'{k} {max(1, round(v))}\n')
print(f'{out}: {len(times)} suites')
PY
fi
exit $status
