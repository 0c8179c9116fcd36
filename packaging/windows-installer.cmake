# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Run by cpack after the zip is packed: the installer (.msi) of the same
# staged files, beside it, built by wixl from windows-installer.wxs.
#
# Windows tells versions apart by their product code and an installer by
# its package code: the first is derived from the version, the second from
# the version and the staged files' contents; the upgrade code, which ties
# the versions together, never changes, nor do the components' (each of
# which always installs the same files in the same place).
if(NOT DEFINED CPACK_PACKAGE_FILES)
  return()  # before packing
endif()
# (In capitals, as Windows Installer writes a GUID.)
set(UPGRADE_CODE 6B1C3E52-5F4A-4D0E-9A7E-2F61C0D8B417)
string(UUID product_code NAMESPACE ${UPGRADE_CODE} NAME "product ${CPACK_PACKAGE_VERSION}"
  TYPE SHA1 UPPER)
file(GLOB staged_files RELATIVE "${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}/*")
set(contents "")
foreach(name IN LISTS staged_files)
  file(SHA256 "${CPACK_TEMPORARY_DIRECTORY}/${name}" hash)
  string(APPEND contents "${name} ${hash}\n")
endforeach()
string(UUID package_code NAMESPACE ${UPGRADE_CODE}
  NAME "package ${CPACK_PACKAGE_VERSION}\n${contents}" TYPE SHA1 UPPER)
set(defines "")
foreach(component Program Texts Shortcut)
  string(UUID guid NAMESPACE ${UPGRADE_CODE} NAME "component ${component}" TYPE SHA1 UPPER)
  list(APPEND defines -D ${component}Guid=${guid})
endforeach()
get_filename_component(zip_folder "${CPACK_TEMPORARY_DIRECTORY}" NAME)
set(installer "${CPACK_PACKAGE_DIRECTORY}/${zip_folder}.msi")
# The texts' files, each that packaging/shipped.txt lists for Windows but
# the program (whose own component is in the .wxs), the first the key of
# their component.
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/shipped.cmake")
vesprandel_shipped(windows shipped)
set(texts "")
set(key " KeyPath=\"yes\"")
foreach(item IN LISTS shipped)
  vesprandel_shipped_fields(${item})
  if(NOT FROM STREQUAL "program")
    string(APPEND texts "            <File Id=\"${PLACE}\" Name=\"${PLACE}\" \
Source=\"$(var.Staged)/${PLACE}\"${key}/>\n")
    set(key "")
  endif()
endforeach()
string(STRIP "${texts}" texts)
file(READ "${CMAKE_CURRENT_LIST_DIR}/windows-installer.wxs" wxs)
string(REPLACE "@TEXTS@" "            ${texts}" wxs "${wxs}")
set(source "${CPACK_PACKAGE_DIRECTORY}/windows-installer.wxs")
file(WRITE "${source}" "${wxs}")
# wixl takes a file's path as relative to the .wxs (and no absolute one).
file(RELATIVE_PATH staged "${CPACK_PACKAGE_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}")
file(RELATIVE_PATH icon "${CPACK_PACKAGE_DIRECTORY}" "${VESPRANDEL_ICON}")
# wixl stamps the installer with the time, draws its package code at
# random, and dates each file by its own: so every staged file is dated,
# and wixl told the time, by the last commit (SOURCE_DATE_EPOCH, as cpack
# has it), and msibuild gives the summary the derived package code.
string(TIMESTAMP when "%Y-%m-%d %H:%M:%S" UTC)
execute_process(COMMAND touch -d "${when}" ${staged_files}
  WORKING_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND "${VESPRANDEL_FAKETIME}" -f "${when}" "${VESPRANDEL_WIXL}" --arch x64
    --output "${installer}"
    -D Version=${CPACK_PACKAGE_VERSION} -D ProductCode=${product_code} -D UpgradeCode=${UPGRADE_CODE}
    -D "Description=${VESPRANDEL_DESCRIPTION}" -D Homepage=${VESPRANDEL_HOMEPAGE}
    -D "Staged=${staged}" -D "Icon=${icon}" ${defines}
    "${source}"
  COMMAND_ERROR_IS_FATAL ANY)
# wixl leaves the File table's versions empty: the program's is its
# version resource's, by which Windows Installer decides whether to
# replace a copy already there. (The summary's options last: -s takes
# what follows it.)
execute_process(
  COMMAND "${VESPRANDEL_FAKETIME}" -f "${when}" "${VESPRANDEL_MSIBUILD}" "${installer}"
    -q "UPDATE `File` SET `Version` = '${CPACK_PACKAGE_VERSION}.0' WHERE `File` = 'vesprandel.exe'"
    -s "Vesprandel ${CPACK_PACKAGE_VERSION}: ${VESPRANDEL_DESCRIPTION}" "the Vesprandel authors"
    "x64;1033" "{${package_code}}"
  COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "CPack: - installer: ${installer} generated.")
