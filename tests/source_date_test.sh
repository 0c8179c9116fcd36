#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The time a build gives what it writes (the manual's date, here): a
# distributor's SOURCE_DATE_EPOCH where it is set; else, in a tree unpacked
# from the source tarball (which has no history), the time its files carry,
# which is the last commit's, even where it is unpacked inside another
# checkout. The tarball's every member is in one top folder,
# vesprandel-VERSION/.
#   source_date_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -eu
source=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
# manual_date TREE: the date the manual of a build of TREE carries
manual_date() {
    cmake -S "$1" -B "$work/build" -DVESPRANDEL_BUILD_TESTS=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; exit 1; }
    sed -n 's/^\.TH VESPRANDEL 1 "\([^"]*\)".*/\1/p' "$work/build/man/vesprandel.1"
    rm -rf "$work/build"
}
got=$(SOURCE_DATE_EPOCH=86400 manual_date "$source")
[ "$got" = 1970-01-02 ] || { echo "with SOURCE_DATE_EPOCH=86400 the manual's date is '$got'"; exit 1; }

sh "$(dirname "$0")/quietly.sh" "$build/package_source.log" \
    cmake --build "$build" --target package_source
tarball=$(ls "$build"/vesprandel-*.tar.gz)
top=$(basename "$tarball" .tar.gz)
# Named by the changelog's version, the whole of it.
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
[ "$top" = "vesprandel-$version" ] ||
    { echo "$tarball is not named by the changelog's version, $version"; exit 1; }
strays=$(tar -tzf "$tarball" | grep -v "^$top/" || true)
[ -z "$strays" ] || { echo "members of $tarball outside $top/: $strays"; exit 1; }
# Its files are the last commit's, each once, and no other.
tar -tzf "$tarball" | sed -n "s|^$top/||p" | grep -v '/$' | grep -v '^$' >"$work/members"
git -C "$source" ls-tree -r --name-only HEAD | LC_ALL=C sort >"$work/tracked"
if ! LC_ALL=C sort "$work/members" | cmp -s - "$work/tracked"; then
    echo "the members of $tarball are not the last commit's files:"
    LC_ALL=C sort "$work/members" | diff "$work/tracked" - || true
    exit 1
fi
# Its files carry the last commit's time...
commit=$(TZ=UTC git -C "$source" log -1 --date=format-local:'%Y-%m-%d %H:%M:%S' --format=%cd)
others=$(TZ=UTC tar --full-time -tvzf "$tarball" | grep -v -F " $commit " || true)
[ -z "$others" ] || { echo "members of $tarball not of the last commit's time ($commit): $others"; exit 1; }
# ...and a build of the unpacked tree takes its time from them (here set to
# a day of their own), not from the clock nor from a checkout it is in.
tar -C "$work" -xzf "$tarball"
find "$work/$top" -exec touch -h -d @172800 {} +
got=$(unset SOURCE_DATE_EPOCH; manual_date "$work/$top")
[ "$got" = 1970-01-03 ] || { echo "built from $tarball the manual's date is '$got', not its files'"; exit 1; }
# In a checkout, the last commit's time: its committer's, not its author's
# (a commit rebased or applied later has the two apart).
git -C "$work/$top" init -q
git -C "$work/$top" add -A
GIT_AUTHOR_DATE="1600000000 +0000" GIT_COMMITTER_DATE="1700000000 +0000" git -C "$work/$top" -c user.name=t \
    -c user.email=t@t commit -q -m "apart"
got=$(unset SOURCE_DATE_EPOCH; manual_date "$work/$top")
[ "$got" = 2023-11-14 ] || { echo "in a checkout the manual's date is '$got', not the commit's"; exit 1; }
echo "the manual's date: SOURCE_DATE_EPOCH's where given; unpacked from the tarball (all in" \
    "$top/, of the last commit's time), its files'; in a checkout, the last commit's"
