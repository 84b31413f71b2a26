#!/bin/sh
# The command-line importer on models at their own small scale, where the default
# welding size (an eighth of a unit) swallows them: the loss is reported step by step
# with the setting that controls it, nothing left is an error and nothing is written,
# and scaled up or welded finer the faces stay.
# usage: import_loss_test.sh IMPORT WORKDIR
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
    [ "$status" -eq "$1" ] || { echo "FAILED: $2 exited $status, expected $1"; cat err.txt; }
}
sphere() { # latitudes longitudes radius
    awk -v nlat="$1" -v nlon="$2" -v r="$3" -f "$here/sphere.awk"
}

sphere 40 60 0.01 > user/m/tiny.obj
sphere 40 60 0.1 > user/m/small.obj
[ "$(grep -c '^f' user/m/small.obj)" -eq 4680 ] || echo "FAILED: the generated sphere"

# 1. welding leaves nothing: an error, nothing written, the welding size named
run --scn=m/tiny.scn m/tiny.obj
expect 2 "a model that welding empties"
[ -e user/m/tiny.scn ] && echo "FAILED: wrote a scene without faces"
grep -q "^Faces after welding: 0 / 4680$" err.txt || { echo "FAILED: welding count"; cat err.txt; }
grep -q "Warning, welding left 0 of 4680 faces.*weldingsize" err.txt ||
    echo "FAILED: no warning naming the welding size"
grep -q "4680 faces read, none left" err.txt || echo "FAILED: no error for the empty result"

# 2. welding leaves a few: written, with the warning and both counts
run --scn=m/small.scn m/small.obj
expect 0 "a model that welding nearly empties"
grep -q "Warning, welding left [0-9]* of 4680 faces" err.txt || echo "FAILED: no loss warning"
grep -q "(4680 faces read)" out.txt || { echo "FAILED: faces read"; cat out.txt; }
grep -q "^Total faces: [0-9]* / [0-9]*$" err.txt || echo "FAILED: no ngonify count"

# 3. scaled a hundred times: welding keeps nearly all; ngonify merges them into fewer
# faces drawn as the same triangles, which is no loss
run --scn=m/scaled.scn --scenescale=25600 m/small.obj
expect 0 "the same model scaled up"
after=$(sed -n 's/^Faces after welding: \([0-9]*\) \/ 4680$/\1/p' err.txt)
[ "${after:-0}" -ge 4600 ] || echo "FAILED: ${after:-no} faces left after welding the scaled model"
merged=$(sed -n "s/^Total faces: \([0-9]*\) \/ $after\$/\1/p" err.txt)
[ -n "$merged" ] && [ "$merged" -lt "$after" ] || { echo "FAILED: ngonify count"; cat err.txt; }
grep -q "^Triangles after ngonify: $after / $after$" err.txt || echo "FAILED: ngonify lost triangles"
grep -q "Warning" err.txt && { echo "FAILED: a warning for the scaled model"; grep Warning err.txt; }
grep -q "1 objects, $merged faces" out.txt || { echo "FAILED: the result"; cat out.txt; }

# 4. a finer welding size and no ngonify: the faces welding keeps are the result
run --scn=m/fine.scn --weldingsize=1 --ngonify=0 m/small.obj
expect 0 "a finer welding size without ngonify"
after=$(sed -n 's/^Faces after welding: \([0-9]*\) \/ 4680$/\1/p' err.txt)
[ "${after:-0}" -ge 4000 ] || echo "FAILED: ${after:-no} faces left at welding size 1"
grep -q "Ngonifying" err.txt && echo "FAILED: ngonify ran at 0"
grep -q "1 objects, $after faces" out.txt || { echo "FAILED: the result"; cat out.txt; }

# 5. the options refused outside their ranges; the help tells how to scale and weld
for bad in --scenescale=0 --scenescale=100000 --weldingsize=x --weldingsize=16777217 \
           --ngonify=3 --heap=63 --heap=; do
    run "$bad" m/small.obj
    expect 1 "option $bad"
done
run --help
expect 0 "--help"
for text in "--scenescale=N" "--weldingsize=N" "scene_weldingsize(N)" "60 degrees"; do
    grep -q -- "$text" out.txt || echo "FAILED: the help does not say $text"
done

echo "import loss: all cases run"
