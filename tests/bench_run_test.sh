#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# bench/run when a tool it runs fails: it fails too, and says why, with
# the tool's own message and the step it was at. It runs from a copy of its
# own, on a build tree of stand-ins: cmake, valgrind, GNU time and hyperfine
# on PATH, a program and a floor that print the report of 10 and 3; each
# row has one of them fail (or give a cost over its bound).
#   bench_run_test.sh BENCH_RUN TEN_AND_THREE_OUT WORK_DIR
# shellcheck disable=SC2016 # the stand-ins' scripts expand as they run
set -eu
work=$3
rm -rf "$work"
mkdir -p "$work/bin" "$work/repo/bench" "$work/repo/build-bench" "$work/repo/tests"
cp "$1" "$work/repo/bench/run"
cp "$(dirname "$0")/quietly.sh" "$work/repo/tests/"
cp "$2" "$work/report"

stand_in() {
    printf '#!/bin/sh\n%s\n' "$2" >"$1"
    chmod +x "$1"
}
# The program and its floor print the report; the floor differs when asked.
stand_in "$work/repo/build-bench/vesprandel" "cat '$work/report'"
stand_in "$work/repo/build-bench/vesprandel_floor" \
    "cat '$work/report'; [ \"\$FAIL\" != floor ] || echo more"
stand_in "$work/bin/cmake" '[ "$FAIL" = cmake ] && [ "$1" = --build ] || exit 0
echo "src/main.cpp:12:5: error: '\''report'\'' was not declared in this scope"
echo "gmake: *** [Makefile:136: all] Error 2"
exit 2'
stand_in "$work/bin/valgrind" 'for program; do :; done
"$program" >/dev/null
case $FAIL in
valgrind) echo "valgrind: the '\''impossible'\'' happened: killed by fatal signal" >&2; exit 1 ;;
no-count) echo "==1== Callgrind, a call-graph generating cache profiler" >&2; exit 0 ;;
over) case $program in *floor) n=1000 ;; *) n=1200 ;; esac ;;
*) n=1000 ;;
esac
echo "==1== Collected : $n" >&2'
stand_in "$work/bin/time" 'shift 2; out=$2; shift 2
if [ "$FAIL" = time ]; then echo "time: cannot run $1: Permission denied" >"$out"; exit 126; fi
"$@"; echo 1500 >"$out"'
stand_in "$work/bin/hyperfine" 'if [ "$FAIL" = hyperfine ]; then
    echo "Error: Command terminated with non-zero exit code: 1. Use the '\''-i'\''/'\''--ignore-failure'\'' option" >&2
    exit 1
fi
while [ "$1" != --export-csv ]; do shift; done
printf "command,mean,stddev\na,0.001,0.0001\nb,0.001,0.0001\n" >"$2"'

failures=0
# Each row: what fails | bench/run's status | what it must say (on either
# stream), ";" between the parts.
table="nothing|0|instructions;1000;1.000;peak resident (KiB);1500
cmake|2|error: 'report' was not declared in this scope;bench/run: failed while building bench (status 2)
valgrind|1|the 'impossible' happened;bench/run: failed while counting bench's instructions (valgrind)
no-count|1|valgrind gave no count;bench/run: failed while counting
time|1|cannot run;Permission denied;bench/run: failed while measuring bench's peak memory (time)
hyperfine|1|Error: Command terminated with non-zero exit code: 1;bench/run: failed while timing bench (hyperfine)
floor|1|the floor's output differs from the program's;bench/run: failed while comparing
over|1|1.200 x the floor, over the limit of 1.1;bench/run: failed while holding the instructions"
# Each in the C locale, and in one whose decimal mark is a comma (where it
# is installed), as a user's may be.
for locale in C de_DE.UTF-8; do
    while IFS='|' read -r fail status says; do
        got_status=0
        LC_ALL=$locale FAIL=$fail PATH="$work/bin:$PATH" bash "$work/repo/bench/run" bench \
            >"$work/out" 2>"$work/err" || got_status=$?
        missing=""
        old_ifs=$IFS IFS=';'
        for part in $says; do
            cat "$work/out" "$work/err" | grep -qF -- "$part" || missing="$missing [$part]"
        done
        IFS=$old_ifs
        if [ "$got_status" != "$status" ] || [ -n "$missing" ]; then
            failures=$((failures + 1))
            printf 'bench/run with %s (%s): status %s, not %s; it does not say%s:\n' \
                "$fail" "$locale" "$got_status" "$status" "${missing:- nothing}"
            sed 's/^/  /' "$work/err"
        else
            echo "ok: bench/run with $fail ($locale): status $got_status, saying $says"
        fi
    done <<EOF
$table
EOF
done
[ "$failures" -eq 0 ] || { echo "$failures rows failed"; exit 1; }
