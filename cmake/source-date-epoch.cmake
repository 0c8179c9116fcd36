# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The time every file a build writes carries, so that two builds of one
# commit give the same bytes: SOURCE_DATE_EPOCH where it is set, else the
# last commit's time; a source tarball has no history, but its files carry
# the commit's time. Used when configuring and again when packing.
function(vesprandel_source_date_epoch source_dir out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  # Only the tree's own history: a tarball unpacked inside another git
  # checkout must not take that one's time.
  set(no_history 1)
  if(EXISTS ${source_dir}/.git)
    execute_process(COMMAND git log -1 --format=%ct
      WORKING_DIRECTORY ${source_dir}
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE no_history ERROR_QUIET)
  endif()
  if(NOT no_history EQUAL 0 OR epoch STREQUAL "")
    file(TIMESTAMP ${source_dir}/CMakeLists.txt epoch "%s" UTC)
  endif()
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()
