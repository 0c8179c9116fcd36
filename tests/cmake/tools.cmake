# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The project's own scripts and documents (label unit): each on small
# fixtures and stand-ins for the tools it runs. Included by tests/CMakeLists.txt.

# tools/install-deps, with stand-ins for the system's package tools; and
# bench/run, with stand-ins for the tools it measures by, each failing in
# turn.
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  # lintian_test.sh with a stand-in lintian that finds errors, warnings and
  # informations of its own.
  add_test(NAME lintian_check_sees_a_finding
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/lintian_check_test.sh
      ${CMAKE_CURRENT_SOURCE_DIR}/lintian_test.sh ${CMAKE_CURRENT_BINARY_DIR}/lintian_check)
  set_tests_properties(lintian_check_sees_a_finding PROPERTIES LABELS unit)
  # copy-sources and build-deb on a small git checkout, with a stand-in
  # dpkg-buildpackage that passes or fails (where git is: a package's
  # build has none).
  if(VESPRANDEL_GIT)
    add_test(NAME packaging_scripts
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/packaging_scripts_test.sh
        ${PROJECT_SOURCE_DIR}/packaging ${CMAKE_CURRENT_BINARY_DIR}/packaging_scripts)
    set_tests_properties(packaging_scripts PROPERTIES LABELS unit)
  endif()
  add_test(NAME quietly_says_why
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/quietly_test.sh ${CMAKE_CURRENT_SOURCE_DIR}/quietly.sh
      ${CMAKE_CURRENT_BINARY_DIR}/quietly)
  set_tests_properties(quietly_says_why PROPERTIES LABELS unit)
  add_test(NAME ci_run_says_why
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/ci_run_test.sh ${PROJECT_SOURCE_DIR}/.ci/run
      ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_BINARY_DIR}/ci_run)
  set_tests_properties(ci_run_says_why PROPERTIES LABELS unit)
  add_test(NAME bench_run_says_why
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/bench_run_test.sh ${PROJECT_SOURCE_DIR}/bench/run
      ${ten_and_three} ${CMAKE_CURRENT_BINARY_DIR}/bench_run)
  set_tests_properties(bench_run_says_why PROPERTIES LABELS unit)
  # The Windows console test's waits, on processes that end late or never
  # (no wine needed).
  find_program(VESPRANDEL_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(VESPRANDEL_PYTHON)
    add_test(NAME console_waits
      COMMAND ${VESPRANDEL_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/windows_console_test.py
        none none ${CMAKE_CURRENT_SOURCE_DIR}/transcripts ConsoleWaits)
    set_tests_properties(console_waits PROPERTIES LABELS unit TIMEOUT 300)
  endif()
  add_test(NAME install_deps
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/install_deps_test.sh
      ${PROJECT_SOURCE_DIR}/tools/install-deps ${CMAKE_CURRENT_BINARY_DIR}/install_deps)
  set_tests_properties(install_deps PROPERTIES LABELS unit)
  # And it sees a difference: a copy of install-deps whose apt-get takes
  # the recommended packages too, which says the same, fails it on the
  # rows' commands.
  add_test(NAME install_deps_sees_a_difference
    COMMAND sh -c "sed 's/ --no-install-recommends//' \"$1\" >\"$2.changed\" && \
      chmod +x \"$2.changed\" && ! cmp -s \"$1\" \"$2.changed\" && \
      sh \"$3\" ' commands ' sh \"$4\" \"$2.changed\" \"$2\"" sh
      ${PROJECT_SOURCE_DIR}/tools/install-deps ${CMAKE_CURRENT_BINARY_DIR}/install_deps_changed
      ${CMAKE_CURRENT_SOURCE_DIR}/fails_saying.sh ${CMAKE_CURRENT_SOURCE_DIR}/install_deps_test.sh)
  set_tests_properties(install_deps_sees_a_difference PROPERTIES LABELS unit)
  # The check of what a package's build compiled and ran, on small logs
  # with a fault each.
  add_test(NAME deb_build_log_sees_a_difference
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/deb_build_log_check_test.sh
      ${CMAKE_CURRENT_BINARY_DIR}/deb_build_log)
  set_tests_properties(deb_build_log_sees_a_difference PROPERTIES LABELS unit)
  # docs/packages.md's table names what packaging/shipped.txt lists for
  # each package; and that check sees a file left out, one too many, and
  # a row that holds "the same" as another kind of package.
  add_test(NAME shipped_docs
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/shipped_docs_test.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(shipped_docs PROPERTIES LABELS unit)
  add_test(NAME shipped_docs_sees_a_difference
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/shipped_docs_check_test.sh ${PROJECT_SOURCE_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/shipped_docs_check)
  set_tests_properties(shipped_docs_sees_a_difference PROPERTIES LABELS unit)
  # Every link of the documents resolves, to a file and a heading.
  add_test(NAME doc_links COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/doc_links_test.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(doc_links PROPERTIES LABELS unit)
endif()
