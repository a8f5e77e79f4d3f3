# Runs hostcall on examples/NAME.prg from the top of the tree and compares its
# standard output with examples/NAME.out; when examples/NAME.trace is there
# too, compares the standard error of a --trace run with it. An example
# without NAME.out is skipped.
if(NOT EXISTS ${ROOT}/examples/${NAME}.out)
  message("no expected output: examples/${NAME}.out")
  return()
endif()

function(check expected_file what)
  list(JOIN ARGN " " command)
  file(READ ${ROOT}/examples/${expected_file} expected)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "hostcall ${command} exited with ${rc}:\n${err}")
  endif()
  if(NOT "${${what}}" STREQUAL "${expected}")
    message(FATAL_ERROR "examples/${expected_file} differs; hostcall ${command} gave:\n${${what}}")
  endif()
endfunction()

execute_process(COMMAND ${HOSTCALL} examples/${NAME}.prg WORKING_DIRECTORY ${ROOT}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
check(${NAME}.out out examples/${NAME}.prg)

if(EXISTS ${ROOT}/examples/${NAME}.trace)
  execute_process(COMMAND ${HOSTCALL} --trace examples/${NAME}.prg WORKING_DIRECTORY ${ROOT}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(trace "${err}")
  set(err "")
  check(${NAME}.trace trace --trace examples/${NAME}.prg)
endif()
