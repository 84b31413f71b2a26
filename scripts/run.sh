#!/usr/bin/env bash
# Builds the programs (Release) and runs the game, build/game/garden, on the built disc
# folder. On a desktop (DISPLAY or WAYLAND_DISPLAY set) it plays in a window on the
# host clock, with the keyboard, mouse and pads as the remotes (--help lists them);
# elsewhere, or with --headless, it runs headless on the virtual clock. Headless without
# a remote script of the caller's (--input=FILE or ZO_INPUT), the remotes play the
# demonstration tour disc/demo/tour.txt on fixed draws (--seed=1 unless the caller gives
# a seed) and a flash folder of its own, build/user/demo, emptied first: every run
# starts from no save, as the tour's test plays it (test_game, DemoTour.*).
# Usage: ./scripts/run.sh [program options...]
#   e.g. --frames=FOLDER (every frame as PNG), --input=FILE (a remote script),
#   --seed=N (fixed draws), --frame-limit=N (headless default 3600: a minute of play)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

zo_need_packages $zo_build_packages
# the window back end of the stand-in; the build goes on headless without it
zo_need_packages libsdl2-dev >/dev/null 2>&1 || true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_TESTS=OFF $(zo_ccache_args) >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p build/user

headless=1
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    headless=0
fi
limit=(--frame-limit=3600)
demo=(--input=disc/demo/tour.txt)
seed=(--seed=1)
nand=(--nand=build/user/demo)
[ -n "${ZO_INPUT:-}" ] && demo=()
[ -n "${ZO_SEED:-}" ] && seed=()
[ -n "${ZO_NAND:-}" ] && nand=()
for arg in "$@"; do
    case "$arg" in
    --frame-limit=*) limit=() ;;
    --input=*) demo=() ;;
    --seed=*) seed=() ;;
    --nand=*) nand=() ;;
    --frames=*) mkdir -p "${arg#--frames=}" ;;
    --headless) headless=1 ;;
    esac
done
status=0
if [ "$headless" -eq 1 ]; then
    if [ "${#demo[@]}" -gt 0 ]; then
        demo+=("${seed[@]}" "${nand[@]}")
        if [ "${#nand[@]}" -gt 0 ]; then
            rm -rf build/user/demo
            mkdir -p build/user/demo
        fi
    fi
    build/game/garden --disc=build/disc/game --user=build/user --virtual-clock --tv=eurgb60 \
        --frame-step=17 "${limit[@]}" "${demo[@]}" "$@" || status=$?
else
    build/game/garden --disc=build/disc/game --user=build/user --tv=eurgb60 --window \
        "$@" || status=$?
fi
# 13: the frame limit was reached and the game shut down cleanly
[ "$status" -eq 13 ] && status=0
exit "$status"
