# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Removes what `cmake --install` put in place, as its manifest lists it,
# and the folders that the install made and that are left empty: the
# program's own documentation folder, and the documentation and manual
# section folders where nothing else is in them (a fresh Debian's
# /usr/local has neither). Never a folder such as bin/, which the system
# keeps even when empty.
#   cmake -DMANIFEST=build/install_manifest.txt -DDOCDIR=share/doc/vesprandel
#         -DMANDIR=share/man -P cmake/uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} is missing (it is written by `cmake --install`)")
endif()
file(STRINGS "${MANIFEST}" files)
set(folders "")
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  while(folder MATCHES "/.")
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
# A folder before the one that holds it (a path sorts after its prefix).
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
get_filename_component(docs "${DOCDIR}" DIRECTORY)
foreach(folder IN LISTS folders)
  foreach(ours "${DOCDIR}" "${docs}" "${MANDIR}/man1")
    string(LENGTH "${folder}" length)
    string(LENGTH "/${ours}" ours_length)
    if(length LESS ours_length)
      continue()
    endif()
    math(EXPR at "${length} - ${ours_length}")
    string(SUBSTRING "${folder}" ${at} -1 tail)
    if(NOT tail STREQUAL "/${ours}" OR NOT IS_DIRECTORY "${folder}")
      continue()
    endif()
    file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(NOT left)
      message(STATUS "Removing the empty folder ${folder}")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endforeach()
endforeach()
