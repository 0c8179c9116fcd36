# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The web page (labels unit and browser): its parts in node, and the page
# in three engines beside the console program. Included by tests/CMakeLists.txt.

# The web page in headless Chromium, beside the console program at a
# pseudo-terminal: the same keys must give the same screen. The program
# compared with is the native one, built from the same sources by the
# host's compiler in this build's native/ folder before the browser tests
# run (a test of its own that they need), unless one is named.
if(EMSCRIPTEN)
  set(VESPRANDEL_NATIVE_PROGRAM "" CACHE FILEPATH
    "The native program that the web page is compared with (empty: built here)")
  set(native_program ${VESPRANDEL_NATIVE_PROGRAM})
  if(NOT native_program)
    set(native ${CMAKE_BINARY_DIR}/native)
    set(native_program ${native}/vesprandel)
    add_test(NAME native_program
      COMMAND sh -c "\"$1\" -S \"$2\" -B \"$3\" -DVESPRANDEL_BUILD_TESTS=OFF >\"$3.log\" 2>&1 \
        && \"$1\" --build \"$3\" --target vesprandel >>\"$3.log\" 2>&1 || { cat \"$3.log\"; exit 1; }"
        sh ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR} ${native})
    set_tests_properties(native_program PROPERTIES LABELS browser FIXTURES_SETUP native_program)
  endif()
  add_test(NAME page_size
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/page_size_test.sh ${PROJECT_SOURCE_DIR}/docs/costs.md
      ${CMAKE_BINARY_DIR}/web)
  set_tests_properties(page_size PROPERTIES LABELS unit)
  add_test(NAME page_size_sees_a_difference
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/page_size_check_test.sh
      ${CMAKE_CURRENT_SOURCE_DIR}/page_size_test.sh ${CMAKE_CURRENT_BINARY_DIR}/page_size_check)
  set_tests_properties(page_size_sees_a_difference PROPERTIES LABELS unit)
  add_test(NAME page_update
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/page_update_test.sh ${VESPRANDEL_NODE}
      ${PROJECT_SOURCE_DIR}/web/assemble.js ${VESPRANDEL_ESBUILD} $<TARGET_FILE:vesprandel_web>
      ${PROJECT_SOURCE_DIR}/web ${CMAKE_CURRENT_BINARY_DIR}/page_update)
  set_tests_properties(page_update PROPERTIES LABELS unit)
  # The page's script, part by part, in node: its bookkeeping, and its
  # handling of the module it embeds. A loop that never ends hangs node,
  # which only the timeout stops.
  add_test(NAME page_parts
    COMMAND ${VESPRANDEL_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/page/lines.test.mjs
      ${CMAKE_CURRENT_SOURCE_DIR}/page/program.test.mjs)
  set_tests_properties(page_parts PROPERTIES LABELS unit TIMEOUT 60
    ENVIRONMENT VESPRANDEL_WEB_MODULE=$<TARGET_FILE:vesprandel_web>)
  if(CMAKE_GENERATOR MATCHES "Unix Makefiles")
    add_test(NAME page_sources
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/page_sources_test.sh ${CMAKE_MAKE_PROGRAM}
        ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/web)
    set_tests_properties(page_sources PROPERTIES LABELS unit)
  endif()
  # Each engine's profile, caches and downloads in this build tree, not in
  # the user's home or /tmp: the tests leave nothing behind.
  function(vesprandel_browser_home test engine)
    set(home ${CMAKE_BINARY_DIR}/browser-home/${engine})
    file(MAKE_DIRECTORY ${home}/tmp)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      HOME=${home} TMPDIR=${home}/tmp XDG_CONFIG_HOME=${home}/.config
      XDG_CACHE_HOME=${home}/.cache XDG_DATA_HOME=${home}/.local/share)
  endfunction()
  find_program(VESPRANDEL_CHROMIUM NAMES chromium chromium-browser)
  find_program(VESPRANDEL_CHROMEDRIVER chromedriver)
  # Debian's selenium is for Debian's own python3, which need not be the
  # first on PATH.
  set(VESPRANDEL_SELENIUM_PYTHON "")
  foreach(python /usr/bin/python3 python3)
    execute_process(COMMAND ${python} -c "import selenium"
      RESULT_VARIABLE no_selenium OUTPUT_QUIET ERROR_QUIET)
    if(no_selenium EQUAL 0)
      set(VESPRANDEL_SELENIUM_PYTHON ${python})
      break()
    endif()
  endforeach()
  # The browser tests' own helpers on cases they must refuse: the waits for
  # the console program (stand-ins that answer late or never) and the
  # contrast ratio.
  if(VESPRANDEL_SELENIUM_PYTHON)
    add_test(NAME browser_helpers
      COMMAND ${VESPRANDEL_SELENIUM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/browser/helpers_test.py)
    set_tests_properties(browser_helpers PROPERTIES LABELS unit TIMEOUT 300)
  endif()
  if(VESPRANDEL_CHROMIUM AND VESPRANDEL_CHROMEDRIVER AND VESPRANDEL_SELENIUM_PYTHON)
    add_test(NAME browser
      COMMAND ${VESPRANDEL_SELENIUM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/browser_test.py
        --page ${CMAKE_BINARY_DIR}/web/index.html
        --native ${native_program}
        --transcripts ${CMAKE_CURRENT_SOURCE_DIR}/transcripts
        --screenshot ${CMAKE_BINARY_DIR}/ten-and-three.png
        --chromium ${VESPRANDEL_CHROMIUM}
        --chromedriver ${VESPRANDEL_CHROMEDRIVER}
        --axe ${PROJECT_SOURCE_DIR}/node_modules/axe-core/axe.min.js)
    # One engine at a time: the timed rows measure a browser that has the
    # machine to itself.
    set_tests_properties(browser PROPERTIES LABELS browser TIMEOUT 600
      FIXTURES_REQUIRED native_program RESOURCE_LOCK browser)
    vesprandel_browser_home(browser chromium)
    add_test(NAME package
      COMMAND ${package_test} web ${CMAKE_BINARY_DIR} ${VESPRANDEL_SELENIUM_PYTHON}
        ${CMAKE_CURRENT_SOURCE_DIR}/browser_test.py
        --native ${native_program}
        --transcripts ${CMAKE_CURRENT_SOURCE_DIR}/transcripts
        --screenshot ${CMAKE_BINARY_DIR}/package-ten-and-three.png
        --chromium ${VESPRANDEL_CHROMIUM}
        --chromedriver ${VESPRANDEL_CHROMEDRIVER})
    set_tests_properties(package PROPERTIES LABELS "install;browser"
      FIXTURES_REQUIRED native_program)
    vesprandel_browser_home(package chromium-package)
  else()
    message(STATUS "No browser tests: they need chromium, chromedriver and python3-selenium")
  endif()
  # The same tables in the other engines people use: Firefox (ESR), over
  # WebDriver BiDi through npm's puppeteer-core, and WebKit (Safari's
  # engine) through WebKitGTK's driver and MiniBrowser, in a window of
  # Xvfb's. Both run the tables of keys and transcripts, and every row that
  # needs nothing only Chromium's driver has (the test says which it leaves
  # out, and why).
  set(tables Page.test_ten_and_three Page.test_transcripts_as_at_a_terminal
    Page.test_keys_as_at_a_terminal Page.test_page_as_people_use_it
    Page.test_messages_stand_apart_in_their_own_colour
    Page.test_run_again_after_a_report_and_after_a_stop Page.test_page_is_ready_for_keys)
  set(engine_arguments --page ${CMAKE_BINARY_DIR}/web/index.html --native ${native_program}
    --transcripts ${CMAKE_CURRENT_SOURCE_DIR}/transcripts)
  find_program(VESPRANDEL_FIREFOX NAMES firefox-esr firefox NO_CMAKE_FIND_ROOT_PATH)
  set(puppeteer ${PROJECT_SOURCE_DIR}/node_modules/puppeteer-core)
  if(VESPRANDEL_FIREFOX AND EXISTS ${puppeteer}/package.json AND VESPRANDEL_SELENIUM_PYTHON)
    add_test(NAME browser.firefox
      COMMAND ${VESPRANDEL_SELENIUM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/browser_test.py
        --engine firefox --firefox ${VESPRANDEL_FIREFOX} --puppeteer ${puppeteer}
        --node ${VESPRANDEL_NODE} ${engine_arguments}
        --screenshot ${CMAKE_BINARY_DIR}/firefox-ten-and-three.png ${tables})
    set_tests_properties(browser.firefox PROPERTIES LABELS browser TIMEOUT 600
      FIXTURES_REQUIRED native_program RESOURCE_LOCK browser)
    vesprandel_browser_home(browser.firefox firefox)
  else()
    message(STATUS "No Firefox tests: they need firefox-esr, python3-selenium and npm's \
puppeteer-core (tools/install-deps ci)")
  endif()
  find_program(VESPRANDEL_WEBKITDRIVER WebKitWebDriver NO_CMAKE_FIND_ROOT_PATH)
  find_program(VESPRANDEL_XVFB_RUN xvfb-run NO_CMAKE_FIND_ROOT_PATH)
  file(GLOB minibrowsers /usr/lib/*/webkit2gtk-4.*/MiniBrowser)
  list(SORT minibrowsers ORDER DESCENDING)
  if(VESPRANDEL_WEBKITDRIVER AND VESPRANDEL_XVFB_RUN AND minibrowsers AND VESPRANDEL_SELENIUM_PYTHON)
    list(GET minibrowsers 0 minibrowser)
    add_test(NAME browser.webkit
      COMMAND ${VESPRANDEL_XVFB_RUN} -a ${VESPRANDEL_SELENIUM_PYTHON}
        ${CMAKE_CURRENT_SOURCE_DIR}/browser_test.py
        --engine webkit --minibrowser ${minibrowser} --webkitdriver ${VESPRANDEL_WEBKITDRIVER}
        ${engine_arguments} --screenshot ${CMAKE_BINARY_DIR}/webkit-ten-and-three.png ${tables})
    set_tests_properties(browser.webkit PROPERTIES LABELS browser TIMEOUT 600
      FIXTURES_REQUIRED native_program RESOURCE_LOCK browser)
    vesprandel_browser_home(browser.webkit webkit)
  else()
    message(STATUS "No WebKit tests: they need webkit2gtk-driver, xvfb, xauth and python3-selenium")
  endif()
else()
  # The page's bookkeeping needs neither the module nor a browser: any
  # build with node runs its tests.
  find_program(VESPRANDEL_NODE NAMES node nodejs)
  if(VESPRANDEL_NODE)
    add_test(NAME page_lines
      COMMAND ${VESPRANDEL_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/page/lines.test.mjs)
    set_tests_properties(page_lines PROPERTIES LABELS unit TIMEOUT 60)
  endif()
endif()
