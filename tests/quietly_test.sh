#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# quietly.sh says nothing of a command that succeeds, and of one that
# fails prints its own message and its status, and fails with that status.
#   quietly_test.sh QUIETLY_SH WORK_DIR
set -eu
quietly=$1 work=$2
mkdir -p "$work"
said=$(sh "$quietly" "$work/ok.log" sh -c 'echo all is well; exit 0' 2>&1)
[ -z "$said" ] || { echo "FAIL: a command that succeeds: it said '$said'"; exit 1; }
code=0
said=$(sh "$quietly" "$work/failed.log" sh -c 'echo working; echo "cannot open x: Permission denied" >&2; exit 3' 2>&1) ||
    code=$?
[ "$code" = 3 ] || { echo "FAIL: a command that fails with 3: status $code"; exit 1; }
case $said in
*"cannot open x: Permission denied"*"failed (status 3): sh -c"*) ;;
*) echo "FAIL: a command that fails: it said '$said'"; exit 1 ;;
esac
echo "ok: quietly.sh is quiet on success, and on a failure says the tool's message and status"
