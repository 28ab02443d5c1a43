# Installs the build tree VELMO_BUILD into PREFIX, then configures, builds and runs the consumer
# project against it. Any failing step fails the test with its output.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${CONSUMER_BUILD})
run(${CMAKE_COMMAND} --install ${VELMO_BUILD} --prefix ${PREFIX})
foreach(private KVL_geomap_calibration_solver.h KVL_geomap_memory.h KVL_geomap_interchange_fields.h
    StretchTransfer.h)
  if(EXISTS ${PREFIX}/include/velmo/${private})
    message(FATAL_ERROR "the internal header ${private} was installed")
  endif()
endforeach()
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${CONSUMER_BUILD} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${PREFIX} -DWITH_GUI=${WITH_GUI})
run(${CMAKE_COMMAND} --build ${CONSUMER_BUILD})
run(${CONSUMER_BUILD}/velmo_consumer)
if(NOT last_output MATCHES "lat -5\\.000000 lon 5\\.000000\nwaypoints 1\n")
  message(FATAL_ERROR "unexpected output of the consumer: ${last_output}")
endif()
