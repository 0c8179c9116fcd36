#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Builds a target's packages twice more, from copies of the sources, varied
# as reproducible-builds.org varies a build (umask, time zone, locale,
# folder, home, clock and file system), and requires the very bytes of the
# first build's packages; the source tarballs' too (Debian's, and the last
# commit's where the sources are a git checkout).
#   reproducible_test.sh SOURCE_DIR FIRST_BUILD TOOLCHAIN_FILE [CMAKE_ARGUMENT...]
# TOOLCHAIN_FILE is relative to SOURCE_DIR, or empty. VESPRANDEL_REPRODUCIBLE_FAULT,
# a compiler flag, is given to the copies' builds alone, and
# VESPRANDEL_REPRODUCIBLE_SOURCE_FAULT, a file's name, is a file added to
# the copies' debian/ (their source package alone differs): the test must
# fail.
#
# The copies are built on a tmpfs, mounted in a mount namespace of the
# test's own where one can be had (as root, or in a user namespace): a
# folder's listing order and a folder's size differ there from ext4's.
set -eu
if [ -z "${VESPRANDEL_REPRODUCIBLE_TMPFS:-}" ]; then
    for user in "" --map-root-user; do
        # shellcheck disable=SC2086 # no option, or one
        if unshare --mount --propagation private $user true 2>/dev/null; then
            VESPRANDEL_REPRODUCIBLE_TMPFS=$(mktemp -d)
            export VESPRANDEL_REPRODUCIBLE_TMPFS
            status=0
            # shellcheck disable=SC2016,SC2086 # for the inner shell; one option
            unshare --mount --propagation private $user sh -c 'mount -t tmpfs tmpfs \
                "$VESPRANDEL_REPRODUCIBLE_TMPFS" && TMPDIR=$VESPRANDEL_REPRODUCIBLE_TMPFS \
                exec sh "$0" "$@"' "$0" "$@" || status=$?
            rmdir "$VESPRANDEL_REPRODUCIBLE_TMPFS"
            exit "$status"
        fi
    done
    echo "no mount namespace to be had: the copies are built in ${TMPDIR:-/tmp} as it is"
fi
source=$1 first=$2 toolchain=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sh "$(dirname "$0")/quietly.sh" "$first/package.log" cmake --build "$first" --target package
packages=""
for package in "$first"/vesprandel*.deb "$first"/vesprandel*.zip "$first"/vesprandel*.msi \
    "$first"/vesprandel_*.dsc \
    "$first"/vesprandel_*.tar.xz; do
    if [ -e "$package" ]; then packages="$packages ${package##*/}"; fi
done
if [ -z "$packages" ]; then
    echo "no package in $first" >&2
    exit 1
fi
if [ -d "$source/.git" ]; then
    sh "$(dirname "$0")/quietly.sh" "$first/package_source.log" \
        cmake --build "$first" --target package_source
    for package in "$first"/vesprandel-*.tar.gz; do packages="$packages ${package##*/}"; done
fi

# variant FOLDER UMASK TIME_ZONE LOCALE CLOCK_OFFSET CMAKE_ARGUMENT...
variant() {
    copy=$work/$1/src
    build=$work/$1/build
    mkdir -p "$copy" "$work/$1/home"
    tar -C "$source" --exclude='./build*' --exclude=./node_modules -cf - . | tar -C "$copy" -xf -
    if [ -n "${VESPRANDEL_REPRODUCIBLE_SOURCE_FAULT:-}" ]; then
        echo "a file the first build's sources lack" >"$copy/debian/$VESPRANDEL_REPRODUCIBLE_SOURCE_FAULT"
    fi
    (
        umask "$2"
        export TZ="$3" LC_ALL="$4" LANG="$4" HOME="$work/$1/home"
        clock=$5
        shift 5
        if [ -n "$toolchain" ]; then
            set -- "$@" "-DCMAKE_TOOLCHAIN_FILE=$copy/$toolchain"
        fi
        # A flag that changes the code, given to the copies alone, to show
        # that this test sees a package that differs.
        if [ -n "${VESPRANDEL_REPRODUCIBLE_FAULT:-}" ]; then
            export DEB_CXXFLAGS_APPEND="$VESPRANDEL_REPRODUCIBLE_FAULT"
            set -- "$@" "-DCMAKE_CXX_FLAGS=$VESPRANDEL_REPRODUCIBLE_FAULT"
        fi
        log=$work/$(basename "$build").log
        {
            faketime -f "$clock" cmake -S "$copy" -B "$build" -DVESPRANDEL_BUILD_TESTS=OFF \
                -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON "$@" &&
                faketime -f "$clock" cmake --build "$build" --parallel &&
                faketime -f "$clock" cmake --build "$build" --target package &&
                { [ ! -d "$source/.git" ] ||
                    faketime -f "$clock" cmake --build "$build" --target package_source; }
        } >"$log" 2>&1 || { cat "$log"; exit 1; }
    )
    for package in $packages; do
        if ! cmp "$first/$package" "$build/$package"; then
            echo "$package differs when built under umask $2, TZ=$3, LC_ALL=$4," \
                "the clock $5 ahead, in $build"
            if command -v diffoscope >/dev/null 2>&1; then
                diffoscope --text - "$first/$package" "$build/$package" | head -n 80
            fi
            exit 1
        fi
    done
    echo "the same bytes under umask $2, TZ=$3, LC_ALL=$4, the clock $5 ahead, in $build" \
        "($(stat -f -c %T "$build"), the first build $(stat -f -c %T "$first")):$packages"
    rm -rf "${work:?}/$1"
}

variant one 002 Asia/Tokyo fr_FR.UTF-8 +400d "$@"
variant two/a/deeper/folder 077 America/St_Johns tr_TR.UTF-8 +1200d "$@"
