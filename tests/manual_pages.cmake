# Every manual page in man/ renders without a warning, with groff's
# warnings all on and with man itself.
#   cmake -DPAGES_DIR=... -DGROFF=... -DMAN=... -P manual_pages.cmake
file(GLOB pages ${PAGES_DIR}/*.1)
if(pages STREQUAL "")
  message(FATAL_ERROR "no manual pages in ${PAGES_DIR}")
endif()
if(NOT GROFF)
  # Reported as skipped by ctest (SKIP_RETURN_CODE).
  message("groff is not installed: the pages are not checked")
  cmake_language(EXIT 77)
endif()
foreach(page IN LISTS pages)
  execute_process(COMMAND ${GROFF} -ww -man -z ${page}
    RESULT_VARIABLE rc ERROR_VARIABLE warnings)
  if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
    message(SEND_ERROR "${page}: groff: ${rc}\n${warnings}")
  endif()
  # In an ASCII locale and in a UTF-8 one: the pages fall back to ASCII
  # for the few Japanese characters they show.
  foreach(locale C C.UTF-8)
    if(MAN)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${locale} MANWIDTH=80 ${MAN} -l --warnings ${page}
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE warnings)
      if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
        message(SEND_ERROR "${page}: man (${locale}): ${rc}\n${warnings}")
      endif()
    endif()
  endforeach()
endforeach()
list(LENGTH pages count)
message(STATUS "${count} manual pages checked")
