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
    # The compressed files as Debian's own are: no name and no time in the
    # gzip header (its flags' byte and the four of the time all zero), so
    # that two installs of one build are the same bytes.
    find "$prefix" -name '*.gz' | while IFS= read -r gz; do
        header=$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ')
        [ "$header" = 0000000000 ] ||
            { echo "$case: $gz carries a name or a time in its header ($header)"; exit 1; }
    done
    [ -n "$(find "$prefix" -name 'vesprandel.1.gz')" ] || { echo "$case: no manual installed"; exit 1; }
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
