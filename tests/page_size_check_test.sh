#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# page_size_test.sh on pages at its bound's edge: with the bytes loaded
# under 85 KB (85,000 bytes, not 85 KiB), a page of 84,999 bytes passes, and
# one of 85,000 or of 86,000 fails, saying so.
#   page_size_check_test.sh PAGE_SIZE_TEST WORK_DIR
set -eu
check=$1 work=$2
rm -rf "$work"
mkdir -p "$work/web"
echo '| bytes loaded: the page | under 85 KB |' >"$work/costs.md"
failures=0
for row in 84999:pass 85000:fail 86000:fail; do
    size=${row%:*} want=${row#*:}
    head -c "$size" /dev/zero >"$work/web/index.html"
    if said=$(sh "$check" "$work/costs.md" "$work/web" 2>&1); then got=pass; else got=fail; fi
    if [ "$got" != "$want" ]; then
        echo "FAIL: a page of $size bytes: it should $want: $said"
        failures=$((failures + 1))
    elif [ "$got" = fail ] && ! printf '%s' "$said" | grep -q "is $size bytes, not under 85 KB"; then
        echo "FAIL: a page of $size bytes failed without saying why: $said"
        failures=$((failures + 1))
    else
        echo "ok: a page of $size bytes: $said"
    fi
done
[ "$failures" -eq 0 ]
