# The keys that the page reads by name against the columns that vlexport
# writes: an image of every cartridge made by vlmkdemo, exported with
# vlexport -j into one directory, checked by vlwebmanifest --check.
#   cmake -DBIN=<bin dir> -DWORK=<work dir> [-DEXE_SUFFIX=.exe] -P page_keys.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/export)
foreach(game 6 5 3 12)
  execute_process(COMMAND ${BIN}/vlmkdemo${EXE_SUFFIX} ${game} ${WORK}/vl${game}demo.smc RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vlmkdemo ${game}: ${status}")
  endif()
  execute_process(COMMAND ${BIN}/vlexport${EXE_SUFFIX} -j ${WORK}/vl${game}demo.smc ${WORK}/export RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vlexport -j on the image of ${game}: ${status}")
  endif()
endforeach()
execute_process(COMMAND ${BIN}/vlwebmanifest${EXE_SUFFIX} --check ${WORK}/export RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The page reads keys that the reports do not have (above).")
endif()
