#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Runs a command with its output in a log, saying nothing; when it fails,
# prints the log's tail (the failing tool's own message) and the command,
# and fails with its status. For the steps whose output is only wanted
# when something goes wrong.
#   quietly.sh LOG COMMAND [ARGUMENT...]
log=$1
shift
code=0
"$@" >"$log" 2>&1 || code=$?
if [ "$code" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "failed (status $code): $* (the whole log: $log)" >&2
fi
exit "$code"
