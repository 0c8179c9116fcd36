#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Every program this build found and runs its tests or its build with comes
# from a package that `tools/install-deps ci` installs: named in its list,
# pulled in by one named there, or essential to Debian. A tool found here
# only because this machine happens to have it would leave a fresh machine's
# CI without that test, silently.
#
#   tools_listed_test.sh INSTALL_DEPS PROGRAM...
set -eu
install_deps=$1
shift

listed=$("$install_deps" ci list)
# What the listed packages bring with them, as installed here.
# shellcheck disable=SC2086 # one word a package
brought=$(apt-cache depends --recurse --installed --no-recommends --no-suggests \
    --no-conflicts --no-breaks --no-replaces --no-enhances $listed | grep -v '^ ' | sort -u)

status=0
for program in "$@"; do
    file=$(realpath "$program")
    if ! package=$(sh "$(dirname "$0")/package_of.sh" "$file"); then
        echo "tools_listed: $program ($file) is no Debian package's" >&2
        status=1
        continue
    fi
    if printf '%s\n' "$brought" | grep -qx -e "$package" -e "${package%%:*}"; then
        continue
    fi
    # shellcheck disable=SC2016 # dpkg-query's field, not the shell's
    if [ "$(dpkg-query -W -f '${Essential}' "$package" 2>/dev/null)" = yes ]; then
        continue
    fi
    echo "tools_listed: $program comes from $package, which tools/install-deps ci" \
        "neither lists nor brings" >&2
    status=1
done
exit $status
