# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The packages (label install): each target's, and the program installed
# and removed again. Included by tests/CMakeLists.txt.

# Installing: each target's package, built by its `package` target, runs
# the dialogue from where it unpacks, on the target. A .deb is built by
# dpkg-buildpackage, whose build takes some time: in the builds with the
# release checks only.
set(packaged OFF)
# groff checks the manual, and debian/control asks for it (both below).
if(NOT WIN32 AND NOT EMSCRIPTEN)
  find_program(GROFF groff)
endif()
if(WIN32)
  # The installer, under wine in a fresh prefix: install, upgrade, remove.
  add_test(NAME installer
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows_installer_test.sh ${CMAKE_BINARY_DIR}
      ${PROJECT_SOURCE_DIR} ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(installer PROPERTIES LABELS install RESOURCE_LOCK package TIMEOUT 600)
  # Its version resource and icon, as Explorer reads them.
  if(VESPRANDEL_PYTHON)
    add_test(NAME resources
      COMMAND ${VESPRANDEL_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/windows_resources_test.py
        ${CMAKE_BINARY_DIR}/vesprandel-${PROJECT_VERSION}-windows-x86_64.zip ${VESPRANDEL_ICON}
        ${PROJECT_VERSION} ${PROJECT_DESCRIPTION})
    # On the zip that the package test builds.
    set_tests_properties(resources PROPERTIES LABELS install FIXTURES_REQUIRED package
      RESOURCE_LOCK package)
    # No link time in the program, from a linker that writes one too.
    add_test(NAME release.windows_link_time
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows_link_time_test.sh ${PROJECT_SOURCE_DIR}
        ${CMAKE_TOOLCHAIN_FILE} ${CMAKE_CURRENT_BINARY_DIR}/link_time ${VESPRANDEL_PYTHON})
    set_tests_properties(release.windows_link_time PROPERTIES LABELS release)
  endif()
  add_test(NAME package
    COMMAND ${package_test} windows ${CMAKE_BINARY_DIR} ${ten_and_three} ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(package PROPERTIES LABELS install)
  set(packaged ON)
elseif(NOT EMSCRIPTEN AND VESPRANDEL_DEB_ARCHITECTURE AND VESPRANDEL_RELEASE_TESTS)
  find_program(VESPRANDEL_DPKG_BUILDPACKAGE dpkg-buildpackage)
  find_program(VESPRANDEL_DH dh)
  if(VESPRANDEL_DPKG_BUILDPACKAGE AND VESPRANDEL_DH)
    add_test(NAME package
      COMMAND ${package_test} deb ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/transcripts
        ${VESPRANDEL_DEB_ARCHITECTURE} ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(package PROPERTIES LABELS install)
    set(packaged ON)
    # debian/control asks for what this build found: the library always,
    # the tests' tools where they are built.
    if(NOT CMAKE_CROSSCOMPILING AND VALGRIND AND GROFF)
      add_test(NAME release.build_depends
        COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/build_depends_test.sh ${PROJECT_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/CMakeCache.txt)
      set_tests_properties(release.build_depends PROPERTIES LABELS release)
    endif()
  else()
    vesprandel_release_check_missing(
      "No package test: it needs dpkg-buildpackage and dh (Debian: dpkg-dev, debhelper)")
  endif()
endif()
if(EMSCRIPTEN)
  set(packaged ON)  # the web zip needs nothing beyond the build
endif()

if(NOT WIN32 AND NOT EMSCRIPTEN)
  # The uninstall target leaves the prefix as it was.
  add_test(NAME uninstall
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/uninstall_test.sh ${CMAKE_BINARY_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/uninstall)
  set_tests_properties(uninstall PROPERTIES LABELS install RESOURCE_LOCK install_manifest)
  if(GROFF)
    add_test(NAME manual
      COMMAND sh -c "warnings=$(${GROFF} -man -ww -z \"$1\" 2>&1) && test -z \"$warnings\"" sh
        ${CMAKE_BINARY_DIR}/man/vesprandel.1)
    set_tests_properties(manual PROPERTIES LABELS install)
  else()
    message(STATUS "No manual test: it needs groff (Debian: groff-base)")
  endif()
endif()
