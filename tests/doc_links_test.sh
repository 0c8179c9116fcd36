#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Every link of the project's documents resolves: a relative link names a
# file or folder of the tree, and its #anchor a heading of that document
# (as the forge makes anchors of headings); every page of docs/ is linked
# from the front page. Links to the web are left alone: the tests run
# offline. Code, fenced or inline, holds no links.
#   doc_links_test.sh SOURCE_DIR
set -eu
cd "$1"
status=0
checked=0

# The text of a document outside its code.
prose() {
    # shellcheck disable=SC2016  # the backquotes are markdown's, not the shell's
    awk '/^```/ { fenced = !fenced; next } !fenced' "$1" | sed 's/`[^`]*`//g'
}

# The anchors of a document's headings.
anchors() {
    prose "$1" | grep -E '^#+ ' | sed 's/^#* //' | tr '[:upper:]' '[:lower:]' |
        sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

documents=$(ls ./*.md docs/*.md)
[ -n "$documents" ] || { echo "no documents" >&2; exit 1; }
for document in $documents; do
    folder=$(dirname "$document")
    for link in $(prose "$document" | grep -o '](\([^) ]*\))' | sed 's/^](//; s/)$//'); do
        case $link in
        http://* | https://* | mailto:*) continue ;;
        esac
        path=${link%%#*}
        anchor=
        case $link in
        *'#'*) anchor=${link#*#} ;;
        esac
        if [ -z "$path" ]; then
            target=$document
        else
            target=$folder/$path
        fi
        if [ ! -e "$target" ]; then
            echo "$document: $link: no such file" >&2
            status=1
            continue
        fi
        checked=$((checked + 1))
        if [ -n "$anchor" ] && ! anchors "$target" | grep -qx -- "$anchor"; then
            echo "$document: $link: no such heading in $target" >&2
            status=1
        fi
    done
done
for page in docs/*.md; do
    if ! prose README.md | grep -q "](${page})"; then
        echo "README.md does not link to $page" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] &&
    echo "all $checked links of the $(echo "$documents" | wc -w) documents resolve"
exit "$status"
