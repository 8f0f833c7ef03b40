# Installs the build into a fresh prefix and checks the tree: every program
# of the suite in bin/ (and nothing else there), its manual page in
# share/man/man1/, and every manual page belonging to a program.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE_DIR=... -DEXE_SUFFIX=... -P install_tree.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

file(READ ${BUILD_DIR}/vl_programs.txt programs)
if(programs STREQUAL "")
  message(FATAL_ERROR "no programs in the build")
endif()
set(expected_bin "")
set(expected_man "")
foreach(p IN LISTS programs)
  list(APPEND expected_bin ${p}${EXE_SUFFIX})
  list(APPEND expected_man ${p}.1)
  if(NOT EXISTS ${SOURCE_DIR}/man/${p}.1)
    message(SEND_ERROR "${p} has no manual page man/${p}.1")
  endif()
endforeach()

file(GLOB bin RELATIVE ${PREFIX}/bin ${PREFIX}/bin/*)
file(GLOB man RELATIVE ${PREFIX}/share/man/man1 ${PREFIX}/share/man/man1/*)
foreach(kind bin man)
  list(SORT ${kind})
  list(SORT expected_${kind})
  if(NOT "${${kind}}" STREQUAL "${expected_${kind}}")
    message(SEND_ERROR "installed ${kind}: ${${kind}}\nexpected: ${expected_${kind}}")
  endif()
endforeach()
message(STATUS "installed: ${bin}; pages: ${man}")
