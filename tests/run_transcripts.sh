#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Runs a program, built or installed, on every transcript's input and
# compares its standard output and standard error byte for byte, and its
# exit status, with the expected ones (NAME.out, NAME.err, NAME.status);
# under an emulator where one is given. Needs only a POSIX shell, so that an
# installed package is checked where no build tools are.
#   run_transcripts.sh PROGRAM TRANSCRIPTS_DIR [EMULATOR...]
# With --bless first, it writes what the program gives as the expected
# files instead: after a change of a text or a figure, `git diff` shows
# what changed, for the commit to say why.
#   run_transcripts.sh --bless PROGRAM TRANSCRIPTS_DIR
# With --crlf first, every expected line end is CR LF, as a Windows
# program's text streams write it.
#   run_transcripts.sh --crlf PROGRAM TRANSCRIPTS_DIR [EMULATOR...]
set -eu
bless="" crlf=""
if [ "$1" = --bless ]; then bless=yes; shift; fi
if [ "$1" = --crlf ]; then crlf=yes; shift; fi
program=$1 transcripts=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 passed=0
# An expected file as the program writes it (with --crlf, each LF as CR LF;
# a last line with no line end stays so).
expected() {
    if [ -z "$crlf" ]; then
        cat "$1"
    elif [ -n "$(tail -c 1 "$1")" ]; then
        sed '$!s/$/\r/' "$1"
    else
        sed 's/$/\r/' "$1"
    fi
}
for input in "$transcripts"/*.in; do
    name=${input##*/}
    name=${name%.in}
    status=0
    "$@" "$program" <"$input" >"$work/$name.got" 2>"$work/$name.err" || status=$?
    if [ -n "$bless" ]; then
        cp "$work/$name.got" "$transcripts/$name.out"
        cp "$work/$name.err" "$transcripts/$name.err"
        echo "$status" >"$transcripts/$name.status"
        passed=$((passed + 1))
        continue
    fi
    expected=$(cat "$transcripts/$name.status")
    expected "$transcripts/$name.out" >"$work/$name.out"
    expected "$transcripts/$name.err" >"$work/$name.expected-err"
    if ! cmp -s "$work/$name.got" "$work/$name.out"; then
        echo "FAIL $name: standard output differs from $name.out (exit status $status):"
        diff "$work/$name.out" "$work/$name.got" || true
        failed=$((failed + 1))
    elif ! cmp -s "$work/$name.err" "$work/$name.expected-err"; then
        echo "FAIL $name: standard error differs from $name.err (exit status $status):"
        diff "$work/$name.expected-err" "$work/$name.err" || true
        failed=$((failed + 1))
    elif [ "$status" != "$expected" ]; then
        echo "FAIL $name: exit status $status, expected $expected"
        failed=$((failed + 1))
    else
        passed=$((passed + 1))
    fi
done
if [ -n "$bless" ]; then
    echo "wrote the expected output, errors and status of $passed transcripts from $program"
    exit 0
fi
echo "transcripts of $program: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
