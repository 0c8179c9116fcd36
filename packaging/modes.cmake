# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Run by cpack twice, so that a package's bytes do not depend on the
# builder's umask: before packing, every staged directory gets 0755, since
# install() creates directories through the umask (files get their modes
# from install() itself); after packing, the members of a .deb's ar
# archive, which CPack gives the umask's modes too, get 0644, as dpkg-deb
# writes them.
if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  foreach(path IN LISTS staged)
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  file(CHMOD "${CPACK_TEMPORARY_DIRECTORY}" PERMISSIONS OWNER_READ OWNER_WRITE
    OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  return()
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  file(WRITE "${package}.mode" "100644  ")
  # Each member: a 60-byte header (the mode at bytes 40 to 47, the size at
  # 48 to 57), then its data, padded to an even length.
  set(at 8)
  while(at LESS size)
    file(READ "${package}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND dd "of=${package}" bs=1 "seek=${mode_at}" conv=notrunc status=none
      INPUT_FILE "${package}.mode" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot set the modes in ${package}")
    endif()
    math(EXPR at "${at} + 60 + ${member_size} + (${member_size} % 2)")
  endwhile()
  file(REMOVE "${package}.mode")
endforeach()
