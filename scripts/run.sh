#!/usr/bin/env bash
# Builds the programs (Release) and runs the most complete one there is.
# Usage: ./scripts/run.sh [program options...]
#   e.g. --frames=FOLDER (every frame as PNG), --check-frames=N, --tv=ntsc
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
zo_need_packages $zo_build_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_TESTS=OFF $(zo_ccache_args) >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p build/user
echo "The game does not exist yet; running the platform check, the most complete program so far."
exec build/tools/desktop/zo_platformcheck --disc=build/disc/game --user=build/user --virtual-clock "$@"
