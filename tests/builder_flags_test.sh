#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Configures the program with a builder's own flags, some of the kinds of
# the build's hardening list and not others, as CXXFLAGS and LDFLAGS give
# them: each kind given is the builder's alone (no second copy, not ours
# beside it), each kind not given is still the build's.
#   builder_flags_test.sh SOURCE_DIR WORK_DIR
set -eu
source=$1 work=$2
rm -rf "$work"
CXXFLAGS="-O2 -fstack-protector-all -D_FORTIFY_SOURCE=3" LDFLAGS="-Wl,-z,relro" \
    cmake -S "$source" -B "$work" -DVESPRANDEL_BUILD_TESTS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
cmake --build "$work" --target vesprandel -- VERBOSE=1 >>"$work.log" 2>&1 ||
    { cat "$work.log"; exit 1; }
compile=$(grep -E ' -o CMakeFiles/vesprandel\.dir/.* -c ' "$work.log")
link=$(grep -E ' -o vesprandel( |$)' "$work.log")
# count COMMAND WORD: how often WORD is a word of COMMAND
count() { printf '%s\n' "$1" | tr ' ' '\n' | grep -c -F -x -e "$2" || true; }
check() {
    got=$(count "$1" "$3")
    [ "$got" -eq "$4" ] || { printf '%s\n' "$1"; echo "$2: $3 given $got times, not $4"; exit 1; }
}
check "$compile" compile -fstack-protector-all 1
check "$compile" compile -fstack-protector-strong 0
check "$compile" compile -D_FORTIFY_SOURCE=3 1
check "$compile" compile -D_FORTIFY_SOURCE=2 0
check "$compile" compile -Wformat 1
check "$compile" compile -Werror=format-security 1
check "$link" link -Wl,-z,relro 1
check "$link" link -Wl,-z,now 1
grep -q -- "Hardening: -fstack-protector-strong not added, the builder's flags have their own" \
    "$work.log" || { echo "the configure step does not say it leaves the stack protector"; exit 1; }
echo "the builder's flags of each kind alone, the build's of the others"
