#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# `cmake --install` into a prefix laid out as a fresh Debian's /usr/local
# (bin/ and share/man/ there, empty), then the uninstall target: the prefix
# is as it was, with no file and no empty folder left; where another
# program's documentation shares share/doc/, it stays. The build's own
# install manifest is put back as it was.
#   uninstall_test.sh BUILD_DIR WORK_DIR
set -eu
build=$1 work=$2
manifest=$build/install_manifest.txt
rm -rf "$work"
mkdir -p "$work"
if [ -e "$manifest" ]; then cp -p "$manifest" "$work/manifest"; fi
restore() {
    if [ -e "$work/manifest" ]; then cp -p "$work/manifest" "$manifest"; else rm -f "$manifest"; fi
}
trap restore EXIT
for case in fresh shared; do
    prefix=$work/$case
    mkdir -p "$prefix/bin" "$prefix/share/man" "$prefix/lib" "$prefix/etc"
    if [ "$case" = shared ]; then
        mkdir -p "$prefix/share/doc/other"
        : >"$prefix/share/doc/other/copyright"
    fi
    before=$(cd "$prefix" && find . | sort)
    cmake --install "$build" --prefix "$prefix" >"$work/$case.log"
    [ -x "$prefix/bin/vesprandel" ] || { echo "$case: nothing installed"; exit 1; }
    cmake --build "$build" --target uninstall >>"$work/$case.log"
    after=$(cd "$prefix" && find . | sort)
    if [ "$before" != "$after" ]; then
        echo "$case: after the uninstall the prefix differs:"
        printf '%s\n' "$before" >"$work/before"
        printf '%s\n' "$after" | diff "$work/before" - || true
        exit 1
    fi
    echo "$case: uninstalled, the prefix as it was: $(printf '%s' "$after" | tr '\n' ' ')"
done
