# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The program's own tests: its core's (label unit), the proof of its rounding
# (label exhaustive) and the program as a process (label end-to-end), with
# the transcripts every target is held to. Included by tests/CMakeLists.txt.

add_executable(vesprandel_unit_tests
  demand_figures_test.cpp
  extended_rounding_test.cpp
  figure_format_test.cpp
  number_reader_test.cpp)
target_link_libraries(vesprandel_unit_tests PRIVATE vesprandel_core vesprandel_warnings GTest::gtest_main vesprandel_console_link)
vesprandel_add_gtest(vesprandel_unit_tests unit)

# Every float operand of every step against the x87: minutes, not seconds.
# Not in WebAssembly, which has no x87 format to compare with and no
# threads without a build of their own.
if(NOT EMSCRIPTEN)
  add_executable(vesprandel_exhaustive_tests exhaustive_test.cpp)
  target_link_libraries(vesprandel_exhaustive_tests PRIVATE vesprandel_core vesprandel_warnings GTest::gtest_main Threads::Threads)
  add_test(NAME exhaustive COMMAND vesprandel_exhaustive_tests)
  set_tests_properties(exhaustive PROPERTIES LABELS exhaustive TIMEOUT 3000)
endif()

# The program as a process, through pipes and a pseudo-terminal (POSIX only;
# WebAssembly can start no process).
if(NOT WIN32 AND NOT EMSCRIPTEN)
  add_executable(vesprandel_program_tests
    hostile_streams_test.cpp
    own_window_test.cpp
    program_runner.cpp
    program_test.cpp
    terminal_test.cpp)
  # The console shell itself, for the window that Windows alone makes the
  # program's own (own_window_test.cpp).
  target_link_libraries(vesprandel_program_tests PRIVATE vesprandel_core vesprandel_warnings
    GTest::gtest_main)
  # The program's texts, by name (the header alone; the program is run, not linked).
  target_include_directories(vesprandel_program_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
  vesprandel_document_figure(resident_limit README.md
    "in constant memory \\(under ([0-9]+) MB resident\\)" "the resident bound")
  target_compile_definitions(vesprandel_program_tests PRIVATE
    VESPRANDEL_PATH="$<TARGET_FILE:vesprandel>"
    VESPRANDEL_EMULATOR="${CMAKE_CROSSCOMPILING_EMULATOR}"
    VESPRANDEL_RESIDENT_LIMIT_MB=${resident_limit}
    VESPRANDEL_TERMINAL_TRANSCRIPTS="${CMAKE_CURRENT_SOURCE_DIR}/transcripts/at_a_terminal"
    VESPRANDEL_OWN_WINDOW_TRANSCRIPTS="${CMAKE_CURRENT_SOURCE_DIR}/transcripts/in_its_own_window")
  add_dependencies(vesprandel_program_tests vesprandel)
  if(VESPRANDEL_SANITIZE)
    # The sanitizers' shadow memory is theirs, not the program's.
    target_compile_definitions(vesprandel_program_tests PRIVATE VESPRANDEL_SANITIZED)
  endif()
  vesprandel_add_gtest(vesprandel_program_tests end-to-end)

  # The same runs of the program under valgrind's memcheck: any error or
  # leak, even memory still reachable at exit, fails them. Memcheck needs
  # the shared C library to watch the heap: a static build has it run a
  # dynamically linked build of the same program.
  # Off where the program may hold instructions valgrind cannot run (a
  # build for this CPU, which may have AVX-512).
  option(VESPRANDEL_MEMCHECK "Run the end-to-end tests under valgrind's memcheck too" ON)
  find_program(VALGRIND valgrind)
  if(NOT VESPRANDEL_MEMCHECK)
    message(STATUS "No memcheck test: VESPRANDEL_MEMCHECK is off")
  elseif(NOT VALGRIND)
    message(STATUS "No memcheck test: it needs valgrind (Debian: valgrind)")
  elseif(NOT CMAKE_CROSSCOMPILING AND NOT VESPRANDEL_SANITIZE)
    if(VESPRANDEL_STATIC)
      add_executable(vesprandel_dynamic ${PROJECT_SOURCE_DIR}/src/dialogue/main.cpp)
      target_link_libraries(vesprandel_dynamic PRIVATE vesprandel_core vesprandel_warnings)
      add_dependencies(vesprandel_program_tests vesprandel_dynamic)
      set(watched_program $<TARGET_FILE:vesprandel_dynamic>)
    else()
      set(watched_program $<TARGET_FILE:vesprandel>)
    endif()
    # In GoogleTest's shards, which CTest runs side by side: one after
    # another, the runs under valgrind would take most of the README's
    # minute on two cores.
    set(shards 4)
    math(EXPR last_shard "${shards} - 1")
    foreach(shard RANGE ${last_shard})
      add_test(NAME memcheck.${shard}
        COMMAND vesprandel_program_tests
          --gtest_filter=Program.*:Terminal.*:HostileStreams.JunkAndBrokenStreams)
      set_tests_properties(memcheck.${shard} PROPERTIES LABELS end-to-end
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard};VESPRANDEL_TEST_PROGRAM=${watched_program};VESPRANDEL_TEST_WRAPPER=${VALGRIND} --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all")
    endforeach()
  endif()
  # Without a pseudo-terminal to be had, the terminal tests fail at once,
  # saying why, and signal no process but their own (in namespaces of
  # Linux's; skipped where none can be made).
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME no_terminal
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/no_terminal_test.sh
        $<TARGET_FILE:vesprandel_program_tests>)
    set_tests_properties(no_terminal PROPERTIES LABELS end-to-end SKIP_RETURN_CODE 77
      TIMEOUT 60)
  endif()
endif()

