# Sourced by the desktop's process tests.
# waitline FILE TEXT PID WHAT: waits until FILE holds TEXT while process PID runs (WHAT
# names it in the messages), at most a minute: on a loaded machine a start can take
# seconds. Ends the test's script with status 1 when the process ends first or the
# minute passes.
waitline() {
  tries=0
  until grep -q "$2" "$1" 2>/dev/null; do
    kill -0 "$3" 2>/dev/null || { echo "FAILED: $4 ended before the signal"; cat "$1"; exit 1; }
    tries=$((tries + 1))
    [ $tries -lt 600 ] || { echo "FAILED: $4 did not start within a minute"; kill -KILL "$3"; exit 1; }
    sleep 0.1
  done
}
