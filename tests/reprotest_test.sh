#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# reprotest, as reproducible-builds.org checks a package, with every
# variation but the user's and group's (which needs a second account): the
# build path, the clock, the time zone, the locale, the umask, the kernel
# and CPU count reported, the host and domain names, the home and PATH,
# and the order in which a folder lists its files (disorderfs). Each
# package that ships is built twice from a copy of the tracked files and
# must be the same bytes: the .debs by dpkg-buildpackage with their tests,
# as a packager runs it (so the tests hold under a faked clock, a shuffled
# file system and the rest), the Windows zip and installer and the web zip
# by their presets.
#   reprotest_test.sh SOURCE_DIR WORK_DIR [deb|windows|wasm...]
set -eu
source=$(cd "$1" && pwd) work=$2
shift 2
[ $# -gt 0 ] || set -- deb windows wasm
mkdir -p "$work"
work=$(cd "$work" && pwd)
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
# The last commit's time, as a distributor gives it: the copy has no
# history to take it from.
epoch=$(git -C "$source" log -1 --format=%ct)
tree=$work/vesprandel-$version
rm -rf "$tree"
sh "$source/packaging/copy-sources" "$source" "$tree"
for what; do
    case $what in
    deb)
        command="dpkg-buildpackage -us -uc -b"
        artifacts="../*.deb"
        ;;
    windows | wasm)
        command="SOURCE_DATE_EPOCH=$epoch cmake --preset $what -DVESPRANDEL_BUILD_TESTS=OFF \
-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON && cmake --build --preset $what --target package"
        artifacts="build-$what/*.zip"
        if [ "$what" = windows ]; then artifacts="$artifacts build-$what/*.msi"; fi
        ;;
    *) echo "usage: $0 SOURCE_DIR WORK_DIR [deb|windows|wasm...]" >&2; exit 2 ;;
    esac
    started=$(date +%s)
    log=$work/reprotest-$what.log
    rm -rf "$work/store-$what"
    if reprotest --verbosity 1 --variations=+all,-user_group --store-dir="$work/store-$what" \
        -c "$command" "$tree" "$artifacts" -- null >"$log" 2>&1; then
        sums=$work/store-$what/SHA256SUMS
        echo "reprotest ($what, +all,-user_group) in $(($(date +%s) - started)) s: the same" \
            "bytes: $(sed 's|^[0-9a-f]* *\./||' "$sums" | tr '\n' ' ')"
    else
        tail -n 60 "$log"
        echo "reprotest ($what): the builds differ, or failed (log: $log)"
        exit 1
    fi
done