# A read and a write interrupted by a signal before any data moves: the
# program tries again and prints the whole screen. Where a library can be
# preloaded into it (a dynamically linked native build without the
# sanitizers, whose runtime must come first).
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING AND NOT VESPRANDEL_STATIC
   AND NOT VESPRANDEL_SANITIZE AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_library(vesprandel_eintr_shim MODULE eintr_shim.cpp)
  target_link_libraries(vesprandel_eintr_shim PRIVATE vesprandel_warnings)
  foreach(call read write)
    add_test(NAME eintr.${call}
      COMMAND sh -c "printf '10\\n3\\n' | LD_PRELOAD=\"$1\" VESPRANDEL_EINTR=${call} \"$2\" >\"$3\" \
        && cmp \"$3\" \"$4\"" sh
        $<TARGET_FILE:vesprandel_eintr_shim> $<TARGET_FILE:vesprandel>
        ${CMAKE_CURRENT_BINARY_DIR}/eintr-${call}.got
        ${CMAKE_CURRENT_SOURCE_DIR}/transcripts/ten_and_three.out)
    set_tests_properties(eintr.${call} PROPERTIES LABELS end-to-end)
  endforeach()
  # The faults of closed streams under a faked clock, as a reproducibility
  # checker runs the tests: faketime's library, preloaded into every
  # process, must not take a closed stream's place.
  find_program(VESPRANDEL_FAKETIME faketime)
  if(VESPRANDEL_FAKETIME)
    add_test(NAME faults_under_faketime
      COMMAND ${VESPRANDEL_FAKETIME} +287days $<TARGET_FILE:vesprandel_program_tests>
        --gtest_filter=Program.FaultsStopWithAMessageAndStatusOne)
    set_tests_properties(faults_under_faketime PROPERTIES LABELS end-to-end)
  endif()
endif()

# The core reads and writes nothing, and the figures use no floating-point
# unit: read from its objects, with the x86-64 mnemonics (and without the
# sanitizers, whose runtime the objects call).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND NOT WIN32 AND NOT EMSCRIPTEN
   AND NOT CMAKE_CROSSCOMPILING AND NOT VESPRANDEL_SANITIZE AND CMAKE_NM AND CMAKE_OBJDUMP)
  add_test(NAME core_invariants
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/core_invariants_test.sh ${CMAKE_NM} ${CMAKE_OBJDUMP}
      "$<TARGET_OBJECTS:vesprandel_core>")
  set_tests_properties(core_invariants PROPERTIES LABELS unit)
endif()

# A sanitized build's program holds AddressSanitizer's and
# UndefinedBehaviorSanitizer's checks (label sanitizers, which the sanitize
# workflow requires).
if(VESPRANDEL_SANITIZE AND CMAKE_NM)
  add_test(NAME sanitizers
    COMMAND sh -c "symbols=$(\"$1\" \"$2\") && \
      printf '%s\\n' \"$symbols\" | grep -q __asan_report_load && \
      printf '%s\\n' \"$symbols\" | grep -q __ubsan_handle_ && \
      echo \"$2 holds the sanitizers' checks\"" sh ${CMAKE_NM} $<TARGET_FILE:vesprandel>)
  set_tests_properties(sanitizers PROPERTIES LABELS "unit;sanitizers")
endif()

# Transcripts: run from the host on every target, so a cross-built program
# is checked byte for byte too.
file(GLOB transcripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/transcripts/*.in)
foreach(input ${transcripts})
  get_filename_component(name ${input} NAME_WLE)
  string(REGEX REPLACE "\\.in$" "" case ${input})
  add_test(NAME transcript.${name}
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:vesprandel>
      -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}
      -DCASE=${case}
      -DCASE_OUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}.got
      -DCRLF=${WIN32}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/transcript.cmake)
  set_tests_properties(transcript.${name} PROPERTIES LABELS end-to-end)
endforeach()
# And both checks of a transcript fail a program that differs from it by a
# byte, a message or its status.
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME transcript_checks_see_a_difference
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/transcript_checks_test.sh
      ${CMAKE_CURRENT_SOURCE_DIR}/transcripts ${CMAKE_COMMAND}
      ${CMAKE_CURRENT_BINARY_DIR}/transcript_checks)
  set_tests_properties(transcript_checks_see_a_difference PROPERTIES LABELS unit)
endif()

# `cmake --build build --target bless` writes what the built program shows,
# through a pipe, at a terminal and in a window of its own, as the
# transcripts' expected files.
if(TARGET vesprandel_program_tests AND NOT CMAKE_CROSSCOMPILING)
  add_custom_target(bless
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/run_transcripts.sh --bless
      $<TARGET_FILE:vesprandel> ${CMAKE_CURRENT_SOURCE_DIR}/transcripts
    COMMAND ${CMAKE_COMMAND} -E env VESPRANDEL_BLESS=yes
      $<TARGET_FILE:vesprandel_program_tests> --gtest_brief=1
      --gtest_filter=Terminal.Transcripts:OwnWindow.Transcripts
    DEPENDS vesprandel vesprandel_program_tests
    VERBATIM)
endif()

# The console window under wine, from a pseudo-terminal: kept open after
# the report when it is the program's own, and not at a command prompt
# or with a stream redirected.
# Debian's own python3, whose modules Debian's python3-pefile extends.
if(WIN32)
  find_program(VESPRANDEL_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(VESPRANDEL_PYTHON AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    add_test(NAME own_window
      COMMAND ${VESPRANDEL_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/windows_console_test.py
        ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:vesprandel>
        ${CMAKE_CURRENT_SOURCE_DIR}/transcripts OwnWindow)
    set_tests_properties(own_window PROPERTIES LABELS end-to-end ENVIRONMENT WINEDEBUG=-all)
  endif()
endif()
