#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# lintian, as a distribution runs it on an upload, finds no error and no
# warning in what a .changes lists (the source package, where it holds
# one, and the binary ones), and the tree ships no override that would
# hide one.
#   lintian_test.sh CHANGES SOURCE_DIR
set -eu
changes=$1 source=$2
overrides=$(find "$source" -path "$source/build*" -prune -o -name '*lintian-overrides' -print)
if [ -n "$overrides" ]; then
    echo "a lintian override is in the tree: $overrides" >&2
    exit 1
fi
status=0
output=$(lintian --fail-on error,warning --tag-display-limit 0 "$changes" 2>&1) || status=$?
# As root (a container, CI) lintian says it should not be; that is no finding.
output=$(printf '%s\n' "$output" | grep -v 'running with root privileges' || true)
echo "lintian on $changes ($(sed -n 's/^Architecture: //p' "$changes")):" \
    "${output:-no error, no warning}"
exit "$status"
