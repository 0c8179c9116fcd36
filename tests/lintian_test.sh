#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# lintian, as a distribution runs it on an upload, finds no error and no
# warning in what a .changes lists (the source package, where it holds
# one, and the binary ones), and the tree ships no override that would
# hide one. Of its informational tags (a synopsis that is a sentence, say)
# only these two are borne, each true of this package:
# - hardening-no-fortify-functions: the flag is given, but the compiler
#   proved every fortifiable call in bounds (docs/packages.md, Hardening);
# - out-of-date-standards-version, from a lintian newer than bookworm's:
#   the package follows the policy bookworm's tools know (4.6.2), whose
#   lintian warns of a newer one.
#   lintian_test.sh CHANGES SOURCE_DIR
set -eu
changes=$1 source=$2
borne="hardening-no-fortify-functions out-of-date-standards-version"
# (Not in the build folders: the build's, or dpkg-buildpackage's obj-*,
# where this test's own check leaves one.)
overrides=$(find "$source" \( -path "$source/build*" -o -path "$source/obj-*" \) -prune -o \
    -name '*lintian-overrides' -print)
if [ -n "$overrides" ]; then
    echo "a lintian override is in the tree: $overrides" >&2
    exit 1
fi
status=0
output=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$changes" 2>&1) ||
    status=$?
# As root (a container, CI) lintian says it should not be; that is no finding.
output=$(printf '%s\n' "$output" | grep -v 'running with root privileges' || true)
findings=$(printf '%s\n' "$output" | grep -v '^I: ' || true)
infos=$(printf '%s\n' "$output" | grep '^I: ' || true)
for tag in $borne; do
    infos=$(printf '%s\n' "$infos" | grep -v -F ": $tag " || true)
done
if [ -n "$infos" ]; then
    findings=$(printf '%s\n%s' "$findings" "$infos")
    status=1
fi
findings=$(printf '%s\n' "$findings" | sed '/^$/d')
# Any finding fails, whatever lintian's own status says.
[ -z "$findings" ] || status=1
echo "lintian on $changes ($(sed -n 's/^Architecture: //p' "$changes")):" \
    "${findings:-no error, no warning; of its information only $borne}"
exit "$status"
