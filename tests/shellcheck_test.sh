#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Every shell script in the tree passes shellcheck at its default level. A
# script is a *.sh file, or a file whose first line runs sh or bash.
#   sh tests/shellcheck_test.sh SOURCE_DIR
set -eu
source=$1
scripts=$(find "$source" \( -path "$source/build*" -o -path "$source/.git" \
    -o -name node_modules \) -prune -o -type f -print | while IFS= read -r file; do
    case $file in
    *.sh) echo "$file" ;;
    *) head -n 1 "$file" 2>/dev/null | grep -Eq '^#!.*[/ ](ba)?sh( |$)' && echo "$file" ;;
    esac
done | sort)
[ -n "$scripts" ] || { echo "no shell script found in $source" >&2; exit 1; }
# shellcheck disable=SC2086 # one word a path: the tree's paths have no spaces
shellcheck $scripts
echo "shellcheck finds nothing in $(printf '%s\n' "$scripts" | wc -l) scripts:"
printf '%s\n' "$scripts"
