#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Every file of the page's folder (but its CMakeLists.txt and the module's
# C++ sources, which remake the module) remakes the page when it changes:
# make, asked what it would do were the file new (-W, which touches
# nothing), must assemble the page.
#   page_sources_test.sh MAKE BUILD_DIR WEB_SOURCE_DIR
set -eu
make=$1 build=$2 web=$3
rules="web-build/CMakeFiles/vesprandel_page.dir/build.make"
# what_if [FILE]: what make would run for the page, were FILE new.
what_if() {
    (cd "$build" && "$make" -n ${1:+-W "$1"} -f "$rules" web-build/CMakeFiles/vesprandel_page.dir/build)
}
if what_if | grep -q 'assemble\.js'; then
    echo "the page is not up to date: build it first" >&2
    exit 1
fi
failures=0
for file in "$web"/*; do
    case ${file##*/} in
    CMakeLists.txt | *.cpp) continue ;;
    esac
    if ! what_if "$file" | grep -q 'assemble\.js'; then
        echo "a change to ${file##*/} leaves the page as it was" >&2
        failures=$((failures + 1))
    else
        echo "a change to ${file##*/} remakes the page"
    fi
done
[ "$failures" -eq 0 ]
