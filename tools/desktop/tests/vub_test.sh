#!/bin/sh
# Runs the vub tool on the fixtures beside this script in a fresh user folder:
# compile to a packed module and run it, then each failure's exit status.
# usage: vub_test.sh VUB WORKDIR
vub=$1
work=$2
here=$(dirname "$0")
fail=0

rm -rf "$work" && mkdir -p "$work/user" "$work/disc" || exit 1
cp "$here/hello.vub" "$here/hello_lib.vub" "$here/broken.vub" "$work/user/"
cd "$work" || exit 1
export ZO_VIRTUAL_CLOCK=1

# expect STATUS STDOUT-PATTERN ARGS...: runs vub and checks its status and output
expect() {
    want=$1 pattern=$2
    shift 2
    "$vub" --user="$work/user" --disc="$work/disc" "$@" >out.txt 2>err.txt
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAILED: vub $* exited $got, expected $want"; cat err.txt; fail=1
    elif [ -n "$pattern" ] && ! grep -q "$pattern" out.txt; then
        echo "FAILED: vub $* printed no '$pattern'"; cat out.txt; fail=1
    elif [ "$want" -eq 0 ] && grep -q "still allocated" err.txt; then
        echo "FAILED: vub $* left blocks allocated"; cat err.txt; fail=1
    else
        echo "ok: vub $* -> $got"
    fi
}

expect 0 "^main answered 42$" --output=hello.vuz --run hello.vub
[ -s user/hello.vuz ] || { echo "FAILED: no hello.vuz written"; fail=1; }
# the packed module loads and runs on its own, from any label
expect 0 "^other answered 5$" --label=other hello.vuz
expect 0 "" -o hello.vux hello.vub
# a module holds no address of the process that wrote it: another run writes the same bytes
expect 0 "" -o again.vux hello.vub
cmp -s user/hello.vux user/again.vux || { echo "FAILED: two compiles of hello.vub differ"; fail=1; }
rm -f user/again.vux
expect 0 "^main answered 42$" --run hello.vux
cmp -s user/hello.vux user/hello.vuz && { echo "FAILED: .vuz is not packed"; fail=1; }
# nothing but the finished files is left in the user folder
ls user | grep -v -e '\.vub$' -e '^hello\.vu[xz]$' && { echo "FAILED: files left over"; fail=1; }

expect 1 "" --run
expect 1 "" --bogus hello.vub
expect 1 "" hello.vub
expect 1 "" --run ../hello.vub
expect 1 "" --run /etc/passwd
expect 1 "" --output=hello.txt hello.vub
expect 2 "" --run missing.vub
expect 2 "" --output=broken.vux broken.vub
# a failed compile leaves an existing packed module as it was
cp user/hello.vuz before.vuz
expect 2 "" --output=hello.vuz broken.vub
cmp -s before.vuz user/hello.vuz || { echo "FAILED: a failed compile changed hello.vuz"; fail=1; }
# an output that cannot be written: a folder has its name
mkdir -p user/taken.vuz
expect 5 "" --output=taken.vuz hello.vub
rmdir user/taken.vuz
[ -e user/broken.vux ] && { echo "FAILED: a failed compile wrote broken.vux"; fail=1; }
expect 0 "^main answered 42$" --run hello.vub
expect 3 "" --label=nowhere hello.vub
expect 0 "^usage: vub" --help
grep -q "installed header folder" out.txt || { echo "FAILED: --help says nothing of includes"; fail=1; }
grep -q -e "Remotes in the window" -e "--fullscreen" -e "--window" out.txt &&
    { echo "FAILED: --help prints the window's keys"; fail=1; }

# the standard header comes from the installed header folder found beside the program,
# as source or precompiled, with nothing copied into the user folder
unset ZO_VUB_HEADERS
printf 'include "zo_standard.vuh"\nlabel main\n$d1 = zo_str_getsize(string::hello)\nend $d1\n' > user/std.vub
printf 'include "zo_standard.gph"\nlabel main\n$d1 = zo_str_getsize(string::garden)\nend $d1\n' > user/stdh.vub
expect 0 "^main answered 5$" --run std.vub
expect 0 "^main answered 6$" --run stdh.vub
expect 0 "" -o std.vux std.vub
expect 0 "^main answered 5$" --run std.vux
[ -e user/zo_standard.vuh ] && { echo "FAILED: the header was copied"; fail=1; }
# an include is read from the user folder, else the disc, else the header folder (set
# here by --headers), never from outside any of them
mkdir -p headers/inner
printf 'define secret,9\n' > headers/secret.vuh
printf 'define which,3\n' > headers/inner/Pick.vuh
printf 'include "pick.vuh"\nlabel main\nend which\n' > user/pick.vub
printf 'include "../secret.vuh"\nlabel main\nend secret\n' > user/escape.vub
expect 0 "^main answered 3$" --headers="$work/headers/inner" --run pick.vub
export ZO_VUB_HEADERS="$work/headers/inner"
expect 0 "^main answered 3$" --run pick.vub
unset ZO_VUB_HEADERS
printf 'define which,2\n' > disc/pick.vuh
expect 0 "^main answered 2$" --headers="$work/headers/inner" --run pick.vub
printf 'define which,1\n' > user/pick.vuh
expect 0 "^main answered 1$" --headers="$work/headers/inner" --run pick.vub
expect 2 "" --headers="$work/headers/inner" --run escape.vub
rm -f user/pick.vuh user/pick.vub user/escape.vub user/std.vu? user/stdh.vub disc/pick.vuh

# runs that report an error end with 3, clean runs with 0: one source per row,
# "STATUS|SOURCE" with \n for line breaks
n=0
while IFS='|' read -r want source; do
    n=$((n + 1))
    printf "$source" > "user/run$n.vub"
    expect "$want" "" --run "run$n.vub"
done <<'RUNS'
3|label main\npop $d1\nend 0\n
3|label main\nmov $d1,100000\ngoto $d1\nend 0\n
3|label main\npushreg 300\nend 0\n
3|label main\ngosub const::main\nend 0\n
3|label main\npush 5\nend 0\n
3|declareexternfunction int,zo_memarray_getnbtotalcell,void,p\nlabel main\nzo_memarray_getnbtotalcell(0)\nend 0\n
0|label main\nbreakpoint\nend 4\n
0|label main\npush 5\npop $d1\nend $d1\n
0|label main\ngosub const::routine\nend $d2\nlabel routine\nmov $d2,3\nret\n
RUNS

if [ "$fail" -eq 0 ]; then echo "vub tool: all cases ok"; fi
exit $fail
