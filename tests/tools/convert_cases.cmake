# geomap convert, run by the geomap_case function of CMakeLists.txt (command line and messages)
# and by convert_files.cmake (conversions of files, checked against GDAL where it is installed).

geomap_case(convert_help ARGS convert --help INPUT "" OUTPUT_MATCHES
  "^usage: geomap convert IN OUT.*\\.jgw \\.bpw \\.wld.*\\.points.*\\.gpx.*\\.geojson.*--size WxH.*Exit status")
geomap_case(convert_no_files ARGS convert INPUT "" OUTPUT "" STATUS 2 STDERR "give the files IN and OUT")
geomap_case(convert_unknown_extension ARGS convert a.xml b.kml INPUT "" OUTPUT "" STATUS 2
  STDERR "\"b\\.kml\": unknown extension")
geomap_case(convert_xml_to_xml ARGS convert a.xml b.xml INPUT "" OUTPUT "" STATUS 2
  STDERR "one of the files must be a world file")
geomap_case(convert_model_from_xml ARGS convert a.xml b.jgw --model utm INPUT "" OUTPUT ""
  STATUS 2 STDERR "--model, --zone, --south and --ellipsoid go with a world file")
geomap_case(convert_world_needs_size ARGS convert a.jgw b.xml INPUT "" OUTPUT "" STATUS 2
  STDERR "give --size WxH")
geomap_case(convert_map_names_its_model ARGS convert a.map b.xml --model utm --zone 3 INPUT ""
  OUTPUT "" STATUS 2 STDERR "a \\.map names its own projection and datum")
geomap_case(convert_utm_needs_zone ARGS convert a.points b.xml --model utm INPUT "" OUTPUT ""
  STATUS 2 STDERR "--model utm needs --zone")
geomap_case(convert_missing_input ARGS convert no-such-file.gpx b.xml INPUT "" OUTPUT ""
  STATUS 1 STDERR "^geomap convert: no-such-file\\.gpx: cannot open\n$")

foreach(part calibration landmarks)
  add_test(NAME geomap.convert_${part}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:geomap> -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/data
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/convert_${part} -DPART=${part}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/convert_files.cmake)
  set_tests_properties(geomap.convert_${part} PROPERTIES LABELS tools)
endforeach()

# GDAL is a test oracle only (gdal-bin); without it the check is left out.
find_program(GDALINFO gdalinfo)
find_program(OGRINFO ogrinfo)
if(GDALINFO AND OGRINFO)
  add_test(NAME geomap.convert_gdal
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:geomap> -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/data
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/convert_gdal -DPART=gdal -DGDALINFO=${GDALINFO}
      -DOGRINFO=${OGRINFO} -P ${CMAKE_CURRENT_SOURCE_DIR}/convert_files.cmake)
  set_tests_properties(geomap.convert_gdal PROPERTIES LABELS tools)
endif()
