#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The host's C++ compiler, save that it refuses the stack protector's strong
# form and any -z option for the linker, as some compilers and linkers do
# (Apple's linker has no -z): a build must leave those out and still work.
for argument; do
    case $argument in
    -fstack-protector-strong | -Wl,-z,* | -z)
        echo "refusing_compiler.sh: unsupported option '$argument'" >&2
        exit 1
        ;;
    esac
done
exec c++ "$@"
