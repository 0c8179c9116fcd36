#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The packaging scripts on cases they must get right:
# - copy-sources, in a git checkout, copies the files a build from scratch
#   sees: tracked ones as they are now, new ones not yet committed, and not
#   ignored, deleted or build files;
# - build-deb fails with dpkg-buildpackage's status, its output shown, when
#   dpkg-buildpackage fails (a stand-in on PATH), and passes when it passes.
#   packaging_scripts_test.sh PACKAGING_DIR WORK_DIR
# shellcheck disable=SC2016 # the stand-in's script expands as it runs
set -eu
packaging=$(cd "$1" && pwd) work=$2
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

repo=$work/repo
mkdir -p "$repo/debian" "$repo/build-x"
git -C "$repo" init -q
printf 'build-*/\n*.o\n' >"$repo/.gitignore"
echo committed >"$repo/kept"
echo committed >"$repo/changed"
echo committed >"$repo/deleted"
printf 'vesprandel (1.0.0) unstable; urgency=medium\n\n  * x\n\n -- A <a@b.c>  Sun, 03 Jan 2027 00:00:00 +0000\n' \
    >"$repo/debian/changelog"
git -C "$repo" add -A
git -C "$repo" -c user.name=t -c user.email=t@t commit -q -m one
echo "changed since" >"$repo/changed"
rm "$repo/deleted"
echo new >"$repo/new"
echo ignored >"$repo/ignored.o"
echo built >"$repo/build-x/out"
sh "$packaging/copy-sources" "$repo" "$work/copy"
got=$(cd "$work/copy" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
want="./.gitignore ./changed ./debian/changelog ./kept ./new "
[ "$got" = "$want" ] || fail "copy-sources copied: $got; not: $want"
[ "$(cat "$work/copy/changed")" = "changed since" ] || fail "copy-sources copied the committed 'changed'"
[ "$failures" -ne 0 ] || echo "ok: copy-sources: the tracked files as they are, the new ones, nothing else"

mkdir -p "$work/bin"
printf '#!/bin/sh\n' >"$work/bin/dh"
printf '#!/bin/sh\necho "dpkg-buildpackage: building in $PWD"\n[ -z "$FAIL" ] || { echo "dh_auto_test: error: make test returned exit code 2" >&2; exit 2; }\n' \
    >"$work/bin/dpkg-buildpackage"
chmod +x "$work/bin/dh" "$work/bin/dpkg-buildpackage"
for case in passes fails; do
    mkdir -p "$work/out-$case"
    code=0
    said=$(FAIL=$([ "$case" = fails ] && echo yes || true) PATH="$work/bin:$PATH" \
        sh "$packaging/build-deb" "$repo" "$work/out-$case" 2>&1) || code=$?
    case $case:$code in
    passes:0 | fails:2) ;;
    *) fail "build-deb when dpkg-buildpackage $case: status $code: $said"; continue ;;
    esac
    if [ "$case" = fails ]; then
        case $said in
        *"dh_auto_test: error: make test returned exit code 2"*) ;;
        *) fail "build-deb when dpkg-buildpackage fails does not show its message: $said"; continue ;;
        esac
    fi
    echo "ok: build-deb when dpkg-buildpackage $case: status $code"
done
[ "$failures" -eq 0 ]
