#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The Windows installer under wine, in a fresh prefix, as a user's
# msiexec runs it: it installs the program, its README and licences under
# Program Files\Vesprandel with a Start-menu shortcut and an entry to
# remove it, for every user, not to be changed, saying where it is and
# where help is; its tables as Windows Installer's validation wants them;
# the installed program
# answers every transcript; its package code is another for another file
# or version, and the same for the same files; a newer
# version (the same files, packed as the next patch version by
# windows-installer.cmake) installed over it leaves one copy and one
# entry; removing it leaves no file of it behind.
#   windows_installer_test.sh BUILD_DIR SOURCE_DIR WINE
set -eu
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) wine=$3
work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
sh "$source/tests/quietly.sh" "$build/package.log" cmake --build "$build" --target package
msi=$(ls "$build"/vesprandel-*-windows-x86_64.msi)
version=$(sed -n 's/^vesprandel (\([^)]*\)).*/\1/p;q' "$source/debian/changelog")
newer_version=${version%.*}.$((${version##*.} + 1))

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
export HOME="$work/home"  # wine's prefix and nothing of the user's
mkdir -p "$HOME"
sh "$source/tests/quietly.sh" "$work/wineboot.log" sh "$source/tests/wine_prefix.sh" "$wine" wineserver
folder="$WINEPREFIX/drive_c/Program Files/Vesprandel"
# The Start menu's shortcut: wine puts an installer's for every user in the
# user's own Start menu.
shortcut() { find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Vesprandel.lnk'; }

fail() { echo "FAIL: $*"; exit 1; }

# The entries "Apps and features" lists for Vesprandel: "name version".
entries() {
    "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r' | awk '
            /^HKEY/ { if (name == "Vesprandel") print name, version; name = ""; version = "" }
            $1 == "DisplayName" { name = $3 }
            $1 == "DisplayVersion" { version = $3 }
            END { if (name == "Vesprandel") print name, version }'
}

# A value of Vesprandel's entry: NAME.
entry_value() {
    "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r' | awk -v want="$1" '
            /^HKEY/ { if (name == "Vesprandel") exit; name = ""; value = "" }
            $1 == "DisplayName" { name = $3 }
            $1 == want { value = NF >= 3 ? substr($0, index($0, $3)) : "" }
            END { if (name == "Vesprandel") print value }'
}
table() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4; }

install() {
    "$wine" msiexec /i "$(winepath -w "$1")" /qn || fail "msiexec /i $1: status $?"
}

# 1. Installed: the files, the shortcut, one entry.
# The installer's File table, and what it installs, are what
# packaging/shipped.txt lists for Windows.
table File | cut -f3 | sed 's/.*|//' |
    sh "$source/tests/holds_shipped.sh" windows "the installer's File table" ||
    fail "the installer's files are not the list's (above)"
install "$msi"
(cd "$folder" && find . -type f | sed 's|^\./||') |
    sh "$source/tests/holds_shipped.sh" windows "Program Files\\Vesprandel" ||
    fail "what the installer put in place is not the list's (above)"
for name in "$folder"/*; do
    test -s "$name" || fail "$name is empty"
done
shortcut=$(shortcut)
test -s "$shortcut" || fail "no Start-menu shortcut"
{ strings -a "$shortcut"; strings -a -e l "$shortcut"; } |
    grep -q 'Program Files\\Vesprandel\\vesprandel.exe' ||
    fail "the shortcut does not start the installed program"
test "$(entries)" = "Vesprandel $version" || fail "entries after installing: $(entries)"
# For every user of the machine, and removed or repaired, not changed.
property() { msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' -v name="$1" '$1 == name { print $2 }'; }
test "$(property ALLUSERS)" = 1 || fail "ALLUSERS is '$(property ALLUSERS)': not for every user"
test "$(property ARPNOMODIFY)" = 1 || fail "ARPNOMODIFY is '$(property ARPNOMODIFY)'"
# "Apps and features" says where it is installed, and where help is.
test "$(entry_value InstallLocation)" = "C:\\Program Files\\Vesprandel\\" ||
    fail "InstallLocation is '$(entry_value InstallLocation)'"
if [ -z "$(property ARPHELPLINK)" ] || [ "$(entry_value HelpLink)" != "$(property ARPHELPLINK)" ]
then
    fail "HelpLink is '$(entry_value HelpLink)', ARPHELPLINK '$(property ARPHELPLINK)'"
fi
# What Windows Installer's validation (ICE03, ICE38, ICE43) would flag:
# GUIDs in capitals; the program's version in the File table, as its
# version resource gives it; the Start-menu shortcut's component kept by a
# value of the user's (HKCU, Root 1), not by the machine's.
guids=$( { property ProductCode; property UpgradeCode; table Component | cut -f2
    table Upgrade | cut -f1; } | grep -v '^$')
test -n "$guids" || fail "no GUID in the tables"
lower=$(printf '%s\n' "$guids" | grep '[a-f]' || true)
test -z "$lower" || fail "GUIDs not in capitals: $lower"
test "$(table File | awk -F'\t' '$1 == "vesprandel.exe" { print $5 }')" = "$version.0" ||
    fail "the File table gives vesprandel.exe no version $version.0: $(table File | head -n 1)"
shortcut_key=$(table Component | awk -F'\t' '$1 == "Shortcut" { print $6 }')
test "$(table Registry | awk -F'\t' -v key="$shortcut_key" '$1 == key { print $2 }')" = 1 ||
    fail "the shortcut's component is kept by '$shortcut_key', not a value of the user's"
echo "installed $msi: $(cd "$folder" && echo *), and the shortcut"

# 2. The installed program answers every transcript, the line ends of its
#    output and errors CR LF as a text stream writes them.
(cd "$work" && sh "$source/tests/run_transcripts.sh" --crlf "$folder/vesprandel.exe" \
    "$source/tests/transcripts" "$wine") || fail "the installed program's transcripts"

# 3. A newer version over it: one copy, one entry, the newer.
# repack NAME VERSION [FILE]: the zip's files packed again as that version
# (with FILE changed), as cpack runs windows-installer.cmake, after its
# configuration and with its variables; the installer's path.
repack() {
    staged=$work/$1/vesprandel-$2-windows-x86_64
    mkdir -p "$staged" "$work/$1/zip"
    (cd "$work/$1/zip" && cmake -E tar xf "$(ls "$build"/vesprandel-*-windows-x86_64.zip)" &&
        cp "$(ls -d vesprandel-"$version"-windows-x86_64)"/* "$staged/")
    if [ -n "${3:-}" ]; then echo "one line more" >>"$staged/$3"; fi
    cat >"$work/$1.cmake" <<EOF
include("$build/cpack-config.cmake")
set(CPACK_PACKAGE_FILES "$work/$1/packed.zip")
set(CPACK_TEMPORARY_DIRECTORY "$staged")
set(CPACK_PACKAGE_DIRECTORY "$work/$1")
set(CPACK_PACKAGE_VERSION $2)
include("$source/packaging/windows-installer.cmake")
EOF
    sh "$source/tests/quietly.sh" "$work/$1.log" cmake -P "$work/$1.cmake" >&2
    echo "$work/$1/vesprandel-$2-windows-x86_64.msi"
}
# The package code, by which Windows tells one installer from another.
package_code() { msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'; }
newer_msi=$(repack newer "$newer_version")
changed_msi=$(repack changed "$version" README.txt)
same_msi=$(repack same "$version")
test "$(package_code "$same_msi")" = "$(package_code "$msi")" ||
    fail "the same files give another package code"
for other in "$newer_msi" "$changed_msi"; do
    test "$(package_code "$other")" != "$(package_code "$msi")" ||
        fail "$other has the package code of $msi"
done
echo "package codes: the same for the same files, another for a file changed or a new version"
install "$newer_msi"
test "$(entries)" = "Vesprandel $newer_version" || fail "entries after the upgrade: $(entries)"
test "$(find "$WINEPREFIX/drive_c" -iname vesprandel.exe | wc -l)" = 1 ||
    fail "copies after the upgrade: $(find "$WINEPREFIX/drive_c" -iname vesprandel.exe)"
test "$(shortcut)" = "$shortcut" || fail "shortcuts after the upgrade: $(shortcut)"
echo "$newer_version over $version: one copy, one entry"

# 4. Removed: nothing of it left.
"$wine" msiexec /x "$(winepath -w "$newer_msi")" /qn ||
    fail "msiexec /x: status $?"
test -z "$(entries)" || fail "entries after removing it: $(entries)"
left=$(find "$WINEPREFIX/drive_c" -ipath '*vesprandel*')
test -z "$left" || fail "left after removing it: $left"
for hive in HKCU HKLM; do
    if "$wine" reg query "$hive\\Software\\Vesprandel" >/dev/null 2>&1; then
        fail "left after removing it: $hive\\Software\\Vesprandel"
    fi
done
echo "removed: no file of it left, no entry"
