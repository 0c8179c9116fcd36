#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# lintian_test.sh with a stand-in lintian on PATH that finds what each row
# says (and exits as it says): an error, a warning or an information it
# does not bear fails it, whatever lintian's status, and so does an
# override in the tree; the two borne informations alone pass.
#   lintian_check_test.sh LINTIAN_TEST WORK_DIR
# shellcheck disable=SC2016 # the stand-in's script expands as it runs
set -eu
check=$1 work=$2
rm -rf "$work"
mkdir -p "$work/bin" "$work/source"
printf 'Architecture: source amd64\n' >"$work/x.changes"
printf '#!/bin/sh\nprintf "%%b" "$FINDS"\nexit "$STATUS"\n' >"$work/bin/lintian"
chmod +x "$work/bin/lintian"
failures=0
# Each row: what lintian prints ("\n" between lines) | its status | pass or fail
while IFS='|' read -r finds status want; do
    if said=$(FINDS=$finds STATUS=$status PATH="$work/bin:$PATH" \
        sh "$check" "$work/x.changes" "$work/source" 2>&1); then got=pass; else got=fail; fi
    if [ "$got" = "$want" ]; then
        echo "ok: lintian finding '$finds' (status $status): $got: $said"
    else
        echo "FAIL: lintian finding '$finds' (status $status): $got, not $want: $said"
        failures=$((failures + 1))
    fi
done <<'TABLE'
|0|pass
I: vesprandel: hardening-no-fortify-functions [usr/bin/vesprandel]\nI: vesprandel source: out-of-date-standards-version 4.6.2 (released 2022-12-17) (current is 4.7.2)\n|0|pass
I: vesprandel source: unused-license-paragraph-in-dep5-copyright apache-2.0 [debian/copyright:45]\n|0|fail
E: vesprandel: binary-without-manpage [usr/bin/vesprandel]\n|2|fail
E: vesprandel: binary-without-manpage [usr/bin/vesprandel]\n|0|fail
W: vesprandel: description-synopsis-is-duplicated\n|0|fail
I: vesprandel: spelling-error-in-binary Cubis Cubic [usr/bin/vesprandel]\n|0|fail
TABLE
mkdir -p "$work/source/debian"
: >"$work/source/debian/vesprandel.lintian-overrides"
if said=$(FINDS="" STATUS=0 PATH="$work/bin:$PATH" sh "$check" "$work/x.changes" "$work/source" 2>&1)
then
    echo "FAIL: an override in the tree passes: $said"
    failures=$((failures + 1))
else
    echo "ok: an override in the tree fails: $said"
fi
[ "$failures" -eq 0 ]
