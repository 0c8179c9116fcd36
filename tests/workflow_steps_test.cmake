# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The workflow of a build's preset runs every test the build defines, but
# the exhaustive proof (CI runs it as a step of its own): a test step left
# out of CMakePresets.json, or a filter that leaves a label out, would drop
# those tests from CI unseen. ctest itself says which tests each step runs.
#   cmake -DPRESET=NAME -DSOURCE=DIR -DBUILD=DIR -DCTEST=ctest -P workflow_steps_test.cmake
file(READ ${SOURCE}/CMakePresets.json presets)

# The tests a ctest command lists, one name per element.
function(listed out)
  execute_process(COMMAND ${CTEST} ${ARGN} -N WORKING_DIRECTORY ${SOURCE}
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest ${ARGN} -N failed: ${errors}${listing}")
  endif()
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
  # Where the preset's tests are: this build's folder, or another's.
  string(REGEX MATCH "Test project ([^\n]+)" project "${listing}")
  set(${out}_project "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The workflow whose configure step is this build's preset.
string(JSON workflows LENGTH "${presets}" workflowPresets)
math(EXPR last "${workflows} - 1")
set(workflow "")
foreach(index RANGE ${last})
  string(JSON first GET "${presets}" workflowPresets ${index} steps 0 name)
  if(first STREQUAL PRESET)
    string(JSON workflow GET "${presets}" workflowPresets ${index} name)
    set(found ${index})
    break()
  endif()
endforeach()
if(NOT workflow)
  message(FATAL_ERROR "no workflow of CMakePresets.json configures the preset ${PRESET}")
endif()

listed(defined --test-dir ${BUILD} --label-exclude exhaustive)
string(JSON steps LENGTH "${presets}" workflowPresets ${found} steps)
math(EXPR last "${steps} - 1")
set(run "")
foreach(index RANGE ${last})
  string(JSON type GET "${presets}" workflowPresets ${found} steps ${index} type)
  if(type STREQUAL "test")
    string(JSON step GET "${presets}" workflowPresets ${found} steps ${index} name)
    listed(by_step --preset ${step})
    file(REAL_PATH "${by_step_project}" project)
    file(REAL_PATH "${BUILD}" build)
    if(NOT project STREQUAL build)
      message(FATAL_ERROR "the test preset ${step} runs the tests of ${project}, not of ${build}")
    endif()
    list(APPEND run ${by_step})
  endif()
endforeach()

set(missing ${defined})
if(run)
  list(REMOVE_ITEM missing ${run})
endif()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "the workflow ${workflow} runs none of these tests of its build: ${missing}")
endif()
message(STATUS "the workflow ${workflow} runs every test of its build")
