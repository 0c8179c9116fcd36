# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The release checks (label release). Included by tests/CMakeLists.txt, last.

# Release checks (label release): what a distribution checks of a package
# and its source before it takes them. They build packages in this build
# tree, one at a time, and the reproducibility test builds them twice more:
# on only where asked (the presets of the builds that ship turn it on).
if(NOT VESPRANDEL_RELEASE_TESTS)
  return()
endif()
if(packaged AND TEST package)
  # Each package that ships is under the size docs/packages.md states (50
  # KiB), read from it.
  vesprandel_document_figure(package_kib docs/packages.md "Each package is under ([0-9]+) KiB"
    "the packages' size")
  math(EXPR package_limit "${package_kib} * 1024")
  set_tests_properties(package PROPERTIES FIXTURES_SETUP package RESOURCE_LOCK package)
  set_property(TEST package APPEND PROPERTY ENVIRONMENT VESPRANDEL_PACKAGE_LIMIT=${package_limit})
endif()
if(TEST installer AND TEST package)
  vesprandel_document_figure(installer_kib docs/packages.md "Windows installer under ([0-9]+) KiB"
    "the installer's size")
  math(EXPR installer_limit "${installer_kib} * 1024")
  set_property(TEST package APPEND PROPERTY ENVIRONMENT
    VESPRANDEL_INSTALLER_LIMIT=${installer_limit})
endif()
if(packaged AND NOT VESPRANDEL_SANITIZE)
  find_program(VESPRANDEL_FAKETIME faketime)
  if(VESPRANDEL_FAKETIME)
    set(toolchain "")
    if(CMAKE_TOOLCHAIN_FILE)
      file(RELATIVE_PATH toolchain ${PROJECT_SOURCE_DIR} "${CMAKE_TOOLCHAIN_FILE}")
    endif()
    add_test(NAME release.reproducible
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/reproducible_test.sh ${PROJECT_SOURCE_DIR}
        ${CMAKE_BINARY_DIR} "${toolchain}"
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        "-DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}"
        -DVESPRANDEL_STATIC=${VESPRANDEL_STATIC}
        -DVESPRANDEL_HARDEN=${VESPRANDEL_HARDEN})
    # Alone: its builds take every core, and timed tests beside them would
    # starve.
    set_tests_properties(release.reproducible PROPERTIES LABELS release RESOURCE_LOCK package
      RUN_SERIAL ON TIMEOUT 900)
    # The test sees a difference: with a flag that changes the code given to
    # its copies alone, it fails, saying which package differs. Once, in
    # the native build.
    if(NOT CMAKE_CROSSCOMPILING AND NOT EMSCRIPTEN AND NOT WIN32)
      add_test(NAME release.reproducible_sees_a_difference
        COMMAND ${CMAKE_COMMAND} -E env VESPRANDEL_REPRODUCIBLE_FAULT=-O1
          sh ${CMAKE_CURRENT_SOURCE_DIR}/fails_saying.sh "differs when built"
          sh ${CMAKE_CURRENT_SOURCE_DIR}/reproducible_test.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR} "${toolchain}" -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE})
      set_tests_properties(release.reproducible_sees_a_difference PROPERTIES LABELS release
        RESOURCE_LOCK package RUN_SERIAL ON TIMEOUT 900)
      # And a source package that differs, its .debs the same: the .dsc is
      # compared too.
      if(VESPRANDEL_DEB_ARCHITECTURE)
        add_test(NAME release.reproducible_sees_a_source_difference
          COMMAND ${CMAKE_COMMAND} -E env VESPRANDEL_REPRODUCIBLE_SOURCE_FAULT=stray
            sh ${CMAKE_CURRENT_SOURCE_DIR}/fails_saying.sh ".dsc differs when built"
            sh ${CMAKE_CURRENT_SOURCE_DIR}/reproducible_test.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_BINARY_DIR} "${toolchain}" -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE})
        set_tests_properties(release.reproducible_sees_a_source_difference PROPERTIES
          LABELS release RESOURCE_LOCK package RUN_SERIAL ON TIMEOUT 900)
      endif()
    endif()
  else()
    vesprandel_release_check_missing("No reproducibility test: it needs faketime (Debian: faketime)")
  endif()
endif()
if(TEST package AND NOT WIN32 AND NOT EMSCRIPTEN)
  add_test(NAME release.hardening
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/hardening_test.sh ${CMAKE_BINARY_DIR}
      ${VESPRANDEL_DEB_ARCHITECTURE} ${PROJECT_SOURCE_DIR})
  set_tests_properties(release.hardening PROPERTIES LABELS release
    FIXTURES_REQUIRED package RESOURCE_LOCK package)
  # And it fails the same packages with a flag given twice, or debian/rules
  # asking for less.
  add_test(NAME release.hardening_sees_a_difference
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/hardening_check_test.sh ${CMAKE_BINARY_DIR}
      ${VESPRANDEL_DEB_ARCHITECTURE} ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/hardening_check)
  set_tests_properties(release.hardening_sees_a_difference PROPERTIES LABELS release
    FIXTURES_REQUIRED package RESOURCE_LOCK package)
  find_program(VESPRANDEL_LINTIAN lintian)
  if(VESPRANDEL_LINTIAN)
    add_test(NAME release.lintian
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/lintian_test.sh
        ${CMAKE_BINARY_DIR}/vesprandel_${PROJECT_VERSION}_${VESPRANDEL_DEB_ARCHITECTURE}.changes
        ${PROJECT_SOURCE_DIR})
    set_tests_properties(release.lintian PROPERTIES LABELS release
      FIXTURES_REQUIRED package RESOURCE_LOCK package)
  else()
    vesprandel_release_check_missing("No lintian test: it needs lintian")
  endif()
