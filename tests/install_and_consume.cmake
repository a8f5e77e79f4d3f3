# Installs the build into a fresh prefix under WORK, checks the headers'
# layout and the installed hostcall, then configures, builds and runs the
# consumer project (tests/consumer) against that prefix with find_package,
# with the build's own compiler and flags.
function(run what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})

run("install" ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
foreach(header host/extend.h dos/int2f.h shell/shell.h convert/convert.h)
  if(NOT EXISTS ${prefix}/include/shellcpx/${header})
    message(FATAL_ERROR "not installed: include/shellcpx/${header}")
  endif()
endforeach()

run("the installed hostcall" ${prefix}/bin/hostcall -e "? IS_SHELL()")
if(NOT out STREQUAL ".T.\n")
  message(FATAL_ERROR "the installed hostcall printed: ${out}")
endif()

run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/build -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DSHELLCPX_VERSION=${VERSION})
run("building the consumer" ${CMAKE_COMMAND} --build ${WORK}/build)
run("the consumer" ${WORK}/build/consumer)
if(NOT out STREQUAL "converted\n")
  message(FATAL_ERROR "the consumer printed: ${out}")
endif()
file(REMOVE_RECURSE ${WORK})
