#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The program that a .deb ships is hardened as Debian hardens its programs:
# every object of it compiled with the stack protector's strong form,
# fortified calls (which need the optimiser), position-independent code and
# format checks, as the build's own compile and link commands show; and the
# binary itself position-independent, with full RELRO (bound at start), and
# guarded by the stack protector.
#   hardening_test.sh DEB BUILD_DIR
set -euf
deb=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "$deb: $*" >&2
    exit 1
}

# The last of a command's options that match a pattern: last COMMAND PATTERN
last() {
    # shellcheck disable=SC2086 # the command's words, as the shell splits them
    printf '%s\n' $1 | grep -E "$2" | tail -n 1
}
check_command() {
    what=$1 command=$2
    shift 2
    while [ $# -gt 0 ]; do
        got=$(last "$command" "$1")
        case " $2 " in
        *" $got "*) ;;
        *) fail "$what: built with '${got:-nothing}' where '$2' is wanted" ;;
        esac
        shift 2
    done
}

commands=$(grep -o '"command": "[^"]*' "$build/compile_commands.json" |
    grep -E 'CMakeFiles/vesprandel(_core)?\.dir/' | sed 's/^"command": "//')
[ -n "$commands" ] || fail "no compile command for the program in $build/compile_commands.json"
printf '%s\n' "$commands" | while IFS= read -r command; do
    object=$(last "$command" '\.o$')
    check_command "$object" "$command" \
        '^-f(no-)?stack-protector' -fstack-protector-strong \
        '^-[DU]_FORTIFY_SOURCE' '-D_FORTIFY_SOURCE=2 -D_FORTIFY_SOURCE=3' \
        '^-O' '-O1 -O2 -O3 -Os' \
        '^-f(no-)?(PIC|PIE|pic|pie)$' '-fPIC -fPIE' \
        '^-W(no-)?format$' -Wformat \
        'format-security$' -Werror=format-security
done
link=$(cat "$build/CMakeFiles/vesprandel.dir/link.txt")
check_command "the link" "$link" \
    '^-(no-)?pie$' -pie \
    '^-Wl,.*(relro|now)' '-Wl,-z,relro,-z,now'

dpkg-deb -x "$deb" "$work"
program=$work/usr/bin/vesprandel
elf=$(readelf -W -h -l -d --dyn-syms "$program")
check_elf() {
    printf '%s\n' "$elf" | grep -Eq "$1" || fail "$program: $2"
}
check_elf '^ *Type: *DYN' "not position-independent"
check_elf '\(FLAGS_1\).*PIE' "not flagged as position-independent"
check_elf '^ *GNU_RELRO ' "no read-only relocations (RELRO)"
check_elf '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' "not bound at start (no BIND_NOW)"
check_elf ' UND __stack_chk_fail' "not guarded by the stack protector"
echo "$deb: built with -fstack-protector-strong, -D_FORTIFY_SOURCE, PIE, -Wformat" \
    "-Werror=format-security and -z relro -z now; the binary is PIE, has full RELRO" \
    "and calls the stack protector"
