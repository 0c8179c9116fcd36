#!/bin/sh
# Builds the Debian package, unpacks it into a scratch directory and runs the
# program from there: the packaged program must give the 10-and-3 report.
#   package_test.sh BUILD_DIR EXPECTED_OUTPUT
set -eu
build=$1
expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/*.deb)
dpkg-deb -x "$deb" "$work/root"
test -f "$work/root/usr/share/man/man1/vesprandel.1"
printf '10\n3\n' | "$work/root/usr/bin/vesprandel" >"$work/got"
cmp "$work/got" "$expected"
dpkg-deb --field "$deb" Package Version Section Maintainer Depends
dpkg-deb --contents "$deb"
