# One short fuzz run: a fresh corpus directory, the target's own seeds
# written into it, the extra seeds (a directory, or none) read beside it,
# a fixed number of inputs from a fixed seed. Mutations taken from the
# values that the programs compare are left out (-use_cmp=0): those
# include the inode numbers of the files and the names of the run's
# directory, which differ from run to run, and without them the same run
# gives the same inputs every time.
#   cmake -DTARGET=... -DDIR=... -DRUNS=... -DSEEDS=... -P run_fuzz.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/corpus ${DIR}/seeds)
set(ENV{VL_FUZZ_SEED_DIR} ${DIR}/seeds)
set(corpora ${DIR}/corpus ${DIR}/seeds)
if(SEEDS)
  list(APPEND corpora ${SEEDS})
endif()
execute_process(COMMAND ${TARGET} -runs=${RUNS} -seed=1 -use_cmp=0 -print_final_stats=1 -artifact_prefix=${DIR}/
    ${corpora}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzz run failed (${rc}); the input that did it is in ${DIR}/")
endif()
