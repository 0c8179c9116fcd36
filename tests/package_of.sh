#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The Debian package that holds a file, its name alone; dpkg knows some
# files by their path before /usr was merged into /. Fails, printing
# nothing, for a file of no package.
#   package_of.sh FILE
for path in "$1" "${1#/usr}"; do
    if found=$(dpkg-query -S "$path" 2>/dev/null); then
        printf '%s\n' "$found" | sed -n '1s/[:,].*//p'
        exit 0
    fi
done
exit 1
