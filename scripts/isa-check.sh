#!/usr/bin/env bash
# Compiles with clang, as far as code generation, every file that uses instruction-set
# attributes or flags: a target attribute or pragma in the file or in a header it
# includes (at any depth), or an -m<set> option in its compile command. Clang refuses a
# call that passes a wide vector between functions of different instruction sets, a
# check that runs only when code is generated (-fsyntax-only passes it by). The test
# build uses GCC; this keeps those files building with clang too (the fuzz build).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zo_need_packages $zo_build_packages clang python3
build=${ZO_ISA_BUILD:-build-isa}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZO_TESTS=ON \
  -DZO_WERROR=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
python3 - "$build/compile_commands.json" <<'PY'
import concurrent.futures, json, os, re, shlex, subprocess, sys

marker = re.compile(r'__attribute__\s*\(\(\s*target\s*\(|\[\[gnu::target\(|'
                    r'#\s*pragma\s+(GCC\s+target|clang\s+attribute)')
isaflag = re.compile(r'^-m(avx|sse|fma|bmi|pclmul|f16c|popcnt|arch=|tune=)')
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
root = os.getcwd()
files = subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard',
                        '*.cpp', '*.h'], capture_output=True, text=True,
                       check=True).stdout.split()
text = {f: open(f, errors='replace').read() for f in files}
marked = {f for f in files if marker.search(text[f])}
while True:  # what includes a marked file is marked
    more = {f for f in files if f not in marked
            and any(i in marked for i in include.findall(text[f]))}
    if not more:
        break
    marked |= more
jobs = []
for entry in json.load(open(sys.argv[1])):
    source = os.path.relpath(entry['file'], root)
    args = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
    if source not in marked and not any(isaflag.match(a) for a in args):
        continue
    cmd, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a == '-o':
            skip = True
        elif a != '-c':
            cmd.append(a)
    jobs.append((source, cmd + ['-S', '-o', os.devnull], entry['directory']))

def compile(job):
    source, cmd, directory = job
    r = subprocess.run(cmd, cwd=directory, capture_output=True, text=True)
    return source, r.returncode, r.stderr

failed = 0
with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
    for source, code, err in pool.map(compile, jobs):
        if code != 0:
            failed += 1
            print(f'clang refuses {source}:\n' + '\n'.join(
                l for l in err.splitlines() if 'error' in l))
for source, _, _ in jobs:
    print('  ' + source)
print(f'{len(jobs)} files with instruction-set attributes or flags, {failed} refused by clang')
sys.exit(1 if failed or not jobs else 0)
PY
