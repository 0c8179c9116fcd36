#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Runs a program, built or installed, on every transcript's input and
# compares its standard output byte for byte, and its exit status, with the
# expected ones; under an emulator where one is given. Needs only a POSIX
# shell, so that an installed package is checked where no build tools are.
#   run_transcripts.sh PROGRAM TRANSCRIPTS_DIR [EMULATOR...]
set -eu
program=$1 transcripts=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 passed=0
for input in "$transcripts"/*.in; do
    name=${input##*/}
    name=${name%.in}
    status=0
    "$@" "$program" <"$input" >"$work/$name.got" 2>"$work/$name.err" || status=$?
    expected=$(cat "$transcripts/$name.status")
    if ! cmp -s "$work/$name.got" "$transcripts/$name.out"; then
        echo "FAIL $name: standard output differs from $name.out:"
        diff "$transcripts/$name.out" "$work/$name.got" || true
        failed=$((failed + 1))
    elif [ "$status" != "$expected" ]; then
        echo "FAIL $name: exit status $status, expected $expected; standard error:"
        cat "$work/$name.err"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done
echo "transcripts of $program: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
