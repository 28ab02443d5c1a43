# velmo_add_pkg_config(<layer> [REQUIRES <pkg-config modules>...])
# Installs velmo-<layer>.pc for a Qt-free layer, for builds that do not use CMake. The file is
# written when installing, so that its prefix is the one given to cmake --install. The libraries
# are static archives: whatever they link (the other layers, pugixml) is needed by every program
# that links them, so it is listed under Requires, not Requires.private.
function(velmo_add_pkg_config layer)
  cmake_parse_arguments(ARG "" "" "REQUIRES" ${ARGN})
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    message(FATAL_ERROR "velmo_add_pkg_config: the pkg-config files need relative install dirs")
  endif()
  string(REPLACE ";" " " requires "${ARG_REQUIRES}")
  string(REPLACE "_" "-" module ${layer})
  set(name ${layer})
  velmo_header_folder(header_folder)
  set(prefix "@prefix@")  # kept for the install step
  set(template ${CMAKE_CURRENT_BINARY_DIR}/velmo-${module}.pc.in)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/velmo.pc.in ${template} @ONLY)
  set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  install(CODE "
    get_filename_component(prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    configure_file(\"${template}\" \"${CMAKE_CURRENT_BINARY_DIR}/install/velmo-${module}.pc\" @ONLY)")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/install/velmo-${module}.pc DESTINATION ${pc_dir})
endfunction()
