#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# hardening_test.sh on the packages as built, each with one fault put in:
# a compile command that gives a flag twice, a link that gives one twice,
# debian/rules asking for less than every hardening feature, and a program
# whose symbols are bound lazily. Each must fail it, saying why.
#   hardening_check_test.sh PACKAGES_DIR ARCHITECTURE SOURCE_DIR WORK_DIR
set -eu
out=$1 architecture=$2 source=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
failures=0
# fault NAME WORDS: hardening_test.sh on $work/NAME (packages) and
# $work/NAME-source must fail saying WORDS.
fault() {
    if sh "$here/fails_saying.sh" "$2" \
        sh "$here/hardening_test.sh" "$work/$1" "$architecture" "$work/$1-source" >"$work/$1.said"; then
        echo "ok: $1: $(cat "$work/$1.said")"
    else
        cat "$work/$1.said"
        failures=$((failures + 1))
    fi
}
# A copy of the packages and of debian/rules, to put one fault in.
copy() {
    mkdir -p "$work/$1" "$work/$1-source/debian"
    cp "$out"/vesprandel_*_"$architecture".deb "$out"/vesprandel-dbgsym_*_"$architecture".deb \
        "$out"/vesprandel_*_"$architecture".build "$work/$1/"
    cp "$source/debian/rules" "$work/$1-source/debian/rules"
}
copy compiled_twice
sed -i '/ -o CMakeFiles\/vesprandel.* -c / s/ -fstack-protector-strong / & -fstack-protector-strong /' \
    "$work"/compiled_twice/vesprandel_*.build
fault compiled_twice "-fstack-protector-strong given 2 times"
copy linked_twice
sed -i '/ -o vesprandel\( \|$\)/ s/ -Wl,-z,relro / -Wl,-z,relro -Wl,-z,relro /' \
    "$work"/linked_twice/vesprandel_*.build
fault linked_twice "-Wl,-z,relro given 2 times"
copy less_hardening
sed -i 's/hardening=+all/hardening=-all/' "$work/less_hardening-source/debian/rules"
fault less_hardening "not hardening=+all"
# The program as a link without -z now leaves it: its dynamic section's
# BIND_NOW and NOW flags cleared, the package packed again around it.
copy lazy_binding
deb=$(echo "$work"/lazy_binding/vesprandel_*_"$architecture".deb)
dpkg-deb -R "$deb" "$work/lazy_binding/tree"
python3 - "$work/lazy_binding/tree/usr/bin/vesprandel" <<'EOF'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
wide, order = data[4] == 2, "<" if data[5] == 1 else ">"
word, entry = ("Q", 16) if wide else ("I", 8)
# e_phoff, e_phentsize, e_phnum; then each header's p_type, p_offset, p_filesz
phoff, phentsize, phnum = ((32, 54, 56) if wide else (28, 42, 44))
phoff = struct.unpack_from(order + word, data, phoff)[0]
phentsize, phnum = (struct.unpack_from(order + "H", data, at)[0] for at in (phentsize, phnum))
cleared = 0
for header in range(phoff, phoff + phnum * phentsize, phentsize):
    if struct.unpack_from(order + "I", data, header)[0] != 2:  # PT_DYNAMIC
        continue
    offset = struct.unpack_from(order + word, data, header + (8 if wide else 4))[0]
    size = struct.unpack_from(order + word, data, header + (32 if wide else 16))[0]
    for at in range(offset, offset + size, entry):
        tag, value = struct.unpack_from(order + word + word, data, at)
        for flags_tag, now in ((30, 0x8), (0x6FFFFFFB, 0x1)):  # DT_FLAGS, DT_FLAGS_1
            if tag == flags_tag and value & now:
                struct.pack_into(order + word, data, at + entry // 2, value & ~now)
                cleared += 1
if cleared == 0:
    sys.exit(f"{path}: no BIND_NOW or NOW flag to clear")
open(path, "wb").write(data)
EOF
dpkg-deb --root-owner-group -b "$work/lazy_binding/tree" "$deb" >/dev/null
rm -rf "$work/lazy_binding/tree"
fault lazy_binding "not bound at start (no BIND_NOW)"
[ "$failures" -eq 0 ] || { echo "$failures faults passed"; exit 1; }
