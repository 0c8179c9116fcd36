#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The Windows program carries no link time, whatever the linker does by
# default: Debian's writes none, upstream binutils' writes the time of the
# link, which the builder's -Wl,--insert-timestamp stands in for here. The
# program is built so, alone, and its PE header's time read back.
#   windows_link_time_test.sh SOURCE_DIR TOOLCHAIN_FILE WORK_DIR PYTHON
set -eu
source=$1 toolchain=$2 work=$3 python=$4
rm -rf "$work"
LDFLAGS=-Wl,--insert-timestamp sh "$source/tests/quietly.sh" "$work-configure.log" \
    cmake -S "$source" -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVESPRANDEL_BUILD_TESTS=OFF
sh "$source/tests/quietly.sh" "$work-build.log" cmake --build "$work" --target vesprandel
"$python" - "$work/vesprandel.exe" <<'PYTHON'
import sys
import pefile
stamp = pefile.PE(sys.argv[1], fast_load=True).FILE_HEADER.TimeDateStamp
if stamp != 0:
    sys.exit(f"{sys.argv[1]}: linked with its time in it ({stamp:#x}), by a linker that writes it")
print(f"{sys.argv[1]}: no link time, though the linker was asked to write it")
PYTHON
