# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Run by cpack twice, so that a zip's bytes depend on neither the builder's
# umask nor the order in which its file system lists a folder. Before
# packing, every staged directory gets 0755, since install() creates
# directories through the umask (files get their modes from install()
# itself). After packing, each zip is written again by CMake's own archiver
# with its members in sorted order: CPack adds them as the folder lists
# them, which differs between file systems (ext4 and tmpfs, say).
if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(path IN LISTS staged ITEMS "${CPACK_TEMPORARY_DIRECTORY}")
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  return()
endif()

# file(GLOB) sorts what it finds.
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
file(GLOB_RECURSE members RELATIVE "${top}" "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${package}" --format=zip -- ${members}
    WORKING_DIRECTORY "${top}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot write ${package} again in sorted order")
  endif()
endforeach()