endif()
# The time the build gives what it writes: a distributor's, or the source
# tarball's (unpacked here, inside this checkout, whose history is not its).
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT EMSCRIPTEN AND TARGET package_source)
  add_test(NAME release.source_date
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/source_date_test.sh ${PROJECT_SOURCE_DIR}
      ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/source_date)
  set_tests_properties(release.source_date PROPERTIES LABELS release RESOURCE_LOCK package)
endif()
# A builder's own flags (CXXFLAGS, LDFLAGS) of some kinds of the hardening
# list: the build adds none of those kinds, and its own of the others.
if(VESPRANDEL_HARDEN AND NOT CMAKE_CROSSCOMPILING AND NOT VESPRANDEL_SANITIZE
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME release.builder_flags
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/builder_flags_test.sh ${PROJECT_SOURCE_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/builder_flags)
  set_tests_properties(release.builder_flags PROPERTIES LABELS release)
endif()
# A compiler and linker that refuse some of the hardening flags, as Apple's
# linker refuses -z: the build leaves them out and still works.
if(VESPRANDEL_HARDEN AND NOT CMAKE_CROSSCOMPILING AND NOT VESPRANDEL_SANITIZE
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME release.refused_hardening
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/refused_hardening_test.sh ${PROJECT_SOURCE_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/refused_hardening ${ten_and_three})
  set_tests_properties(release.refused_hardening PROPERTIES LABELS release RUN_SERIAL ON)
endif()

# The tree as a distribution checks a source: every shell script passes
# shellcheck, every file states its licence (REUSE), and the manual passes
# mandoc's lint. Once, in the native build.
if(NOT CMAKE_CROSSCOMPILING AND NOT EMSCRIPTEN AND NOT WIN32)
  find_program(VESPRANDEL_SHELLCHECK shellcheck)
  find_program(VESPRANDEL_REUSE reuse)
  find_program(VESPRANDEL_MANDOC mandoc)
  if(VESPRANDEL_SHELLCHECK)
    add_test(NAME release.shellcheck
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/shellcheck_test.sh ${PROJECT_SOURCE_DIR})
    set_tests_properties(release.shellcheck PROPERTIES LABELS release)
  else()
    vesprandel_release_check_missing("No shellcheck test: it needs shellcheck")
  endif()
  # reuse leaves out what git ignores (the build trees); without git it
  # would read them as sources.
  if(VESPRANDEL_REUSE AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    add_test(NAME release.reuse COMMAND ${VESPRANDEL_REUSE} --root ${PROJECT_SOURCE_DIR} lint)
    set_tests_properties(release.reuse PROPERTIES LABELS release)
  else()
    vesprandel_release_check_missing("No licence test: it needs reuse and a git checkout")
  endif()
  add_test(NAME release.licence_texts
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/licence_texts_test.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(release.licence_texts PROPERTIES LABELS release)
  if(VESPRANDEL_MANDOC)
    add_test(NAME release.manual_lint
      COMMAND ${VESPRANDEL_MANDOC} -Tlint -Wall ${CMAKE_BINARY_DIR}/man/vesprandel.1)
    set_tests_properties(release.manual_lint PROPERTIES LABELS release)
  else()
    vesprandel_release_check_missing("No manual lint test: it needs mandoc")
  endif()
endif()

# In CI, each program this build found comes from a package that
# tools/install-deps ci installs: one found only because this machine has
# it would leave a fresh machine's run without its test. Last, so that it
# sees every program found above.
find_program(VESPRANDEL_DPKG_QUERY dpkg-query NO_CMAKE_FIND_ROOT_PATH)
find_program(VESPRANDEL_APT_CACHE apt-cache NO_CMAKE_FIND_ROOT_PATH)
if(VESPRANDEL_REQUIRE_RELEASE_TOOLS AND VESPRANDEL_DPKG_QUERY AND VESPRANDEL_APT_CACHE)
  set(found_programs ${CMAKE_CXX_COMPILER} ${CMAKE_CROSSCOMPILING_EMULATOR})
  get_property(cached DIRECTORY PROPERTY CACHE_VARIABLES)
  foreach(name IN LISTS cached)
    get_property(type CACHE ${name} PROPERTY TYPE)
    if(type STREQUAL "FILEPATH" AND NOT name MATCHES "^(CMAKE_|VESPRANDEL_DPKG_QUERY$|VESPRANDEL_APT_CACHE$)"
        AND IS_ABSOLUTE "${${name}}" AND EXISTS "${${name}}")
      list(APPEND found_programs ${${name}})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found_programs)
  add_test(NAME release.tools_listed
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tools_listed_test.sh
      ${PROJECT_SOURCE_DIR}/tools/install-deps ${found_programs})
  set_tests_properties(release.tools_listed PROPERTIES LABELS release)
  # And it sees a tool left out: install-deps' list without mandoc.
  if(VESPRANDEL_MANDOC)
    add_test(NAME release.tools_listed_sees_a_missing_tool
      COMMAND sh -c "sed 's/ mandoc / /' \"$1\" >\"$2\" && chmod +x \"$2\" && ! cmp -s \"$1\" \"$2\" \
        && sh \"$3\" 'mandoc, which tools/install-deps ci neither lists nor brings' \
          sh \"$4\" \"$2\" \"$5\"" sh
        ${PROJECT_SOURCE_DIR}/tools/install-deps ${CMAKE_CURRENT_BINARY_DIR}/install-deps-without-mandoc
        ${CMAKE_CURRENT_SOURCE_DIR}/fails_saying.sh ${CMAKE_CURRENT_SOURCE_DIR}/tools_listed_test.sh
        ${VESPRANDEL_MANDOC})
    set_tests_properties(release.tools_listed_sees_a_missing_tool PROPERTIES LABELS release)
  endif()
endif()
