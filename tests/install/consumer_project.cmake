# Installs the build tree VELMO_BUILD into PREFIX, checks what was installed, then configures,
# builds and runs the consumer project against it, and builds the same program once more through
# pkg-config alone (without the widget). Any failing step fails the test with its output.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(core_output "lat -5\\.000000 lon 5\\.000000\nwaypoints 1\n")

file(REMOVE_RECURSE ${PREFIX} ${CONSUMER_BUILD})
run(${CMAKE_COMMAND} --install ${VELMO_BUILD} --prefix ${PREFIX})
foreach(private KVL_geomap_calibration_solver.h KVL_geomap_calibration_models.h
    KVL_geomap_interchange_fields.h StretchTransfer.h)
  file(GLOB_RECURSE found ${PREFIX}/include/${private})
  if(found)
    message(FATAL_ERROR "the internal header ${private} was installed")
  endif()
endforeach()
# Each layer's headers in a folder of its own, none flat in include/velmo.
file(GLOB flat ${PREFIX}/include/velmo/*.h)
if(flat)
  message(FATAL_ERROR "headers installed outside their layer's folder: ${flat}")
endif()
foreach(header base/KVL_stringl.h geo/KVL_geoellipsoids.h numerics/KVL_matrix.h
    geomap/core/KVL_geomap_calibration.h)
  list(APPEND installed include/velmo/${header})
endforeach()
list(APPEND installed ${BINDIR}/geomap)
foreach(module base geo numerics geomap-core)
  list(APPEND installed ${LIBDIR}/pkgconfig/velmo-${module}.pc)
endforeach()
if(WITH_GUI)
  list(APPEND installed ${BINDIR}/velmo ${BINDIR}/velmo-mapview include/velmo/platform/Clipboard.h
    include/velmo/geomap/KVL_geomap.h)
endif()
if(WITH_DESIGNER)
  list(APPEND installed ${LIBDIR}/qt6/plugins/designer/libvelmo_geomap_designer.so)
endif()
foreach(file ${installed})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${CONSUMER_BUILD} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${PREFIX} -DWITH_GUI=${WITH_GUI})
run(${CMAKE_COMMAND} --build ${CONSUMER_BUILD})
run(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${CONSUMER_BUILD}/velmo_consumer)
set(expected "${core_output}")
if(WITH_GUI)
  string(APPEND expected "map 500 x 400, GeoMap: empty, magnification 2\\.0\n")
endif()
if(NOT last_output MATCHES "^${expected}$")
  message(FATAL_ERROR "unexpected output of the consumer: ${last_output}")
endif()

# The Qt-free libraries through pkg-config: compile flags and libraries in link order, from the
# prefix that was installed to (and pugixml from the system).
set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
run(${PKG_CONFIG} --cflags --libs velmo-geomap-core)
separate_arguments(flags UNIX_COMMAND "${last_output}")
run(${CXX} -std=c++20 ${CONSUMER_SOURCE}/main.cpp ${flags} -o ${CONSUMER_BUILD}/velmo_pc_consumer)
run(${CONSUMER_BUILD}/velmo_pc_consumer)
if(NOT last_output MATCHES "^${core_output}$")
  message(FATAL_ERROR "unexpected output of the pkg-config consumer: ${last_output}")
endif()
