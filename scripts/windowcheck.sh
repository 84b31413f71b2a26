#!/usr/bin/env bash
# Plays the game in a real window on a virtual X display and checks what a person would
# see: the window opens, the frames come at the TV rate of the host clock, keys reach
# the game (the notice and the logos are skipped with 2), a screenshot of the window
# (build/user/windowcheck.png) shows a picture, and the run ends at its frame limit
# with the normal status. Needs Xvfb, xdotool and ImageMagick's import and convert
# (Debian: xvfb, xdotool, imagemagick); without them it says so and skips (status 0).
# Not part of the test suite.
# Usage: ./scripts/windowcheck.sh [frames]   (default 900: 15 s at 60 Hz)
set -euo pipefail
cd "$(dirname "$0")/.."

frames=${1:-900}
case "$frames" in
'' | *[!0-9]*)
    echo "windowcheck: frames must be a number" >&2
    exit 2
    ;;
esac
if [ "$frames" -lt 600 ]; then
    echo "windowcheck: at least 600 frames (the keys are sent during the first 10 s)" >&2
    exit 2
fi

missing=()
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "windowcheck: skipped, missing ${missing[*]} (Debian: xvfb xdotool imagemagick)"
    exit 0
fi

. scripts/deps.sh
zo_need_packages $zo_build_packages
if ! zo_need_packages libsdl2-dev >/dev/null 2>&1; then
    echo "windowcheck: skipped, libsdl2-dev cannot be installed (no window back end)"
    exit 0
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZO_TESTS=OFF $(zo_ccache_args) >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
mkdir -p build/user

# a display number nobody uses
display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp >build/user/windowcheck_xvfb.log 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done
if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "windowcheck: FAIL: Xvfb did not start on $DISPLAY" >&2
    exit 1
fi

fail=0
log=build/user/windowcheck.log
# no sound card here: SDL's dummy audio driver takes the mix
start=$(date +%s.%N)
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} build/game/garden --disc=build/disc/game \
    --user=build/user --tv=eurgb60 --window --frame-limit="$frames" >"$log" 2>&1 &
game_pid=$!

window=$(timeout 20 xdotool search --sync --name '^garden$' 2>/dev/null | head -n 1 || true)
if [ -z "$window" ]; then
    echo "windowcheck: FAIL: no window named garden appeared" >&2
    fail=1
else
    echo "windowcheck: window $window: $(xdotool getwindowgeometry "$window" | tail -n 1 | sed 's/^ *//')"
    # the notice takes a key after 1.5 s on screen, each logo after 1 s: a tap of 2
    # every 1.2 s passes them whatever the loading takes, and the start screen stays
    for _ in 1 2 3 4 5 6; do
        sleep 1.2
        xdotool key --window "$window" 2
    done
    sleep 1.5
    shot=build/user/windowcheck.png
    import -window "$window" "$shot"
    mean=$(convert "$shot" -format '%[fx:mean]' info:)
    if awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }'; then
        echo "windowcheck: screenshot $shot (mean level $mean)"
    else
        echo "windowcheck: FAIL: the window shows a black picture ($shot)" >&2
        fail=1
    fi
fi

status=0
wait "$game_pid" || status=$?
game_pid=""
end=$(date +%s.%N)
seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
rate=$(awk -v f="$frames" -v s="$seconds" 'BEGIN { printf "%.1f", f / s }')
echo "windowcheck: $frames frames in $seconds s ($rate per second, start-up included)"
# 13: the frame limit was reached and the game shut down cleanly
if [ "$status" -ne 13 ]; then
    echo "windowcheck: FAIL: the game ended with status $status (13 expected), see $log" >&2
    fail=1
fi
# paced by the host clock at 60 Hz: never faster than the TV rate
if awk -v r="$rate" 'BEGIN { exit !(r > 62) }'; then
    echo "windowcheck: FAIL: frames came faster than the TV rate" >&2
    fail=1
fi
if [ "$fail" -ne 0 ]; then
    exit 1
fi
echo "windowcheck: ok"
