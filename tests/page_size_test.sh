#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The page as built is within the bytes docs/costs.md gives it, read from
# the document: a build that grows it (another optimisation level, say)
# fails here, not only in a browser's network log.
#   page_size_test.sh COSTS_MD PAGE_DIR
set -eu
costs=$1 page=$2
limit=$(sed -n 's/^| bytes loaded: .* | under \([0-9][0-9]*\) KB |$/\1/p' "$costs")
[ -n "$limit" ] || { echo "$costs states no bound on the bytes loaded"; exit 1; }
size=$(wc -c <"$page/index.html")
if [ "$size" -ge $((limit * 1000)) ]; then
    echo "$page/index.html is $size bytes, not under $limit KB as $costs says"
    exit 1
fi
echo "$page/index.html: $size bytes, under $limit KB"
