#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The program that a .deb ships is hardened as the release that builds it
# hardens its programs:
# - in the build's log, every compile and link command of the program holds
#   each flag of dpkg-buildflags once (the build adds no second copy), and
#   the stack protector's strong form, fortified calls (with the
#   optimiser), position-independent code and the format checks;
# - its debug info (the -dbgsym package) records every -f option of
#   dpkg-buildflags' CXXFLAGS for each of its compilation units;
# - the binary is position-independent, with full RELRO (bound at start),
#   calls the stack protector, has the landing pads of control-flow
#   protection where the flags ask for it, and passes hardening-check
#   (where it is installed) in every check that the binary alone decides.
# The flags are dpkg-buildflags' here, with debian/rules' maintainer
# options, unless VESPRANDEL_BUILDFLAGS_CXXFLAGS and _LDFLAGS give those of
# another release (whose build is checked here).
#   hardening_test.sh PACKAGES_DIR ARCHITECTURE SOURCE_DIR
set -euf
out=$1 architecture=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "$architecture: $*" >&2
    exit 1
}
one() {
    # shellcheck disable=SC2086 # a pattern
    set +f && set -- $1 && set -f
    if [ $# -ne 1 ] || [ ! -e "$1" ]; then fail "not exactly one of $*"; fi
    echo "$1"
}
deb=$(one "$out/vesprandel_*_$architecture.deb")
dbgsym=$(one "$out/vesprandel-dbgsym_*_$architecture.deb")
log=$(one "$out/vesprandel_*_$architecture.build")

options=$(sed -n 's/^export DEB_BUILD_MAINT_OPTIONS = //p' "$source/debian/rules")
# Every hardening feature, whatever the release hardens by default.
case " $options " in
*" hardening=+all "*) ;;
*) fail "debian/rules asks for '$options', not hardening=+all" ;;
esac
buildflags() {
    DEB_BUILD_MAINT_OPTIONS=$options dpkg-architecture -a "$architecture" -c \
        dpkg-buildflags --get "$1" 2>/dev/null
}
cxxflags=${VESPRANDEL_BUILDFLAGS_CXXFLAGS-$(buildflags CXXFLAGS) $(buildflags CPPFLAGS)}
ldflags=${VESPRANDEL_BUILDFLAGS_LDFLAGS-$(buildflags LDFLAGS)}
[ -n "$cxxflags" ] || fail "no CXXFLAGS from dpkg-buildflags"

# The words of a command that match a pattern: matching COMMAND PATTERN
matching() {
    # shellcheck disable=SC2086 # the command's words, as the shell splits them
    printf '%s\n' $1 | grep -E -- "$2" || true
}
# Each flag of FLAGS exactly once in COMMAND (the path of a prefix map is
# the build folder's, which differs).
once_each() {
    what=$1 command=$2 flags=$3
    for flag in $flags; do
        case $flag in -ffile-prefix-map=* | -fdebug-prefix-map=*) flag=${flag%%=*}= ;; esac
        count=$(printf '%s\n' "$command" | tr ' ' '\n' | grep -c -F -x -e "$flag" || true)
        case $flag in *=) count=$(printf '%s\n' "$command" | tr ' ' '\n' | grep -c -F -e "$flag" || true) ;; esac
        [ "$count" -eq 1 ] || fail "$what: $flag given $count times, not once"
    done
}
# The last word matching each pattern is among those wanted: wanted
# WHAT COMMAND PATTERN WANTED [PATTERN WANTED...]
wanted() {
    what=$1 command=$2
    shift 2
    while [ $# -gt 0 ]; do
        got=$(matching "$command" "$1" | tail -n 1)
        case " $2 " in
        *" $got "*) ;;
        *) fail "$what: built with '${got:-nothing}' where '$2' is wanted" ;;
        esac
        shift 2
    done
}

