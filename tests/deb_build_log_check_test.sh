#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# deb_build_log_test.sh on small logs, each as a package build would write
# it: the builds it must pass pass, and each fault fails it, saying why.
#   deb_build_log_check_test.sh WORK_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$1
rm -rf "$work"
mkdir -p "$work"
# The lines a log is made of, by name.
line() {
    case $1 in
    program) echo '/usr/bin/c++ -O2 -o CMakeFiles/vesprandel.dir/src/dialogue/main.cpp.o -c /build/src/dialogue/main.cpp' ;;
    tests) echo '/usr/bin/c++ -O2 -o CMakeFiles/vesprandel_unit_tests.dir/demand_figures_test.cpp.o -c /build/tests/demand_figures_test.cpp' ;;
    bench) echo '/usr/bin/c++ -O2 -o CMakeFiles/vesprandel_bench.dir/vesprandel_bench.cpp.o -c /build/bench/vesprandel_bench.cpp' ;;
    ran) echo ' 1/2 Test  #1: ComputeDemand.WorkedExamplesBitForBit ....   Passed    0.01 sec' ;;
    exhaustive) echo ' 2/2 Test  #2: exhaustive ....   Passed  300.00 sec' ;;
    passed) echo '100% tests passed, 0 tests failed out of 2' ;;
    failed) echo '50% tests passed, 1 tests failed out of 2' ;;
    esac
}
failures=0
# Each row: name | profile | the log's lines, by the names above | what it
# must say when it fails (nothing: it passes)
while IFS='|' read -r name profile lines words; do
    [ -n "$name" ] || continue
    : >"$work/$name.build"
    for part in $lines; do
        line "$part" >>"$work/$name.build"
    done
    if [ -z "$words" ]; then
        if said=$(sh "$here/deb_build_log_test.sh" "$work/$name.build" "$profile" 2>&1); then
            echo "ok: $name passes"
        else
            echo "$name: failed, though it must pass: $said"
            failures=$((failures + 1))
        fi
    elif said=$(sh "$here/fails_saying.sh" "$words" \
        sh "$here/deb_build_log_test.sh" "$work/$name.build" "$profile"); then
        echo "ok: $name: $said"
    else
        echo "$said"
        failures=$((failures + 1))
    fi
done <<'TABLE'
nocheck_program_alone|nocheck|program|
nocheck_no_program|nocheck|tests|no object of the program compiled
nocheck_benchmarks|nocheck|program bench|the benchmarks were built
nocheck_tests_built|nocheck|program tests|tests built under nocheck
nocheck_tests_ran|nocheck|program ran passed|tests ran under nocheck
check_tests_ran|check|program tests ran passed|
check_benchmarks|check|program tests bench ran passed|the benchmarks were built
check_no_tests|check|program|no test built
check_tests_not_run|check|program tests|the tests did not all run and pass
check_a_test_failed|check|program tests ran failed|the tests did not all run and pass
check_exhaustive|check|program tests ran exhaustive passed|the exhaustive proof ran
TABLE
[ "$failures" -eq 0 ] || { echo "$failures rows failed"; exit 1; }
