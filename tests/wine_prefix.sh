#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Readies wine's prefix (WINEPREFIX, or ~/.wine) for the programs that
# follow: its server started first and kept for five minutes after its last
# program ends, then the prefix made or brought up to date. Started on
# demand by the programs themselves, Debian's server ends the moment its
# last program does (it runs with -p0), and a program that starts in that
# moment, or among others starting a server at once, can fail at once and
# print nothing: a transcript comes out empty. Started first and kept, the
# server leaves no such moment, and no program makes the prefix.
#   wine_prefix.sh WINE WINESERVER
set -eu
wine=$1 wineserver=$2
mkdir -p "${WINEPREFIX:-$HOME/.wine}"
status=0
"$wineserver" -p300 || status=$?
# 2: a server holds the prefix already (a user's wine, or that of a run a
# moment ago): the programs share it.
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
    echo "wine_prefix.sh: $wineserver -p300 failed (status $status)" >&2
    exit "$status"
fi
"$wine" wineboot --init
