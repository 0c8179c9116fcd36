#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Whether a package holds what packaging/shipped.txt lists for it, no more
# and no less: the files it holds, a path a line on standard input (a
# .deb's from its root, a zip's inside its folder), against the list's
# places (a .deb's under /usr, as Debian installs). Says what differs.
#   holds_shipped.sh PACKAGE WHAT <HELD
set -eu
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$here/shipped_places.sh" "$here/../packaging/shipped.txt" "$1" | LC_ALL=C sort >"$work/listed"
LC_ALL=C sort >"$work/held"
if [ ! -s "$work/listed" ]; then
    echo "packaging/shipped.txt lists nothing for $1"
    exit 1
fi
if ! cmp -s "$work/listed" "$work/held"; then
    echo "$2 does not hold what packaging/shipped.txt lists for $1 (-: listed, not held; +: held, not listed):"
    diff "$work/listed" "$work/held" | sed -n 's/^< /- /p; s/^> /+ /p'
    exit 1
fi
echo "$2 holds what packaging/shipped.txt lists for $1"
