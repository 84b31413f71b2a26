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
expect 0 "^main answered 42$" --run hello.vux
cmp -s user/hello.vux user/hello.vuz && { echo "FAILED: .vuz is not packed"; fail=1; }

expect 1 "" --run
expect 1 "" --bogus hello.vub
expect 1 "" hello.vub
expect 1 "" --run ../hello.vub
expect 1 "" --run /etc/passwd
expect 1 "" --output=hello.txt hello.vub
expect 2 "" --run missing.vub
expect 2 "" --output=broken.vux broken.vub
[ -e user/broken.vux ] && { echo "FAILED: a failed compile wrote broken.vux"; fail=1; }
expect 0 "^main answered 42$" --run hello.vub
expect 3 "" --label=nowhere hello.vub
expect 0 "^usage: vub" --help

if [ "$fail" -eq 0 ]; then echo "vub tool: all cases ok"; fi
exit $fail
