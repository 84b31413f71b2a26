#!/usr/bin/env bash
# Builds the programs (Release) and runs the game, build/game/garden, headless on the
# built disc folder (no window back end exists for the game yet).
# Usage: ./scripts/run.sh [program options...]
#   e.g. --frames=FOLDER (every frame as PNG), --input=FILE (a remote script),
#   --seed=N (fixed draws), --frame-limit=N (default 3600: a minute of play)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

zo_need_packages $zo_build_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_TESTS=OFF $(zo_ccache_args) >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p build/user

limit=(--frame-limit=3600)
for arg in "$@"; do
    case "$arg" in --frame-limit=*) limit=() ;; esac
done
status=0
build/game/garden --disc=build/disc/game --user=build/user --virtual-clock --tv=eurgb60 \
    --frame-step=17 "${limit[@]}" "$@" || status=$?
# 13: the frame limit was reached and the game shut down cleanly
[ "$status" -eq 13 ] && status=0
exit "$status"
