# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# What a package ships, as packaging/shipped.txt lists it: for each of its
# files, "PLACE|FROM|HOW" (HOW "-" where the list gives none), in the
# list's order.
#   vesprandel_shipped(PACKAGE OUT)
# Also run as a script by the Windows installer's build, with LIST given.
function(vesprandel_shipped package out)
  if(DEFINED VESPRANDEL_SHIPPED_LIST)
    set(list "${VESPRANDEL_SHIPPED_LIST}")
  else()
    set(list "${PROJECT_SOURCE_DIR}/packaging/shipped.txt")
  endif()
  file(STRINGS "${list}" lines REGEX "^${package} ")
  set(items "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REGEX REPLACE " +" ";" fields "${line}")
    list(LENGTH fields count)
    if(count LESS 3 OR count GREATER 4)
      message(FATAL_ERROR "${list}: '${line}' is not: package, place, from, and how")
    endif()
    list(GET fields 1 place)
    list(GET fields 2 from)
    set(how "-")
    if(count EQUAL 4)
      list(GET fields 3 how)
    endif()
    list(APPEND items "${place}|${from}|${how}")
  endforeach()
  if(NOT items)
    message(FATAL_ERROR "${list} lists nothing for the ${package} package")
  endif()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

# One item's fields, into PLACE, FROM and HOW (empty where the list gives
# none).
macro(vesprandel_shipped_fields item)
  string(REPLACE "|" ";" _fields "${item}")
  list(GET _fields 0 PLACE)
  list(GET _fields 1 FROM)
  list(GET _fields 2 HOW)
  if(HOW STREQUAL "-")
    set(HOW "")
  endif()
endmacro()
