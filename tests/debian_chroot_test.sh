#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The source package as a Debian release builds it, in a fresh minbase
# system of that release (debootstrap, from the mirror this machine's apt
# uses): `apt-get build-dep ./` and `dpkg-buildpackage -us -uc` with the
# tests, as a new contributor or a build daemon runs them; then the
# binary's hardening as that release's dpkg-buildflags asks for it, by its
# hardening-check too (hardening_test.sh), lintian on its .changes (that
# release's own lintian) and
# autopkgtest in a fresh copy of the minbase system, where only the tests'
# own Depends are installed, as Debian's CI runs them. Needs root,
# the network to the mirror and a few minutes; WORK_DIR keeps the chroot
# for another run.
#   debian_chroot_test.sh RELEASE SOURCE_DIR WORK_DIR
set -eu
release=$1 source=$(cd "$2" && pwd) work=$3
mkdir -p "$work"
work=$(cd "$work" && pwd)
# The mounts the build needs (/proc, /dev, /dev/pts) in a mount namespace
# of this script's own: they end with it, whatever happens.
if [ -z "${VESPRANDEL_CHROOT_NAMESPACE:-}" ]; then
    VESPRANDEL_CHROOT_NAMESPACE=yes exec unshare --mount --propagation private sh "$0" "$@"
fi
root=$work/$release
# The minbase system as debootstrap left it, and the copy the tests run in.
base=$work/$release.minbase testbed=$work/$release.testbed
started=$(date +%s)
current="starting"
step() { current=$*; echo "=== $release: $* ($(($(date +%s) - started)) s)"; }
# What failed prints its own message (a log's tail); then the step is named.
said_at_exit() {
    code=$?
    [ "$code" -eq 0 ] || echo "debian_chroot_test: $release failed (status $code) at: $current"
}
trap said_at_exit EXIT

if [ ! -x "$root/usr/bin/apt-get" ] || [ ! -x "$base/usr/bin/apt-get" ]; then
    codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
    # shellcheck disable=SC2016 # apt's own fields
    mirror=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 2>/dev/null |
        awk -v suite="$codename" '$1 == suite { print $2; exit }')
    [ -n "$mirror" ] || { echo "no Debian mirror in this machine's apt sources"; exit 1; }
    step "debootstrap --variant=minbase $release from $mirror"
    rm -rf "$root"
    debootstrap --variant=minbase "$release" "$root" "$mirror" >"$work/$release-debootstrap.log" 2>&1 ||
        { tail -n 30 "$work/$release-debootstrap.log"; exit 1; }
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    rm -rf "$base"
    cp -a "$root" "$base"
fi
# Removed only while nothing is mounted in it (this namespace's mounts are
# made below): a bind mount of /dev would be emptied with it.
if [ -d "$testbed" ] && ! mountpoint -q "$testbed/dev"; then
    rm -rf "$testbed"
fi
mounts() {
    mount -t proc proc "$1/proc"
    mount --bind /dev "$1/dev"
    mount --bind /dev/pts "$1/dev/pts"
}
mounts "$root"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

step "the sources, as git tracks them"
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
rm -rf "$root/build"
sh "$source/packaging/copy-sources" "$source" "$root/build/vesprandel-$version"

step "apt-get build-dep ./"
in_root apt-get update -qq
in_root sh -c "cd /build/vesprandel-$version && apt-get build-dep -y -qq ./" \
    >"$work/$release-build-dep.log" 2>&1 || { tail -n 30 "$work/$release-build-dep.log"; exit 1; }
architecture=$(in_root dpkg --print-architecture)

step "dpkg-buildpackage -us -uc (with the tests)"
log=$root/build/vesprandel_${version}_$architecture.build
in_root sh -c "cd /build/vesprandel-$version &&
    DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc" >"$log" 2>&1 ||
    { tail -n 60 "$log"; exit 1; }
grep -E '^(Total Test time|[0-9]+% tests passed)' "$log"
sh "$source/tests/deb_build_log_test.sh" "$log" check
ls "$root/build"

step "hardening and lintian, by $release's own dpkg-buildflags, hardening-check and lintian"
in_root apt-get install -y -qq --no-install-recommends lintian devscripts \
    >"$work/$release-checkers.log" 2>&1 || { tail -n 30 "$work/$release-checkers.log"; exit 1; }
in_root sh "/build/vesprandel-$version/tests/hardening_test.sh" /build "$architecture" \
    "/build/vesprandel-$version"
in_root sh "/build/vesprandel-$version/tests/lintian_test.sh" \
    "/build/vesprandel_${version}_$architecture.changes" "/build/vesprandel-$version"

step "autopkgtest -- chroot, in a fresh minbase system"
cp -a "$base" "$testbed"
mounts "$testbed"
autopkgtest "$root/build/vesprandel_${version}_$architecture.deb" \
    "$root/build/vesprandel-$version/" -- chroot "$testbed" >"$work/$release-autopkgtest.log" 2>&1 ||
    { tail -n 40 "$work/$release-autopkgtest.log"; exit 1; }
grep -E '^(installed-program|transcripts of|man vesprandel)' "$work/$release-autopkgtest.log" || true
step "done"
