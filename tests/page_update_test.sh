#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# A browser updates a page's service worker, and so the copy of the page it
# keeps, only when the worker's own bytes change. A change to anything the
# page is made of must change the worker; the same sources must give the
# same worker.
#   page_update_test.sh NODE ASSEMBLE_JS MODULE_WASM SOURCE_DIR WORK_DIR
set -eu
node=$1 assemble=$2 wasm=$3 source=$4 work=$5
rm -rf "$work"
mkdir -p "$work"

# Assembles the page from a copy of the sources with one file changed by a
# line end at its end (or none): build NAME FILE.
build() {
    cp -R "$source" "$work/$1-source"
    mkdir "$work/$1-module"
    module=$work/$1-module/$(basename "$wasm")
    cp "$wasm" "$module"
    case $2 in
    none) ;;
    module) printf '\n' >>"$module" ;;
    *) printf '\n' >>"$work/$1-source/$2" ;;
    esac
    "$node" "$assemble" "$module" "$work/$1-source" "$work/$1" \
        favicon.svg vesprandel.webmanifest
}

build first none
build again none
cmp "$work/first/service-worker.js" "$work/again/service-worker.js"
# The script's parts, as index.html names them.
parts=$("$node" "$assemble" --parts "$source")
[ -n "$parts" ] || { echo "index.html names no part of the script" >&2; exit 1; }
for changed in module index.html $parts vesprandel.css favicon.svg vesprandel.webmanifest; do
    build "$changed" "$changed"
    if cmp -s "$work/first/service-worker.js" "$work/$changed/service-worker.js"; then
        echo "a change to $changed leaves the service worker as it was:" \
            "browsers would go on showing the page they kept" >&2
        exit 1
    fi
done
echo "a change to any of the page's sources gives a new service worker"