compiles=$(grep -E ' -o CMakeFiles/vesprandel(_core)?\.dir/.* -c ' "$log" || true)
[ -n "$compiles" ] || fail "no compile command for the program in $log"
printf '%s\n' "$compiles" | {
    while IFS= read -r command; do
        object=$(matching "$command" '\.o$')
        once_each "$object" "$command" "$cxxflags"
        wanted "$object" "$command" \
            '^-f(no-)?stack-protector' -fstack-protector-strong \
            '^-[DU]_FORTIFY_SOURCE' '-D_FORTIFY_SOURCE=2 -D_FORTIFY_SOURCE=3' \
            '^-O' '-O1 -O2 -O3 -Os' \
            '^-f(no-)?(PIC|PIE|pic|pie)$' '-fPIC -fPIE' \
            '^-W(no-)?format$' -Wformat \
            'format-security$' -Werror=format-security
    done
}
link=$(grep -E ' -o vesprandel( |$)' "$log" | tail -n 1)
[ -n "$link" ] || fail "no link command for the program in $log"
once_each "the link" "$link" "$ldflags"
wanted "the link" "$link" '^-(no-)?pie$' -pie
case " $link " in *" -Wl,-z,relro "* | *"-z,relro,"*) ;; *) fail "the link: no -z relro" ;; esac
case " $link " in *" -Wl,-z,now "* | *",-z,now "*) ;; *) fail "the link: no -z now" ;; esac

dpkg-deb -x "$dbgsym" "$work/dbgsym"
producers=$(find "$work/dbgsym" -name '*.debug' -exec readelf --debug-dump=info {} + 2>/dev/null |
    grep -A1 DW_AT_producer | grep -o 'GNU C++.*' || true)
[ -n "$producers" ] || fail "no compilation unit of ours in the debug info of $dbgsym"
printf '%s\n' "$producers" | while IFS= read -r producer; do
    for flag in $cxxflags; do
        case $flag in
        -ffile-prefix-map=* | -fdebug-prefix-map=*) ;;  # GCC never records these
        # GCC records an option given bare with its value: -fcf-protection=full.
        -f*) case " $producer " in *" $flag "* | *" $flag="*) ;; *) fail "the debug info lacks $flag: $producer" ;; esac ;;
        esac
    done
done

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/vesprandel
elf=$(readelf -W -h -l -d --dyn-syms "$program")
check_elf() {
    printf '%s\n' "$elf" | grep -Eq "$1" || fail "$program: $2"
}
check_elf '^ *Type: *DYN' "not position-independent"
check_elf '\(FLAGS_1\).*PIE' "not flagged as position-independent"
check_elf '^ *GNU_RELRO ' "no read-only relocations (RELRO)"
check_elf '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' "not bound at start (no BIND_NOW)"
check_elf ' UND __stack_chk_fail' "not guarded by the stack protector"

# Control-flow protection, where the flags ask for it: on x86 every
# function that an indirect branch may reach starts with a landing pad
# (endbr64, endbr32). hardening-check reads the ELF note that says so,
# which the linker gives only where every input has it: where the C
# library's start files lack it (trixie's do), no program has it, dpkg
# itself neither, and its line is shown but not required.
landing=""
case " $cxxflags " in
*" -fcf-protection"*)
    case $architecture in
    amd64 | i386)
        pads=$(objdump -d "$program" | grep -c -E '[[:space:]]endbr(64|32)' || true)
        [ "$pads" -gt 0 ] || fail "$program: no endbr landing pad, though -fcf-protection was given"
        landing="; $pads endbr landing pads (-fcf-protection)"
        ;;
    esac
    ;;
esac

# hardening-check, where installed, in each check the flags decide. Its
# Fortify line reads the binary for checked calls, and finds none where the
# compiler has proved every call in bounds: the log above shows the flag.
# Branch protection (trixie's hardening-check asks for it) is arm64's
# -mbranch-protection: required only where the flags give it.
report=""
if command -v hardening-check >/dev/null 2>&1; then
    set -- --nofortify --nocfprotection
    case " $cxxflags " in
    *" -mbranch-protection="*) ;;
    *) if hardening-check --help 2>&1 | grep -q -e --nobranchprotection; then
           set -- "$@" --nobranchprotection
       fi ;;
    esac
    report=$(hardening-check "$@" "$program" 2>&1) ||
        fail "hardening-check: $report"
    report="; hardening-check:$(printf '%s\n' "$report" | sed 1d | tr -s '\n\t ' ' ')"
fi
echo "$deb: built with the flags of dpkg-buildflags, each once ($cxxflags | $ldflags)," \
    "each -f in its debug info; PIE, full RELRO, the stack protector$landing$report"
