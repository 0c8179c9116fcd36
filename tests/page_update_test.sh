#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# A browser updates a page's service worker, and so the copy of the page it
# keeps, only when the worker's own bytes change. A change to anything the
# page is made of must change the worker; the same sources must give the
# same worker.
#   page_update_test.sh NODE ASSEMBLE_JS ESBUILD MODULE_WASM SOURCE_DIR WORK_DIR
set -eu
node=$1 assemble=$2 esbuild=$3 wasm=$4 source=$5 work=$6
rm -rf "$work"
mkdir -p "$work"

# Assembles the page from a copy of the sources with one file changed (or
# none): build NAME FILE. A module gets a statement more, which the bundle
# keeps (a line end alone it drops, rightly leaving the page as it was);
# the WebAssembly module a custom section more (id 0, 5 bytes, named
# "note"), so that the build can still run it; any other file a line end
# at its end.
build() {
    cp -R "$source" "$work/$1-source"
    mkdir "$work/$1-module"
    module=$work/$1-module/$(basename "$wasm")
    cp "$wasm" "$module"
    case $2 in
    none) ;;
    module) printf '\000\005\004note' >>"$module" ;;
    *.js) printf 'globalThis.changed = 1;\n' >>"$work/$1-source/$2" ;;
    *) printf '\n' >>"$work/$1-source/$2" ;;
    esac
    "$node" "$assemble" "$esbuild" "$module" "$work/$1-source" "$work/$1" \
        favicon.svg vesprandel.webmanifest
}

build first none
build again none
cmp "$work/first/service-worker.js" "$work/again/service-worker.js"
# The script's modules: every script of the page's but the build's own.
parts=""
for script in "$source"/*.js; do
    [ "${script##*/}" = assemble.js ] || parts="$parts ${script##*/}"
done
[ -n "$parts" ] || { echo "the page has no module" >&2; exit 1; }
for changed in module index.html $parts vesprandel.css favicon.svg vesprandel.webmanifest; do
    build "$changed" "$changed"
    if cmp -s "$work/first/service-worker.js" "$work/$changed/service-worker.js"; then
        echo "a change to $changed leaves the service worker as it was:" \
            "browsers would go on showing the page they kept" >&2
        exit 1
    fi
done
echo "a change to any of the page's sources gives a new service worker"
