#!/usr/bin/env bash
# Builds the programs (Release) and runs the most complete one there is: in a window
# when there is a display (DISPLAY or WAYLAND_DISPLAY set), else headless.
# Usage: ./scripts/run.sh [--headless] [program options...]
#   e.g. --frames=FOLDER (every frame as PNG), --check-frames=N, --tv=ntsc,
#   --scale=N, --fullscreen, --help (options and the keys and pads of the remotes)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

# a window paces the frames with the host clock; headless runs use the virtual one
mode=(--window)
for arg in "$@"; do
    [ "$arg" = "--headless" ] && mode=(--virtual-clock)
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    mode=(--virtual-clock)
fi

zo_need_packages $zo_build_packages
if [ "${mode[0]}" = "--window" ]; then
    # the window back end is optional: without SDL2 the program says so and runs headless
    zo_need_packages libsdl2-dev || echo "SDL2 could not be installed; the window will be missing"
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_TESTS=OFF $(zo_ccache_args) >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p build/user

echo "The game does not exist yet; running the platform check, the most complete program so far."
exec build/tools/desktop/zo_platformcheck --disc=build/disc/game --user=build/user "${mode[@]}" "$@"
