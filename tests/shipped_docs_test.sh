#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# docs/packages.md's table says what each package holds as
# packaging/shipped.txt lists it: each file the list gives a package is
# named (in backquotes) in its row's "Holds" column, and each file named
# there is in the list. A row that holds "the same" follows a row of its
# kind of package.
#   shipped_docs_test.sh SOURCE_DIR
set -eu
places=$(cd "$(dirname "$0")" && pwd)/shipped_places.sh
cd "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
previous=
# The rows of the table whose columns are Preset, Package, Holds, ...
awk '/^\| Preset \| Package \| Holds \|/ { table = 1; next } table && !/^\|/ { exit }
     table && !/^\|---/' docs/packages.md >"$work/rows"
if [ ! -s "$work/rows" ]; then
    echo "docs/packages.md has no table of what each package holds"
    exit 1
fi
while IFS='|' read -r _ _ package holds _; do
    package=$(printf '%s' "$package" | tr -d '` ')
    case $package in
    *.deb*) kind=deb ;;
    *-web.zip*) kind=web ;;
    *windows*.msi* | *windows*.zip*) kind=windows ;;
    *) echo "docs/packages.md: no kind of package for $package"; exit 1 ;;
    esac
    case $holds in
    " the same"*)
        if [ "$kind" != "$previous" ]; then
            echo "docs/packages.md: $package holds \"the same\" as a row of another kind"
            exit 1
        fi
        continue ;;
    esac
    previous=$kind
    # The files it names: backquoted paths, or names with an extension.
    # shellcheck disable=SC2016  # the backquotes are markdown's
    printf '%s\n' "$holds" | grep -o '`[^`]*`' | tr -d '`' |
        grep -E '^/|\.[A-Za-z0-9]+$' | sed 's|.*/||' | LC_ALL=C sort -u >"$work/named"
    sh "$places" packaging/shipped.txt "$kind" | sed 's|.*/||' | LC_ALL=C sort -u >"$work/listed"
    if ! cmp -s "$work/listed" "$work/named"; then
        echo "docs/packages.md: $package's row does not name what packaging/shipped.txt lists for $kind (-: listed, not named; +: named, not listed):"
        diff "$work/listed" "$work/named" | sed -n 's/^< /- /p; s/^> /+ /p'
        exit 1
    fi
    echo "docs/packages.md: $package names the $(wc -l <"$work/listed") files of the list"
done <"$work/rows"
