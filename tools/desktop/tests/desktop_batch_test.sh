#!/bin/sh
# A content build with zo_desktop in console mode over a fixture folder of its own:
# make.vub makes a project holding one script kept in orchard.vub; pipeline.vub loads
# the project, imports the level text file garden.cfg into a new base named garden,
# compiles the project's scripts, saves the base as garden.bas and packs it into the
# virtual disk garden.dsk; check.vub loads garden.bas and answers 0 when it holds the
# one light of the level file. A project script that does not compile fails the build.
tool=$1 work=$2
[ -n "$tool" ] && [ -n "$work" ] || { echo "FAILED: usage: $0 TOOL WORK"; exit 1; }
rm -rf "$work" && mkdir -p "$work/user" "$work/disc" && cd "$work" || exit 1

run() {
    ZO_VIRTUAL_CLOCK=1 "$tool" --user="$work/user" --disc="$work/disc" --console "$@" >out.txt 2>&1
    status=$?
    cat out.txt
}
expect() { [ "$status" -eq "$1" ] || echo "FAILED: $2 exited $status, expected $1"; }

cat > user/make.vub <<'END'
label main
$a20 = zo_baseed_newbase(null)
zo_baseed_setptrbase($a20)
zo_baseed_insertbasic()
zo_baseed_basicsetlocation(0, string::orchard.vub)
zo_baseed_basicsetflagautosave(0)
zo_baseed_basicsetflagcompile(0)
zo_baseed_saveproject(string::garden.prj)
end 0
END
cat > user/pipeline.vub <<'END'
label main
$a20 = zo_baseed_loadproject(null, string::garden.prj)
$a21 = zo_baseed_newbase(null)
zo_base_setname($a21, string::garden)
zo_baseed_setptrbase($a21)
zo_baseed_importlevel()
zo_baseed_recompileallbasic($a21)
zo_baseed_saveasbase($a21, string::garden.bas)
zo_filevirtual_createopen(string::garden.dsk)
zo_filevirtual_createaddpackfile(string::garden.bas, string::garden.bas, 1)
zo_filevirtual_createclose()
end 0
END
cat > user/check.vub <<'END'
label main
$a20 = zo_baseed_loadbase(null, string::garden.bas)
zo_baseed_setptrbase($a20)
$d20 = zo_base_getnblight($a20) - 1
end $d20
END
cat > user/garden.cfg <<'END'
beginlight("Lantern")
name("Lantern")
enabled(1)
firstpos(10.0,20.0,30.0)
radius(500.0)
color(255,200,120)
endlight
END
printf 'label main\nend 0\n' > user/orchard.vub

run make.vub; expect 0 make.vub
[ -s user/garden.prj ] || echo "FAILED: no garden.prj"
run pipeline.vub; expect 0 pipeline.vub
grep -q '^Compiling basic\.\.\.$' out.txt || echo "FAILED: the project's scripts were not compiled"
for f in garden.bas garden.dsk; do
    [ -s "user/$f" ] || echo "FAILED: the pipeline left no $f"
done
run check.vub; expect 0 "check.vub (the level file's one light)"

# without the level file the base has no light: the check sees it
rm -f user/garden.bas user/garden.dsk
mv user/garden.cfg user/garden.cfg.off
run pipeline.vub; expect 0 "pipeline.vub without a level file"
run check.vub; expect 3 "check.vub (no light)"
mv user/garden.cfg.off user/garden.cfg

# a project script that does not compile: the build tools count it
rm -f user/garden.bas user/garden.dsk
printf 'label main\nfrobnicate 1,2\nend 0\n' > user/orchard.vub
run pipeline.vub; expect 3 "pipeline.vub with a broken project script"
echo "desktop batch build: all cases run"
