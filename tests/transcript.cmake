# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Runs the program on one transcript's input and compares its standard output
# byte for byte, and its exit status, with the expected ones.
#   -DPROGRAM=path -DCASE=path/without/extension [-DEMULATOR=path] [-DCRLF=ON]
# With CRLF, every expected line end is CR LF, as a text stream writes it on
# Windows.
set(command ${PROGRAM})
if(EMULATOR)
  set(command ${EMULATOR} ${PROGRAM})
endif()
# Through a file: an output variable would have its CR LF turned into LF.
execute_process(COMMAND ${command}
  INPUT_FILE ${CASE}.in
  OUTPUT_FILE ${CASE_OUTPUT}
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
file(READ ${CASE_OUTPUT} output_bytes HEX)
file(READ ${CASE}.out expected)
file(READ ${CASE}.status expected_status)
string(STRIP "${expected_status}" expected_status)
if(CRLF)
  string(REPLACE "\n" "\r\n" expected "${expected}")
endif()
string(HEX "${expected}" expected_bytes)
if(NOT output_bytes STREQUAL expected_bytes)
  file(READ ${CASE_OUTPUT} output)
  message(FATAL_ERROR "standard output (in ${CASE_OUTPUT}) differs from ${CASE}.out:\n"
    "--- got ---\n${output}\n--- expected ---\n${expected}\n--- errors ---\n${errors}")
endif()
if(NOT status STREQUAL expected_status)
  message(FATAL_ERROR "exit status ${status}, expected ${expected_status}; errors:\n${errors}")
endif()
