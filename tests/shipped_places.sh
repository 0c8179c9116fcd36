#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The places packaging/shipped.txt (or the list given) gives a package's
# files, a line each, as they are in the package (a .deb's under /usr, as
# Debian installs): all of them, or those it makes as HOW says (crlf, doc).
#   shipped_places.sh LIST PACKAGE [HOW]
set -eu
sed 's/#.*//' "$1" | awk -v package="$2" -v how="${3-}" \
    '$1 == package && (how == "" || $4 == how) { print $2 }' |
    sed -e 's|^BINDIR/|usr/bin/|' -e 's|^MANDIR/|usr/share/man/|' \
        -e 's|^DOCDIR/|usr/share/doc/vesprandel/|'
