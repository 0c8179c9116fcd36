#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Builds a target's package with its build's `package` target, unpacks it
# into a scratch directory and runs the program from there, on the target
# (under its emulator, where it has one): the .deb's every transcript, the
# zips' the 10-and-3 dialogue.
#   package_test.sh deb BUILD_DIR TRANSCRIPTS_DIR ARCHITECTURE [EMULATOR...]
#   package_test.sh windows BUILD_DIR EXPECTED_OUTPUT WINE
#   package_test.sh web BUILD_DIR PYTHON BROWSER_TEST [ITS ARGUMENTS...]
set -eu
kind=$1
build=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$(dirname "$0")/quietly.sh" "$build/package.log" cmake --build "$build" --target package

# Under VESPRANDEL_PACKAGE_LIMIT bytes, or the limit given, where one is
# set: docs/packages.md promises each package that ships under 50 KiB, and
# the Windows installer under its own bound.
small() {
    size=$(wc -c <"$1")
    limit=${2-${VESPRANDEL_PACKAGE_LIMIT:-}}
    if [ -n "$limit" ] && [ "$size" -ge "$limit" ]; then
        echo "$1 is $size bytes, not under $limit" >&2
        exit 1
    fi
}

# A zip of one folder, unpacked, which holds what packaging/shipped.txt
# lists for its package.
unzip_one() {
    # shellcheck disable=SC2086 # the name is a pattern
    zip=$(ls "$build"/$1)
    small "$zip"
    (cd "$work" && cmake -E tar xf "$zip")
    folder=$(ls -d "$work"/vesprandel-*)
    ls -l "$zip"
    cmake -E tar tf "$zip" | sed -n 's|^[^/]*/\(.*[^/]\)$|\1|p' |
        sh "$(dirname "$0")/holds_shipped.sh" "$2" "$zip"
}

case $kind in
deb)
    transcripts=$1
    architecture=$2
    shift 2
    deb=$(ls "$build"/vesprandel_*_"$architecture".deb)
    small "$deb"
    dpkg-deb --contents "$deb" | awk '$1 ~ /^-/ { sub(/^\.\//, "", $6); print $6 }' |
        sh "$(dirname "$0")/holds_shipped.sh" deb "$deb"
    dpkg-deb -x "$deb" "$work/root"
    # The fields apt shows a user; the version as the changelog gives it.
    field() {
        value=$(dpkg-deb --field "$deb" "$1")
        test "$value" = "$2" || { echo "$1: $value, not $2"; exit 1; }
    }
    field Package vesprandel
    field Architecture "$architecture"
    field Section utils
    field Priority optional
    field Version "$(gzip -dc "$work/root/usr/share/doc/vesprandel/changelog.gz" |
        sed -n '1s/^vesprandel (\([^)]*\)).*/\1/p')"
    # The manual and the changelog compressed as Debian wants them, with no
    # name or time in the header (bytes 4 to 7 hold the time).
    for gz in usr/share/man/man1/vesprandel.1.gz usr/share/doc/vesprandel/changelog.gz; do
        gzip -t "$work/root/$gz"
        test "$(od -An -tx1 -j3 -N5 "$work/root/$gz" | tr -d ' ')" = 0000000000
    done
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$work/root/usr/share/doc/vesprandel/copyright"
    # Linked against the C library of the target, which Depends names.
    depends=$(dpkg-deb --field "$deb" Depends)
    case $depends in *libc6*) ;; *) echo "Depends: $depends"; exit 1 ;; esac
    # The debug symbols in a package of their own, for the same build: the
    # program's debug information, found by its build ID as gdb finds it.
    dbgsym=$(ls "$build"/vesprandel-dbgsym_*_"$architecture".deb)
    test "$(dpkg-deb --field "$dbgsym" Depends)" = "vesprandel (= $(dpkg-deb --field "$deb" Version))"
    test "$(dpkg-deb --field "$dbgsym" Package)" = vesprandel-dbgsym
    test "$(dpkg-deb --field "$dbgsym" Architecture)" = "$architecture"
    dpkg-deb -x "$dbgsym" "$work/dbgsym"
    build_id=$(readelf -n "$work/root/usr/bin/vesprandel" 2>/dev/null | sed -n 's/^ *Build ID: //p')
    [ -n "$build_id" ] || { echo "the packaged program has no build ID"; exit 1; }
    rest=${build_id#??}
    debug=$work/dbgsym/usr/lib/debug/.build-id/${build_id%"$rest"}/$rest.debug
    [ -s "$debug" ] || { echo "$dbgsym holds no $debug for the program's build ID"; exit 1; }
    readelf -S "$debug" 2>/dev/null | grep -q ' \.debug_info ' ||
        { echo "$debug holds no debug information"; exit 1; }
    readelf --debug-dump=info "$debug" 2>/dev/null | grep -q 'DW_AT_name.*main\.cpp' ||
        { echo "$debug does not describe the program's sources"; exit 1; }
    if readelf -S "$work/root/usr/bin/vesprandel" 2>/dev/null | grep -q ' \.debug_info '; then
        echo "the packaged program itself is not stripped"
        exit 1
    fi
    # What its build compiled and ran: under nocheck, as build-deb builds
    # unless DEB_BUILD_OPTIONS is given, the program alone.
    case " ${DEB_BUILD_OPTIONS-nocheck} " in
    *" nocheck "*) profile=nocheck ;;
    *) profile=check ;;
    esac
    sh "$(dirname "$0")/deb_build_log_test.sh" "$(ls "$build"/vesprandel_*_"$architecture".build)" \
        "$profile"
    # Every transcript, on the target.
    sh "$(dirname "$0")/run_transcripts.sh" "$work/root/usr/bin/vesprandel" "$transcripts" "$@"
    ls -l "$deb" "$dbgsym"
    dpkg-deb --field "$deb" Package Version Architecture Section Maintainer Installed-Size Depends
    dpkg-deb --contents "$deb"
    ;;
windows)
    expected=$1
    wine=$2
    unzip_one 'vesprandel-*-windows-x86_64.zip' windows
    small "$(ls "$build"/vesprandel-*-windows-x86_64.msi)" "${VESPRANDEL_INSTALLER_LIMIT:-}"
    # Every line of each text the list makes CR LF ends so, as Notepad wants.
    sh "$(dirname "$0")/shipped_places.sh" "$(dirname "$0")/../packaging/shipped.txt" \
        windows crlf >"$work/crlf"
    while read -r text; do
        test -s "$folder/$text"
        awk '!/\r$/ { bad = 1 } END { exit bad }' "$folder/$text" ||
            { echo "$text: a line not ended in CR LF"; exit 1; }
    done <"$work/crlf"
    (cd "$folder" && printf '10\r\n3\r\n' | "$wine" ./vesprandel.exe) >"$work/got"
    sed 's/$/\r/' "$expected" | cmp - "$work/got"
    ;;
web)
    python=$1
    shift
    unzip_one 'vesprandel-*-web.zip' web
    "$python" "$@" --page "$folder/index.html" Page.test_ten_and_three \
        Page.test_no_request_but_the_pages_own_files_and_no_error
    ;;
esac
