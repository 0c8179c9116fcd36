# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# WebAssembly with emscripten (Debian's package, or any emsdk whose emcc is
# on PATH); node runs the program and the tests.
find_program(VESPRANDEL_EMCC emcc REQUIRED)
# Debian's emcc is a wrapper script in /usr/bin; its toolchain file sits
# beside the emcc.py that the wrapper runs.
get_filename_component(emcc_real "${VESPRANDEL_EMCC}" REALPATH)
get_filename_component(emscripten_root "${emcc_real}" DIRECTORY)
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# emcc's JavaScript optimizer loads the acorn parser with require(); a node
# that is not Debian's own does not look in Debian's module folder for it.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endif()
