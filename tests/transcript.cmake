# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# Runs the program on one transcript's input and compares its standard output
# and standard error byte for byte, and its exit status, with the expected
# ones (NAME.out, NAME.err, NAME.status). tests/run_transcripts.sh --bless
# writes them anew.
#   -DPROGRAM=path -DCASE=path/without/extension [-DEMULATOR=path] [-DCRLF=ON]
# With CRLF, every expected line end of standard output is CR LF, as a text
# stream writes it on Windows (the errors are written as they are).
set(command ${PROGRAM})
if(EMULATOR)
  set(command ${EMULATOR} ${PROGRAM})
endif()
# Under wine, wine's own lines are no part of the program's errors: its
# debug channels are silenced, and the lines of its loader (that it made a
# new prefix, say) dropped below.
if(EMULATOR MATCHES "wine")
  set(ENV{WINEDEBUG} -all)
endif()
# Through files: an output variable would have its CR LF turned into LF.
string(REGEX REPLACE "\\.got$" ".err.got" error_output ${CASE_OUTPUT})
execute_process(COMMAND ${command}
  INPUT_FILE ${CASE}.in
  OUTPUT_FILE ${CASE_OUTPUT}
  ERROR_FILE ${error_output}
  RESULT_VARIABLE status)
file(READ ${error_output} errors)
if(EMULATOR MATCHES "wine")
  while(errors MATCHES "^(.*\n)?wine: [^\n]*\n(.*)$")
    set(errors "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  endwhile()
  file(WRITE ${error_output} "${errors}")
endif()
file(READ ${CASE}.status expected_status)
string(STRIP "${expected_status}" expected_status)
foreach(stream out err)
  if(stream STREQUAL "out")
    set(got ${CASE_OUTPUT})
    set(what "standard output")
  else()
    set(got ${error_output})
    set(what "standard error")
  endif()
  file(READ ${got} got_bytes HEX)
  file(READ ${CASE}.${stream} expected)
  if(CRLF AND stream STREQUAL "out")
    string(REPLACE "\n" "\r\n" expected "${expected}")
  endif()
  string(HEX "${expected}" expected_bytes)
  if(NOT got_bytes STREQUAL expected_bytes)
    file(READ ${got} output)
    message(FATAL_ERROR "${what} (in ${got}) differs from ${CASE}.${stream} (exit status "
      "${status}):\n"
      "--- got ---\n${output}\n--- expected ---\n${expected}\n--- errors ---\n${errors}")
  endif()
endforeach()
if(NOT status STREQUAL expected_status)
  message(FATAL_ERROR "exit status ${status}, expected ${expected_status}; errors:\n${errors}")
endif()
