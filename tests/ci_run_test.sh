#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# .ci/run, when a step fails, ends by naming the step after the failing
# tool's own message. It runs from a copy of its own, beside the README's
# commands and a stand-in install-deps; cmake is a stand-in on PATH. Each
# row has one of them fail.
#   ci_run_test.sh CI_RUN README WORK_DIR
# shellcheck disable=SC2016 # the stand-ins' scripts expand as they run
set -eu
work=$3
rm -rf "$work"
mkdir -p "$work/repo/.ci" "$work/repo/tools" "$work/bin"
cp "$1" "$work/repo/.ci/run"
cp "$2" "$work/repo/README.md"
stand_in() {
    printf '#!/bin/sh\n%s\n' "$2" >"$1"
    chmod +x "$1"
}
stand_in "$work/repo/tools/install-deps" '[ "$FAIL" = "install-deps $1" ] || exit 0
echo "E: Unable to locate package wine64" >&2
exit 1'
stand_in "$work/bin/cmake" '[ "$FAIL" = cmake ] || exit 0
echo "CMake Error: The source directory \"/nowhere\" does not exist." >&2
exit 1'

failures=0
# Each row: what fails | what the run must say, ";" between the parts.
while IFS='|' read -r fail says; do
    [ -n "$fail" ] || continue
    code=0
    FAIL=$fail PATH="$work/bin:$PATH" bash "$work/repo/.ci/run" >"$work/out" 2>&1 </dev/null ||
        code=$?
    missing=""
    old_ifs=$IFS IFS=';'
    for part in $says; do
        grep -qF -- "$part" "$work/out" || missing="$missing [$part]"
    done
    IFS=$old_ifs
    if [ "$code" -eq 0 ] || [ -n "$missing" ]; then
        failures=$((failures + 1))
        printf '.ci/run with %s failing: status %s; it does not say%s:\n' "$fail" "$code" \
            "${missing:- nothing}"
        sed 's/^/  /' "$work/out"
    else
        echo "ok: .ci/run with $fail failing: status $code, saying $says"
    fi
done <<'TABLE'
install-deps ci|E: Unable to locate package wine64;=== CI failed (status 1) in: tools/install-deps ci
install-deps test|E: Unable to locate package wine64;=== CI failed (status 1) in: tools/install-deps test && cmake -S . -B build
cmake|CMake Error: The source directory "/nowhere" does not exist.;=== CI failed (status 1) in: tools/install-deps test && cmake -S . -B build
TABLE
[ "$failures" -eq 0 ] || { echo "$failures rows failed"; exit 1; }
