#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The licence's three copies agree: LICENSE, REUSE's LICENSES/MIT.txt (which
# reuse lint only checks is there) and the Expat paragraph of
# debian/copyright, word for word (their lines are wrapped differently).
#   licence_texts_test.sh SOURCE_DIR
set -eu
source=$1
cmp "$source/LICENSE" "$source/LICENSES/MIT.txt" ||
    { echo "LICENSES/MIT.txt is not LICENSE"; exit 1; }
words() { tr -s ' ' '\n' | sed '/^$/d'; }
licence=$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | words)
expat=$(awk 'on && /^$/ { exit } on; prev == "" && /^License: Expat$/ { on = 1 } { prev = $0 }' \
    "$source/debian/copyright" | sed 's/^ \.$//; s/^ //' | words)
[ -n "$licence" ] || { echo "LICENSE holds no permission notice"; exit 1; }
if [ "$licence" != "$expat" ]; then
    echo "debian/copyright's Expat paragraph is not LICENSE's text:"
    printf '%s\n' "$licence" >"${TMPDIR:-/tmp}/licence.$$"
    printf '%s\n' "$expat" | diff "${TMPDIR:-/tmp}/licence.$$" - || true
    rm -f "${TMPDIR:-/tmp}/licence.$$"
    exit 1
fi
echo "LICENSE, LICENSES/MIT.txt and debian/copyright's Expat paragraph agree," \
    "$(printf '%s\n' "$licence" | wc -l) words"
