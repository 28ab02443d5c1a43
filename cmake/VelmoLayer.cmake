# velmo_add_layer(<name> [DEPS <targets>...] [PRIVATE_HEADERS <file names>...])
# One library target per layer folder, made of every source in it, with the alias Velmo::<name>.
# Sources are globbed so that adding a unit to a layer needs no edit here. Every header is
# installed except the PRIVATE_HEADERS, which only the layer's own sources include, into a folder
# of the layer's own under include/velmo (include/velmo/geomap/core for geomap/core), so that no
# generic name (Clipboard.h) lies beside another project's. A consumer may name a header by its
# folder ("velmo/platform/Clipboard.h") or by itself, as the libraries' own headers do.
function(velmo_add_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_HEADERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(public_headers ${headers})
  foreach(private ${ARG_PRIVATE_HEADERS})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${private})
      message(FATAL_ERROR "velmo_add_layer(${name}): no private header ${private}")
    endif()
    list(REMOVE_ITEM public_headers ${CMAKE_CURRENT_SOURCE_DIR}/${private})
  endforeach()
  if(sources)
    add_library(velmo_${name} STATIC ${sources} ${headers})
    set(scope PUBLIC)
    set_target_properties(velmo_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()  # a layer whose units are all still to come
    add_library(velmo_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(Velmo::${name} ALIAS velmo_${name})
  set_target_properties(velmo_${name} PROPERTIES EXPORT_NAME ${name})
  velmo_header_folder(folder)
  target_include_directories(velmo_${name} ${scope}
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${folder}>)
  target_link_libraries(velmo_${name} ${scope} ${ARG_DEPS})
  install(TARGETS velmo_${name} EXPORT VelmoTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
endfunction()

# velmo_header_folder(<variable>)
# The folder below the include directory that holds the installed headers of the layer whose
# CMakeLists.txt calls it: velmo/ followed by the layer's path in the source tree.
function(velmo_header_folder variable)
  file(RELATIVE_PATH layer_path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(${variable} velmo/${layer_path} PARENT_SCOPE)
endfunction()

# velmo_add_test_suite(<layer> DEPS <targets>... [GUI])
# One test executable per layer: every tests/<layer>/*.cpp, linked with GoogleTest.
# Tests are discovered when ctest runs, so GUI suites list their tests under the same display.
function(velmo_add_test_suite layer)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${layer} ${sources})
  target_link_libraries(test_${layer} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(test_${layer} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/main.cpp)
    target_link_libraries(test_${layer} PRIVATE GTest::gtest_main)
  endif()
  # The library suites paint into images only: they need no display server.
  gtest_discover_tests(test_${layer} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${layer} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
