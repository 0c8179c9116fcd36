#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Where no pseudo-terminal can be had (a builder's chroot without /dev/pts
# mounted), the terminal tests fail at once and say why, and signal no
# process but their own: a test that took the failed forkpty's -1 for a
# child would kill(-1), every process it may signal, which for root is the
# whole machine. Run in a namespace of its own, with an empty /dev/pts and a
# bystander process beside it, so that such a fault kills only the
# bystander.
#   sh no_terminal_test.sh PROGRAM_TESTS
# In a chroot, whose root is no mount point, no mount namespace can be made
# (unshare cannot change the root's propagation); where the chroot has no
# pseudo-terminal to hide, a process namespace alone serves.
# Exit status 77 (skipped) where neither can be made.
set -eu
tests=$1
as_user=""
[ "$(id -u)" = 0 ] || as_user="--user --map-root-user"
mount_namespace=--mount
# shellcheck disable=SC2086 # the options, none or two words
if ! unshare $as_user --mount --pid --fork true 2>/dev/null; then
    if [ -c /dev/pts/ptmx ]; then
        echo "skipped: unshare cannot make a mount namespace here, to hide the pseudo-terminals"
        exit 77
    elif ! unshare $as_user --pid --fork true 2>/dev/null; then
        echo "skipped: unshare cannot make a process namespace here"
        exit 77
    fi
    mount_namespace=""
    echo "no mount namespace (a chroot's root is no mount point), and no /dev/pts to hide"
fi
status=0
# shellcheck disable=SC2086,SC2016 # the options; the script is the inner shell's
unshare $as_user $mount_namespace --pid --fork sh -c '
    set -u
    if [ -n "$3" ]; then mount -t tmpfs empty /dev/pts || exit 77; fi
    sleep 600 &
    bystander=$!
    start=$(date +%s)
    "$1" --gtest_filter="Terminal.AnswersTypedWithEnter*:Terminal.WithTheInputFromAFile*" \
        > "$2" 2>&1
    status=$?
    took=$(($(date +%s) - start))
    cat "$2"
    [ "$status" != 0 ] || { echo "FAIL: the tests passed without a pseudo-terminal"; exit 1; }
    kill -0 "$bystander" 2>/dev/null || { echo "FAIL: the tests killed a process not theirs"; exit 1; }
    kill "$bystander"
    [ "$(grep -c "no pseudo-terminal (forkpty: " "$2")" = 2 ] ||
        { echo "FAIL: the tests did not each say why they failed"; exit 1; }
    [ "$took" -lt 10 ] || { echo "FAIL: the tests took ${took} s to fail"; exit 1; }
    # A run with the output to a pseudo-terminal stops the runs there.
    if "$1" --gtest_filter="Program.ATypoFromAPipe*" > "$2" 2>&1; then
        cat "$2"; echo "FAIL: a run to a pseudo-terminal passed without one"; exit 1
    fi
    grep -q "^program_runner: openpty: " "$2" ||
        { cat "$2"; echo "FAIL: the runs to a pseudo-terminal stopped without saying why"; exit 1; }
    echo "without a pseudo-terminal, the tests failed in ${took} s, saying why"
' no_terminal "$tests" "${TMPDIR:-/tmp}/vesprandel-no-terminal-$$.txt" "$mount_namespace" ||
    status=$?
rm -f "${TMPDIR:-/tmp}/vesprandel-no-terminal-$$.txt"
exit $status
