# fuzz_seeds into a folder that does not exist fails with status 1 and names
# the file it could not write; into an empty folder it writes as many seeds as
# it reports.
set(work ${WORK}/fuzz_seeds)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/seeds)

execute_process(COMMAND ${FUZZ_SEEDS} ${work}/missing
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(FIND "${err}" "fuzz_seeds: cannot write ${work}/missing/" at)
if(NOT rc EQUAL 1 OR NOT out STREQUAL "" OR NOT at EQUAL 0)
  message(FATAL_ERROR "fuzz_seeds into a missing folder: status ${rc}, output '${out}', errors '${err}'")
endif()

execute_process(COMMAND ${FUZZ_SEEDS} ${work}/seeds
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(GLOB written ${work}/seeds/*)
list(LENGTH written count)
if(NOT rc EQUAL 0 OR count EQUAL 0 OR NOT out STREQUAL "${count} seeds written to ${work}/seeds\n")
  message(FATAL_ERROR "fuzz_seeds: status ${rc}, ${count} files, output '${out}', errors '${err}'")
endif()
file(REMOVE_RECURSE ${work})
