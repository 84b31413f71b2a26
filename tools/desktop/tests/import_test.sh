#!/bin/sh
# The command-line importer end to end: a cube OBJ with its companion text scene and
# a texture beside it, a text scene, and every failure status.
# usage: import_test.sh IMPORT WORKDIR
tool=$1
work=$2
rm -rf "$work" && mkdir -p "$work/user/m" "$work/disc" "$work/outside" && cd "$work" || exit 1
export ZO_VIRTUAL_CLOCK=1

run() {
    "$tool" --user="$work/user" --disc="$work/disc" "$@" >out.txt 2>err.txt
    status=$?
    cat err.txt out.txt | grep -i "still allocated"
}
expect() { # expected status, case name
    [ "$status" -eq "$1" ] || { echo "FAILED: $2 exited $status, expected $1"; cat err.txt; }
}

cat > user/m/cube.obj <<'EOF'
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
g cube
usemtl wood
f 1/1 2/2 3/3 4/4
f 5/1 8/4 7/3 6/2
f 1/1 5/2 6/3 2/4
f 2/1 6/2 7/3 3/4
f 3/1 7/2 8/3 4/4
f 5/1 1/2 4/3 8/4
EOF
cat > user/m/cube.obj.owy <<'EOF'
owy_start()
scene()
scene_targetfile("../../outside/stolen.scn")
material("wood")
material_channel("wood.tga","gm",255,255,255,255)
owy_end()
EOF
# a 2 x 2 uncompressed 24-bit picture beside the input
printf '\000\000\002\000\000\000\000\000\000\000\000\000\002\000\002\000\030\040' > user/m/wood.tga
printf '\377\000\000\000\377\000\000\000\377\377\377\377' >> user/m/wood.tga

# 1. a cube with its companion: scene and world written, status 0, one summary line
run --scn=m/cube.scn --wld=m/cube.wld m/cube.obj
expect 0 "cube with companion"
[ -s user/m/cube.scn ] || echo "FAILED: no cube.scn"
[ -s user/m/cube.wld ] || echo "FAILED: no cube.wld"
grep -q "1 objects, 6 faces, 1 materials" out.txt || { echo "FAILED: summary"; cat out.txt; }
[ "$(wc -l < out.txt)" -eq 1 ] || echo "FAILED: standard output holds more than the summary"
[ -e outside/stolen.scn ] && echo "FAILED: the source's target escaped the folders"
grep -q "target outside the folders" err.txt || echo "FAILED: no warning for the refused target"

# the world file is one WRLD chunk whose stored size is the file's
[ "$(head -c 4 user/m/cube.wld)" = "WRLD" ] || echo "FAILED: cube.wld is not a world file"
stored=$(od -An -t u4 -j 4 -N 4 user/m/cube.wld | tr -d ' ')
[ "$stored" = "$(wc -c < user/m/cube.wld | tr -d ' ')" ] || echo "FAILED: cube.wld size $stored"

# 2. the written files reload: a text scene merging the written scene converts
printf 'owy_start()\nscene()\nscene_mergescene("cube.scn")\nowy_end()\n' > user/m/merge.owy
run --scn=m/merged.scn m/merge.owy
expect 0 "text scene merging the written scene"
grep -q "1 objects" out.txt || { echo "FAILED: the written scene did not reload"; cat out.txt; }

# 3. without options the scene goes beside the input
run m/cube.obj
expect 0 "default output"
[ -s user/m/cube.scn ] || echo "FAILED: default output"

# 4. --help, usage errors
run --help
expect 0 "--help"
grep -q "usage: import" out.txt || echo "FAILED: --help text"
run --bogus m/cube.obj
expect 1 "unknown option"
run
expect 1 "no input"
run m/cube.txt
expect 1 "wrong extension"
for bad in ../x.scn /tmp/x.scn m/../../x.scn c:x.scn; do
    run --scn="$bad" m/cube.obj
    expect 1 "output $bad"
done
run --wld=../outside/x.wld m/cube.obj
expect 1 "world outside"
run ../outside/cube.obj
expect 1 "input outside"
[ -e /tmp/x.scn ] && echo "FAILED: wrote /tmp/x.scn"
[ -z "$(ls outside)" ] || { echo "FAILED: wrote outside the user folder"; ls outside; }
[ -e user/x.scn ] || [ -e x.scn ] || [ -e "$work/../x.scn" ] && echo "FAILED: wrote x.scn"

# 5. missing input, a text scene without its start line
run m/none.obj
expect 2 "missing input"
printf 'scene()\n' > user/m/nostart.owy
run m/nostart.owy
expect 2 "text scene without start"
[ -e user/m/nostart.scn ] && echo "FAILED: wrote a scene for no scene"

# 6. a texture not found: converted with errors, outputs written
sed 's/wood.tga/absent.tga/' user/m/cube.obj.owy > user/m/lost.obj.owy
cp user/m/cube.obj user/m/lost.obj
run --scn=m/lost.scn m/lost.obj
expect 3 "missing texture"
[ -s user/m/lost.scn ] || echo "FAILED: missing texture wrote no scene"

# 7. an output that cannot be written: status 5, the older file kept, nothing partial
# (a file size limit makes the write fail even for a user who may write everywhere)
mkdir -p user/ro
echo "older" > user/ro/keep.scn
( trap '' XFSZ; ulimit -f 1; exec "$tool" --user="$work/user" --disc="$work/disc" \
    --scn=ro/keep.scn m/cube.obj >out.txt 2>err.txt )
status=$?
expect 5 "output over the size limit"
[ "$(cat user/ro/keep.scn)" = "older" ] || echo "FAILED: the older output changed"
[ "$(ls user/ro)" = "keep.scn" ] || { echo "FAILED: left a partial file"; ls user/ro; }
( trap '' XFSZ; ulimit -f 1; exec "$tool" --user="$work/user" --disc="$work/disc" \
    --wld=ro/new.wld m/cube.obj >out.txt 2>err.txt )
status=$?
expect 5 "world over the size limit"
[ "$(ls user/ro)" = "keep.scn" ] || { echo "FAILED: left a partial world"; ls user/ro; }
run --scn=m/cube.obj/x.scn m/cube.obj
expect 5 "output under a file"

echo "import tool: all cases run"
