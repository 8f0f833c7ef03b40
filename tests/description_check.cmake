# Compiles tests/description_checks.cpp with one CHECK_ case: the case
# MATCHING must compile; every other must fail with a message that names
# the rule (RULE) and the key (KEY, a regular expression each), of at most
# MAX_LINES lines.
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -DCASE=... -DRULE=... -DKEY=... -DMAX_LINES=... -P description_check.cmake
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${SOURCE_DIR} -DCHECK_${CASE}=1
    ${SOURCE_DIR}/tests/description_checks.cpp
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(APPEND err "${out}")
if(CASE STREQUAL "MATCHING")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the well-formed description does not compile:\n${err}")
  endif()
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "the mistake ${CASE} compiles")
endif()
foreach(part RULE KEY)
  if(NOT err MATCHES "${${part}}")
    message(FATAL_ERROR "the message does not name the ${part} \"${${part}}\":\n${err}")
  endif()
endforeach()
string(REGEX MATCHALL "\n" line_ends "${err}")
list(LENGTH line_ends lines)
if(lines GREATER MAX_LINES)
  message(FATAL_ERROR "the message takes ${lines} lines, more than ${MAX_LINES}:\n${err}")
endif()
message(STATUS "${CASE}: ${lines} lines\n${err}")
