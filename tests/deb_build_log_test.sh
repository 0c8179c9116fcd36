#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# What a build of the Debian package compiled and ran, read from its log
# (dpkg-buildpackage's output): the program; with the tests (PROFILE
# check) the tests too, and they ran, all but the exhaustive proof, which
# takes minutes of every core; under nocheck no test at all. Never the
# benchmarks, whatever the builder has installed.
#   deb_build_log_test.sh LOG check|nocheck
set -eu
log=$1 profile=$2
fail() {
    echo "deb_build_log_test: $log: $*" >&2
    exit 1
}
# Each object file compiled, as make names it from its folder.
objects=$(grep -oE ' -o [^ ]+\.o( |$)' "$log" | sed 's/^ -o //; s/ $//' | sort -u || true)
printf '%s\n' "$objects" | grep -q '^CMakeFiles/vesprandel\.dir/' ||
    fail "no object of the program compiled"
benchmarks=$(printf '%s\n' "$objects" | grep -E '(^|/)vesprandel_bench\.dir/' || true)
[ -z "$benchmarks" ] || fail "the benchmarks were built: $benchmarks"
tests=$(printf '%s\n' "$objects" | grep -E '_tests?\.dir/' || true)
ran=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log" || true)
case $profile in
nocheck)
    [ -z "$tests" ] || fail "tests built under nocheck: $(printf '%s\n' "$tests" | head -n 3)"
    [ -z "$ran" ] || fail "tests ran under nocheck: $(printf '%s\n' "$ran" | head -n 3)"
    ;;
check)
    [ -n "$tests" ] || fail "no test built"
    grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$log" ||
        fail "the tests did not all run and pass"
    exhaustive=$(printf '%s\n' "$ran" | grep -E 'Test +#[0-9]+: exhaustive' || true)
    [ -z "$exhaustive" ] || fail "the exhaustive proof ran: $exhaustive"
    ;;
*)
    echo "usage: $0 LOG check|nocheck" >&2
    exit 2
    ;;
esac
echo "the package's build compiled and ran what it must ($profile): $log"
