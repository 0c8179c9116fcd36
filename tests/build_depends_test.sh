#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# debian/control's Build-Depends, as dpkg reads them for an architecture
# and a build profile, name the package of each thing a build uses from
# the system (as this build's cache found it): the library the program
# needs always, what the tests need only when they are built (not under
# nocheck). valgrind is asked for only where Debian builds it: not on
# armel or riscv64 (bookworm has none there), whose builders could not
# build the package at all otherwise.
#   build_depends_test.sh SOURCE_DIR CMAKE_CACHE
set -eu
source=$1 cache=$2
failures=0
fail() {
    echo "build_depends: $*" >&2
    failures=$((failures + 1))
}

# The Build-Depends for ARCHITECTURE and PROFILES (a comma between them,
# or none), a package name a line: what dpkg-checkbuilddeps would ask for.
asked() {
    perl -MDpkg::Deps -MDpkg::Control::Info -e '
        my ($control, $architecture, $profiles) = @ARGV;
        my $source = Dpkg::Control::Info->new($control)->get_source;
        my $deps = deps_parse($source->{"Build-Depends"}, build_dep => 1,
            reduce_restrictions => 1, host_arch => $architecture,
            build_arch => $architecture, build_profiles => [split /,/, $profiles]);
        defined $deps or die "Build-Depends of $control do not parse\n";
        deps_iterate($deps, sub { print $_[0]->{package}, "\n"; 1 });
    ' "$source/debian/control" "$1" "$2"
}
# What the cache found for NAME: its config file, where it is a package
# folder (it alone says whose it is), or the program.
found() {
    value=$(sed -n "s/^$1:[A-Z]*=//p" "$cache")
    case $1 in
    *_DIR) value=$(find "$value" -maxdepth 1 -name '*[Cc]onfig.cmake' 2>/dev/null | head -n 1) ;;
    esac
    if [ -z "$value" ] || [ ! -e "$value" ]; then
        echo "build_depends: $cache found no $1" >&2
        return 1
    fi
    realpath "$value"
}
# The package that holds a file.
owner() {
    sh "$(dirname "$0")/package_of.sh" "$1" && return 0
    echo "build_depends: $1 is no Debian package's" >&2
    return 1
}
# The package of what the cache found for each NAME, on one line.
packages() {
    list=""
    for name in "$@"; do
        file=$(found "$name") || return 1
        package=$(owner "$file") || return 1
        list="$list $package"
    done
    echo "$list"
}

# Without these, the rows below would ask for nothing. (The rows name them.)
# shellcheck disable=SC2034
always=$(packages FastFloat_DIR) || exit 1
# shellcheck disable=SC2034
for_tests=$(packages GTest_DIR VALGRIND GROFF) || exit 1

host=$(dpkg --print-architecture)
# Each row: architecture | profiles | packages asked for | packages not
while IFS='|' read -r architecture profiles wanted unwanted; do
    [ -n "$architecture" ] || continue
    [ "$architecture" = host ] && architecture=$host
    got=$(asked "$architecture" "$profiles") || { fail "dpkg cannot read debian/control"; continue; }
    eval "wanted=\"$wanted\" unwanted=\"$unwanted\""
    for package in $wanted; do
        printf '%s\n' "$got" | grep -qx "$package" ||
            fail "$architecture${profiles:+ ($profiles)}: $package is not asked for"
    done
    for package in $unwanted; do
        if printf '%s\n' "$got" | grep -qx "$package"; then
            fail "$architecture${profiles:+ ($profiles)}: $package is asked for"
        fi
    done
    echo "$architecture${profiles:+ ($profiles)}:" "$(printf '%s\n' "$got" | tr '\n' ' ')"
done <<'TABLE'
host||$always $for_tests|
host|nocheck|$always|$for_tests
armel||$always libgtest-dev groff-base|valgrind
riscv64||$always|valgrind
TABLE
[ "$failures" -eq 0 ]
