#!/bin/sh
# Builds a target's package with its build's `package` target, unpacks it
# into a scratch directory and runs the 10-and-3 dialogue from there, on the
# target (under its emulator, where it has one).
#   package_test.sh deb BUILD_DIR EXPECTED_OUTPUT ARCHITECTURE [EMULATOR]
#   package_test.sh windows BUILD_DIR EXPECTED_OUTPUT WINE
#   package_test.sh web BUILD_DIR PYTHON BROWSER_TEST [ITS ARGUMENTS...]
set -eu
kind=$1
build=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target package >/dev/null

unzip_one() {
    zip=$(ls "$build"/$1)
    (cd "$work" && cmake -E tar xf "$zip")
    folder=$(ls -d "$work"/vesprandel-*)
    ls -l "$zip"
    cmake -E tar tf "$zip"
}

case $kind in
deb)
    expected=$1
    architecture=$2
    emulator=${3:-}
    deb=$(ls "$build"/vesprandel_*_"$architecture".deb)
    test "$(dpkg-deb --field "$deb" Architecture)" = "$architecture"
    dpkg-deb -x "$deb" "$work/root"
    test -f "$work/root/usr/share/man/man1/vesprandel.1"
    printf '10\n3\n' | $emulator "$work/root/usr/bin/vesprandel" >"$work/got"
    cmp "$work/got" "$expected"
    ls -l "$deb"
    dpkg-deb --field "$deb" Package Version Architecture Section Maintainer Depends
    dpkg-deb --contents "$deb"
    ;;
windows)
    expected=$1
    wine=$2
    unzip_one 'vesprandel-*-windows-x86_64.zip'
    # Every line of the README ends in CR LF, as Notepad wants.
    test -s "$folder/README.txt"
    awk '!/\r$/ { bad = 1 } END { exit bad }' "$folder/README.txt"
    (cd "$folder" && printf '10\r\n3\r\n' | "$wine" ./vesprandel.exe) >"$work/got"
    sed 's/$/\r/' "$expected" | cmp - "$work/got"
    ;;
web)
    python=$1
    shift
    unzip_one 'vesprandel-*-web.zip'
    "$python" "$@" --page "$folder/index.html" Page.test_ten_and_three
    ;;
esac
