#!/usr/bin/env bash
# Builds the programs (Release) and runs the most complete one there is.
# Usage: ./scripts/run.sh [program arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zo_need_packages $zo_build_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_TESTS=OFF $(zo_ccache_args) >/dev/null
cmake --build build -j "$(nproc)"
echo "The game itself does not exist yet; everything built, but there is no program to run."
