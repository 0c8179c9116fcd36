#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Configures and builds the program with a compiler that refuses some of the
# hardening flags (refusing_compiler.sh): the configure step must say which
# it leaves out, the build must not pass them, and the program must work.
#   refused_hardening_test.sh SOURCE_DIR WORK_DIR EXPECTED_OUTPUT
set -eu
source=$1 work=$2 expected=$3
rm -rf "$work"
cmake -S "$source" -B "$work" -DCMAKE_CXX_COMPILER="$source/tests/refusing_compiler.sh" \
    -DVESPRANDEL_BUILD_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work.log" 2>&1 ||
    { cat "$work.log"; exit 1; }
for left_out in -fstack-protector-strong -Wl,-z,relro -Wl,-z,now; do
    grep -q -- "Hardening: $left_out left out" "$work.log" ||
        { cat "$work.log"; echo "the configure step does not say it leaves out $left_out"; exit 1; }
done
# What the compiler takes is still asked for.
grep -q -- "-Werror=format-security" "$work/compile_commands.json" ||
    { echo "-Werror=format-security was left out too"; exit 1; }
cmake --build "$work" --target vesprandel >>"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
printf '10\n3\n' | "$work/vesprandel" | cmp - "$expected"
echo "built without the refused flags, and the program runs"
