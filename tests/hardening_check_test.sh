#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# hardening_test.sh on the packages as built, each with one fault put in:
# a compile command that gives a flag twice, a link that gives one twice,
# and debian/rules asking for less than every hardening feature. Each must
# fail it, saying why.
#   hardening_check_test.sh PACKAGES_DIR ARCHITECTURE SOURCE_DIR WORK_DIR
set -eu
out=$1 architecture=$2 source=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
failures=0
# fault NAME WORDS: hardening_test.sh on $work/NAME (packages) and
# $work/NAME-source must fail saying WORDS.
fault() {
    if sh "$here/fails_saying.sh" "$2" \
        sh "$here/hardening_test.sh" "$work/$1" "$architecture" "$work/$1-source" >"$work/$1.said"; then
        echo "ok: $1: $(cat "$work/$1.said")"
    else
        cat "$work/$1.said"
        failures=$((failures + 1))
    fi
}
# A copy of the packages and of debian/rules, to put one fault in.
copy() {
    mkdir -p "$work/$1" "$work/$1-source/debian"
    cp "$out"/vesprandel_*_"$architecture".deb "$out"/vesprandel-dbgsym_*_"$architecture".deb \
        "$out"/vesprandel_*_"$architecture".build "$work/$1/"
    cp "$source/debian/rules" "$work/$1-source/debian/rules"
}
copy compiled_twice
sed -i '/ -o CMakeFiles\/vesprandel.* -c / s/ -fstack-protector-strong / & -fstack-protector-strong /' \
    "$work"/compiled_twice/vesprandel_*.build
fault compiled_twice "-fstack-protector-strong given 2 times"
copy linked_twice
sed -i '/ -o vesprandel\( \|$\)/ s/ -Wl,-z,relro / -Wl,-z,relro -Wl,-z,relro /' \
    "$work"/linked_twice/vesprandel_*.build
fault linked_twice "-Wl,-z,relro given 2 times"
copy less_hardening
sed -i 's/hardening=+all/hardening=-all/' "$work/less_hardening-source/debian/rules"
fault less_hardening "not hardening=+all"
[ "$failures" -eq 0 ] || { echo "$failures faults passed"; exit 1; }
