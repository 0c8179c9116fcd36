#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Configures the program with a builder's own flags, some of the kinds of
# the build's hardening list and not others, as CXXFLAGS and LDFLAGS give
# them: each kind given is the builder's alone (no second copy, not ours
# beside it or after it), each kind not given is still the build's. Twice:
# the builder's own stack protector and fortification, in a build folder
# inside the sources; then the builder's turning the protector off and
# asking for more format checks, with the sources mapped by the builder and
# a build folder outside them, which the build maps itself. And a third
# time, with Fedora's fortification (-Wp,-D_FORTIFY_SOURCE=3).
#   builder_flags_test.sh SOURCE_DIR WORK_DIR
set -eu
source=$(cd "$1" && pwd) work=$2
rm -rf "$work"
outside=$(mktemp -d)
trap 'rm -rf "$outside"' EXIT

# build FOLDER CXXFLAGS LDFLAGS: the program's compile and link commands.
build() {
    CXXFLAGS=$2 LDFLAGS=$3 cmake -S "$source" -B "$1" -DVESPRANDEL_BUILD_TESTS=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$1.log" 2>&1 || { cat "$1.log"; exit 1; }
    cmake --build "$1" --target vesprandel -- VERBOSE=1 >>"$1.log" 2>&1 || { cat "$1.log"; exit 1; }
    compile=$(grep -E ' -o CMakeFiles/vesprandel\.dir/.* -c ' "$1.log")
    link=$(grep -E ' -o vesprandel( |$)' "$1.log")
}
# count COMMAND WORD: how often WORD is a word of COMMAND
count() { printf '%s\n' "$1" | tr ' ' '\n' | grep -c -F -x -e "$2" || true; }
check() {
    got=$(count "$1" "$3")
    [ "$got" -eq "$4" ] || { printf '%s\n' "$1"; echo "$2: $3 given $got times, not $4"; exit 1; }
}
says() {
    grep -q -F -- "Hardening: $2 not added, the builder's flags have their own" "$1.log" ||
        { echo "the configure step does not say it leaves $2 to the builder"; exit 1; }
}

build "$work" "-O2 -fstack-protector-all -D_FORTIFY_SOURCE=3" "-Wl,-z,relro"
check "$compile" compile -fstack-protector-all 1
check "$compile" compile -fstack-protector-strong 0
check "$compile" compile -D_FORTIFY_SOURCE=3 1
check "$compile" compile -D_FORTIFY_SOURCE=2 0
check "$compile" compile -Wformat 1
check "$compile" compile -Werror=format-security 1
check "$link" link -Wl,-z,relro 1
check "$link" link -Wl,-z,now 1
says "$work" -fstack-protector-strong

build "$outside/build" "-O2 -fno-stack-protector -Wformat=2 -ffile-prefix-map=$source=." ""
check "$compile" compile -fno-stack-protector 1
check "$compile" compile -fstack-protector-strong 0
check "$compile" compile -Wformat=2 1
check "$compile" compile -Wformat 0
check "$compile" compile -Werror=format-security 1
check "$compile" compile "-ffile-prefix-map=$source=." 1
check "$compile" compile "-ffile-prefix-map=$outside/build=build" 1
check "$link" link -Wl,-z,relro 1
check "$link" link -Wl,-z,now 1
says "$outside/build" -fstack-protector-strong
says "$outside/build" -Wformat
# Fedora's form of the fortification, through the preprocessor's options,
# is the builder's too.
build "$outside/fedora" "-O2 -Wp,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS" ""
check "$compile" compile -Wp,-D_FORTIFY_SOURCE=3 1
check "$compile" compile -D_FORTIFY_SOURCE=2 0
grep -q -F "Hardening: _FORTIFY_SOURCE not defined, the builder's flags have their own" \
    "$outside/fedora.log" ||
    { echo "the configure step does not say it leaves _FORTIFY_SOURCE to the builder"; exit 1; }
echo "the builder's flags of each kind alone, the build's of the others; its build folder mapped"
