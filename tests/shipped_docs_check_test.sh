#!/bin/sh
# shellcheck disable=SC2016  # the backquotes below are markdown's
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# shipped_docs_test.sh sees each fault it is there for, on copies of the
# table and the list with one fault each: a listed file the table leaves
# out, a file it names that the list does not have, and "the same" after a
# row of another kind of package.
#   shipped_docs_check_test.sh SOURCE_DIR WORK_DIR
set -eu
source=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
status=0
sees() { # words, then a sed script for the copy of docs/packages.md
    mkdir -p "$work/case/docs" "$work/case/packaging"
    cp "$source/packaging/shipped.txt" "$work/case/packaging/"
    sed "$2" "$source/docs/packages.md" >"$work/case/docs/packages.md"
    if cmp -s "$source/docs/packages.md" "$work/case/docs/packages.md"; then
        echo "the fault ($2) changed nothing in docs/packages.md"
        status=1
    elif ! sh "$source/tests/fails_saying.sh" "$1" \
        sh "$source/tests/shipped_docs_test.sh" "$work/case"; then
        status=1
    fi
    rm -rf "$work/case"
}
sees '- favicon.svg' 's/, `favicon.svg`//'
sees '+ NOTES.txt' 's/`LICENSE.txt`, /&`NOTES.txt`, /'
sees 'holds "the same" as a row of another kind' \
    '/vesprandel-1.0.0-windows-x86_64.msi/d'
# And the table as it is passes.
sh "$source/tests/shipped_docs_test.sh" "$source" >/dev/null || status=1
exit $status
