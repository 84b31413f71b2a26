#!/bin/sh
# The command-line importer on a model of 125,000 triangles: it converts in the tool's
# default memory, and with too little memory the conversion fails with the status of a
# failed conversion and writes nothing.
# usage: import_large_test.sh IMPORT WORKDIR
tool=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work/user/m" "$work/disc" && cd "$work" || exit 1
export ZO_VIRTUAL_CLOCK=1

run() {
    "$tool" --user="$work/user" --disc="$work/disc" "$@" >out.txt 2>err.txt
    status=$?
    cat err.txt out.txt | grep -i "still allocated"
}
expect() { # expected status, case name
    [ "$status" -eq "$1" ] || { echo "FAILED: $2 exited $status, expected $1"; tail -5 err.txt; }
}

awk -v nlat=250 -v nlon=251 -v r=100 -f "$here/sphere.awk" > user/m/large.obj
[ "$(grep -c '^f' user/m/large.obj)" -eq 124998 ] || echo "FAILED: the generated sphere"

# 1. the console's memory is too small: status 2, nothing written
run --scn=m/large.scn --heap=64 --ngonify=0 m/large.obj
expect 2 "memory exhausted"
grep -q "Not enough memory" err.txt || echo "FAILED: no memory message"
grep -q "the conversion failed" err.txt || { echo "FAILED: no failure line"; tail -3 err.txt; }
[ -e user/m/large.scn ] && echo "FAILED: wrote a scene after running out of memory"

# 2. the tool's own memory: converted and written
start=$(date +%s)
run --scn=m/large.scn --ngonify=0 m/large.obj
expect 0 "125k triangles"
echo "125k triangles: $(( $(date +%s) - start )) s"
[ -s user/m/large.scn ] || echo "FAILED: no scene written"
grep -q "(124998 faces read)" out.txt || { echo "FAILED: summary"; cat out.txt; }
after=$(sed -n 's/^Faces after welding: \([0-9]*\) \/ 124998$/\1/p' err.txt)
[ "${after:-0}" -ge 120000 ] || echo "FAILED: ${after:-no} faces after welding"
grep -q "1 objects, $after faces" out.txt || { echo "FAILED: the result"; cat out.txt; }

echo "import large: all cases run"
