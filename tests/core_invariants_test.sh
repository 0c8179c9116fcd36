#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# What the code's design promises, read from the compiled core itself:
# - the core (the model, the reader, the formatter, the dialogue) reads
#   and writes nothing: of the C library it calls only memory and string
#   functions (fortified or not), abort and a failed assertion's report;
#   only the console shell calls read and write;
# - the figures never touch the floating-point unit: the model and the
#   formatter hold no floating-point arithmetic, comparison or conversion,
#   x87 or SSE/AVX, only moves of a float's bits.
#   core_invariants_test.sh NM OBJDUMP "OBJECT;OBJECT;..."
set -eu
nm=$1 objdump=$2
status=0
old_ifs=$IFS
IFS=';'
# shellcheck disable=SC2086  # the objects, split at the semicolons
set -- $3
IFS=$old_ifs
[ $# -gt 0 ] || { echo "no objects to read" >&2; exit 1; }
for object in "$@"; do
    name=$(basename "$object" .o)
    case $name in
    console.cpp) continue ;;
    esac
    called=$("$nm" -u "$object" | awk '{print $NF}' |
        grep -v -E '^(_ZNK?10vesprandel.*|(__)?(memcpy|memmove|memset)(_chk)?|memcmp|strlen|abort|__assert_fail|__stack_chk_fail|_GLOBAL_OFFSET_TABLE_)$' || true)
    if [ -n "$called" ]; then
        echo "$name calls what the core must not: $(echo "$called" | tr "\n" " ")" >&2
        status=1
    fi
    case $name in
    demand_figures.cpp | figure_format.cpp)
        # The mnemonic of each instruction line ("  addr:<tab>mnemonic ...").
        arithmetic=$("$objdump" -d --no-show-raw-insn "$object" |
            awk -F'\t' '/^ +[0-9a-f]+:\t/ {split($2, word, " "); print word[1]}' |
            grep -E '^(f[a-z0-9]*|v?(add|sub|mul|div|sqrt|min|max|round|rcp|rsqrt|fn?m(add|sub)[0-9]*|u?comi|cmp[a-z]*)(ss|sd|ps|pd)|v?cvt[a-z0-9]*)$' |
            sort | uniq -c | tr -s ' \n' ' ' || true)
        if [ -n "$arithmetic" ]; then
            echo "$name does floating-point arithmetic:$arithmetic" >&2
            status=1
        fi
        ;;
    esac
done
[ "$status" -eq 0 ] && echo "the core reads and writes nothing; the figures use no floating-point unit"
exit "$status"
