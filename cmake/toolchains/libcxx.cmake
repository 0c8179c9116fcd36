# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# clang++ with LLVM's libc++, the C++ library of macOS and FreeBSD, on this
# machine (Debian's libc++-14-dev and libc++abi-14-dev).
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
# The host's GoogleTest and Google Benchmark are built against GNU's
# library and cannot link here: GoogleTest is built from its sources
# instead, and the microbenchmarks are left out.
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)
set(CMAKE_DISABLE_FIND_PACKAGE_benchmark ON)
