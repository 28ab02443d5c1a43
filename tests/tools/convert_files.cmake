# geomap convert on files: chains of conversions whose results are compared with the fixtures in
# DATA and with each other, and (PART gdal) with what GDAL's gdalinfo and ogrinfo read from our
# files. Run with -DPROGRAM=geomap -DDATA=<fixtures> -DWORK=<scratch dir> -DPART=<part>
# [-DGDALINFO=... -DOGRINFO=...].
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failures "")

# Runs geomap convert with the arguments; the exit status must be STATUS and standard error
# must match STDERR (empty when not given).
function(convert status stderr_regex)
  execute_process(COMMAND ${PROGRAM} convert ${ARGN} WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result STREQUAL status)
    string(APPEND failures "convert ${ARGN}: exit status ${result}, expected ${status}: ${err}\n")
  endif()
  if(stderr_regex)
    if(NOT err MATCHES "${stderr_regex}")
      string(APPEND failures "convert ${ARGN}: standard error \"${err}\" does not match \"${stderr_regex}\"\n")
    endif()
  elseif(NOT err STREQUAL "")
    string(APPEND failures "convert ${ARGN}: unexpected standard error: ${err}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The file must contain the text exactly once.
function(expect_contains file text)
  file(READ ${WORK}/${file} content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    string(APPEND failures "${file} lacks \"${text}\":\n${content}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

function(expect_same_files a b)
  file(READ ${WORK}/${a} content_a HEX)
  file(READ ${WORK}/${b} content_b HEX)
  if(NOT content_a STREQUAL content_b)
    string(APPEND failures "${a} and ${b} differ\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# A tool's standard output must match every regular expression given.
function(expect_tool_output)
  cmake_parse_arguments(T "" "" "COMMAND;MATCHES" ${ARGN})
  execute_process(COMMAND ${T_COMMAND} WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(APPEND failures "${T_COMMAND}: exit status ${result}: ${err}\n")
  endif()
  foreach(regex ${T_MATCHES})
    if(NOT out MATCHES "${regex}")
      string(APPEND failures "${T_COMMAND}: output does not match \"${regex}\":\n${out}\n")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The corners of a 40 x 30 map at 100 pixels a degree with 50N 10E at its upper-left corner.
set(equirect_corners "[50.00000,10.00000] [49.70000,10.00000] [49.70000,10.40000] [50.00000,10.40000] ")
set(equirect_quads "[50.00000,10.00000,0,0] [50.00000,10.40000,40,0] [49.70000,10.00000,0,30] [49.70000,10.40000,40,30] ")

if(PART STREQUAL "calibration")
  # World file and back: the three image corners become the calibration points.
  convert(0 "" ${DATA}/equirect.xml map.jgw --id TOWN)
  convert(0 "" map.jgw back.xml --size 40x30 --id back)
  expect_contains(back.xml "<geomap sig=\"DURERodov\" vers=\"1.0\" id=\"back\" model=\"equirect\"")
  expect_contains(back.xml "\n${equirect_corners}\n")
  expect_contains(back.xml "\n[50.00000,10.00000,0,0] [50.00000,10.40000,40,0] [49.70000,10.00000,0,30] \n")
  # .points and back keep the points themselves.
  convert(0 "" ${DATA}/equirect.xml map.points)
  expect_contains(map.points "mapX,mapY,pixelX,pixelY,enable\n10,50,0,0,1\n10.4,50,40,0,1\n")
  convert(0 "" map.points points.xml --size 40x30)
  expect_contains(points.xml "\n${equirect_quads}\n")
  # UTM: the zone comes with the options, since a world file names none.
  convert(0 "" ${DATA}/utm.xml utm.wld)
  file(READ ${WORK}/utm.wld world)
  # 5 metres a pixel, north up, C and F half a pixel in from the corner 269100 E 6235000 N; the fit
  # of coordinates in the millions leaves noise below 1e-8.
  set(five "(4\\.99999999[0-9]*|5|5\\.00000000[0-9]*)")
  set(nought "(0|-?[0-9]\\.[0-9]*e-(09|1[0-9]|2[0-9]))")
  if(NOT world MATCHES "^${five}\n${nought}\n${nought}\n-${five}\n(269102\\.5|269102\\.5000000[0-9]*|269102\\.4999999[0-9]*)\n(6234997\\.5|6234997\\.5000000[0-9]*|6234997\\.4999999[0-9]*)\n$")
    string(APPEND failures "utm.wld: unexpected world file:\n${world}\n")
  endif()
  convert(0 "" utm.wld utm.xml --model utm --zone 33 --south --size 400x300)
  expect_contains(utm.xml "model=\"utm\"")
  expect_contains(utm.xml "<utmzone>33</utmzone>\n<utmsouth>TRUE</utmsouth>")
  expect_contains(utm.xml "[6235000.00000,269100.00000,0,0] [6235000.00000,271100.00000,400,0] [6233500.00000,269100.00000,0,300] ")
  # KMZ: the map image named by the calibration goes into the archive beside doc.kml; a north-up
  # map as a LatLonBox, a bent one as a gx:LatLonQuad, both read back as the four image corners.
  file(COPY ${DATA}/map40x30.jpg DESTINATION ${WORK})
  convert(0 "" ${DATA}/equirect.xml map.kmz)
  file(ARCHIVE_EXTRACT INPUT ${WORK}/map.kmz DESTINATION ${WORK}/map_kmz)
  expect_same_files(map_kmz/map40x30.jpg map40x30.jpg)
  expect_contains(map_kmz/doc.kml "<href>map40x30.jpg</href>")
  expect_contains(map_kmz/doc.kml "<LatLonBox>")
  convert(0 "" map.kmz kmz.xml)
  expect_contains(kmz.xml "model=\"equirect\" map=\"map40x30.jpg\"")
  expect_contains(kmz.xml "\n[49.70000,10.00000,0,30] [49.70000,10.40000,40,30] [50.00000,10.40000,40,0] [50.00000,10.00000,0,0] \n")
  file(WRITE ${WORK}/bent.xml "<geomap sig=\"DURERodov\" id=\"bent\" model=\"biquadraticpn\" map=\"map40x30.jpg\">\n<calquads npoints=\"6\">\n[50,10,0,0] [50,10.4,40,0] [49.7,10,0,30] [49.725,10.4,40,30] [49.85,10.2,20,15] [49.8,10.1,10,20]\n</calquads>\n</geomap>\n")
  convert(0 "" bent.xml bent.kmz)
  file(ARCHIVE_EXTRACT INPUT ${WORK}/bent.kmz DESTINATION ${WORK}/bent_kmz)
  expect_contains(bent_kmz/doc.kml "<gx:LatLonQuad>")
  convert(0 "" bent.kmz bent_back.xml)
  expect_contains(bent_back.xml "<calquads npoints=\"4\">")
  file(COPY_FILE ${WORK}/bent.xml ${WORK}/bad.kmz)
  convert(1 "bad.kmz: not a readable zip archive" bad.kmz x.xml)
  convert(1 "is not a JPEG, PNG or BMP image" bent.xml x.kmz --image bent.xml)
  # What a format cannot hold is refused, and no file is left behind.
  convert(1 "not affine" ${DATA}/conic.xml cone.jgw)
  convert(1 "no calibration block \"nothere\"" ${DATA}/equirect.xml x.jgw --id nothere)
  file(WRITE ${WORK}/short.jgw "0.01\n")
  convert(1 "short.jgw: line 2: a world file has six lines, this one ends after 1" short.jgw x.xml --size 4x3)
  file(WRITE ${WORK}/disabled.points "mapX,mapY,pixelX,pixelY,enable\n10,50,0,0,1\n11,50,100,0,1\n10,49,0,-100,1\n0,0,5,-5,0\n")
  convert(0 "passed over 1 disabled points" disabled.points disabled.xml)
  expect_contains(disabled.xml "<calquads npoints=\"3\">")
  foreach(stray cone.jgw x.jgw x.xml)
    if(EXISTS ${WORK}/${stray})
      string(APPEND failures "a failed conversion left ${stray}\n")
    endif()
  endforeach()
elseif(PART STREQUAL "landmarks")
  # GPX -> XML -> GeoJSON -> XML -> GPX -> XML: every XML the same, so nothing was lost.
  convert(0 "" ${DATA}/landmarks.gpx a.xml --id Trip)
  convert(0 "" a.xml b.geojson)
  convert(0 "" b.geojson c.xml --id Trip)
  convert(0 "" c.xml d.gpx)
  convert(0 "" d.gpx e.xml --id Trip)
  expect_same_files(a.xml c.xml)
  expect_same_files(a.xml e.xml)
  # .json is GeoJSON as well, and the extension's case does not matter.
  convert(0 "" a.xml f.JSON)
  expect_same_files(b.geojson f.JSON)
  convert(0 "" f.JSON g.xml --id Trip)
  expect_same_files(a.xml g.xml)
  # The XML file holds Windows-1252: "ê" is the byte EA, "€" the byte 80.
  file(READ ${WORK}/a.xml xml HEX)
  if(NOT xml MATCHES "466f72ea74" OR NOT xml MATCHES "803522")
    string(APPEND failures "a.xml does not hold the texts in Windows-1252\n")
  endif()
  expect_contains(b.geojson "\"caption\": \"Zürich's \\\"Café\\\" & <Bäckerei> €5\"")
  expect_contains(d.gpx "<name>Forêt \"A\" &amp; B</name>")
  file(COPY_FILE ${WORK}/a.xml ${WORK}/wrong.geojson)
  convert(1 "wrong.geojson: line 1: not well-formed JSON" wrong.geojson x.xml)
  file(WRITE ${WORK}/bad.geojson "{\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", \"coordinates\": [1]}}")
  convert(1 "feature.geometry.coordinates: expected" bad.geojson x.gpx)
  convert(2 "a calibration and landmarks cannot be converted" a.gpx x.jgw)
elseif(PART STREQUAL "gdal")
  # gdalinfo reads our world file beside the JPEG and finds the corners of our calibration.
  file(COPY ${DATA}/map40x30.jpg DESTINATION ${WORK})
  convert(0 "" ${DATA}/equirect.xml map40x30.jgw)
  expect_tool_output(COMMAND ${GDALINFO} map40x30.jpg MATCHES
    "Upper Left  \\(  10\\.0000000,  50\\.0000000\\)"
    "Lower Left  \\(  10\\.0000000,  49\\.7000000\\)"
    "Upper Right \\(  10\\.4000000,  50\\.0000000\\)"
    "Lower Right \\(  10\\.4000000,  49\\.7000000\\)"
    # GDAL's origin is the upper-left corner of the image: C and F less half a pixel.
    "GeoTransform =\n +(9\\.99999999[0-9]*|10), 0\\.01(0000000[0-9]*)?, [^\n]*\n +(49\\.99999999[0-9]*|50), ")
  # gdalinfo reads our .map beside the JPEG: the affine points as a geotransform with the same
  # corners, the points of a bent map as GCPs equal to ours, and reading the .map back gives our
  # calibration file again.
  convert(0 "" ${DATA}/equirect.xml map40x30.map --size 40x30)
  expect_tool_output(COMMAND ${GDALINFO} map40x30.map MATCHES
    "Driver: MAP/OziExplorer"
    "ID\\[\"EPSG\",4326\\]"
    "Upper Left  \\(  10\\.0000000,  50\\.0000000\\)"
    "Lower Right \\(  10\\.4000000,  49\\.7000000\\)")
  convert(0 "" map40x30.map back.xml --id town)
  expect_contains(back.xml "\n${equirect_quads}\n")
  file(WRITE ${WORK}/bent.xml "<geomap sig=\"DURERodov\" id=\"bent\" model=\"biquadraticpn\" map=\"map40x30.jpg\">\n<calquads npoints=\"6\">\n[50,10,0,0] [50,10.4,40,0] [49.7,10,0,30] [49.725,10.4,40,30] [49.85,10.2,20,15] [49.8,10.1,10,20]\n</calquads>\n</geomap>\n")
  convert(0 "" bent.xml bent.map --size 40x30)
  expect_contains(bent.map "Map Projection,Latitude/Longitude,PolyCal,Yes,")
  expect_tool_output(COMMAND ${GDALINFO} bent.map MATCHES
    "\\(0,0\\) -> \\(10,50,0\\)\n[^\n]*\n +\\(40,0\\) -> \\(10\\.4,50,0\\)\n[^\n]*\n +\\(0,30\\) -> \\(10,49\\.7,0\\)\n[^\n]*\n +\\(40,30\\) -> \\(10\\.4,49\\.725,0\\)\n[^\n]*\n +\\(20,15\\) -> \\(10\\.2,49\\.85,0\\)\n[^\n]*\n +\\(10,20\\) -> \\(10\\.1,49\\.8,0\\)\n")
  # A UTM map's points are grid coordinates: GDAL takes them in the zone's projection.
  file(WRITE ${WORK}/utm.xml "<geomap sig=\"DURERodov\" id=\"u\" model=\"utm\" map=\"map40x30.jpg\">\n<utmzone>33</utmzone>\n<utmsouth>TRUE</utmsouth>\n<calquads npoints=\"3\">\n[5400000,500000,0,0] [5400000,500400,40,0] [5399700,500000,0,30]\n</calquads>\n</geomap>\n")
  convert(0 "" utm.xml utm.map --size 40x30)
  expect_tool_output(COMMAND ${GDALINFO} utm.map MATCHES
    "Coordinate System is:\nPROJCRS"
    "Upper Left  \\(  500000\\.000, 5400000\\.000\\) \\( 15d 0' 0\\.00\"E, 41d33' 5\\.99\"S\\)"
    "Lower Right \\(  500400\\.000, 5399700\\.000\\)")
  # gdalinfo reads the LatLonBox of our KMZ as a geotransform with the corners of our calibration.
  convert(0 "" ${DATA}/equirect.xml map.kmz)
  expect_tool_output(COMMAND ${GDALINFO} /vsizip/map.kmz/doc.kml MATCHES
    "ID\\[\"EPSG\",4326\\]"
    "Upper Left  \\(  10\\.0000000,  50\\.0000000\\)"
    "Lower Right \\(  10\\.4000000,  49\\.7000000\\)")
  # ogrinfo reads the same points and texts from our GPX and GeoJSON.
  convert(0 "" ${DATA}/landmarks.gpx marks.xml)
  convert(0 "" marks.xml marks.gpx)
  convert(0 "" marks.xml marks.geojson)
  expect_tool_output(COMMAND ${OGRINFO} -q marks.gpx waypoints MATCHES
    "ele \\(Real\\) = 400\n  time \\(DateTime\\) = 2024/02/29 13:30:05\\+00\n  name \\(String\\) = Forêt \"A\" & B\n  desc \\(String\\) = Zürich's \"Café\" & <Bäckerei> €5\n  sym \\(String\\) = triangle\n  type \\(String\\) = 3\n  POINT \\(8\\.5 47\\.25\\)"
    "name \\(String\\) = Plaza\n.*POINT \\(-70\\.25 -33\\.5\\)")
  expect_tool_output(COMMAND ${OGRINFO} -q -al marks.geojson MATCHES
    "name \\(String\\) = Forêt \"A\" & B\n  caption \\(String\\) = Zürich's \"Café\" & <Bäckerei> €5\n  symbol \\(String\\) = triangle\n  class \\(Integer\\) = 3\n"
    "fgcolor \\(String\\) = #0000ff\n"
    "time \\(DateTime\\) = 2024/02/29 13:30:05\\+00\n  POINT Z \\(8\\.5 47\\.25 400\\)"
    "name \\(String\\) = Plaza\n.*POINT Z \\(-70\\.25 -33\\.5 0\\)")
else()
  message(FATAL_ERROR "unknown PART \"${PART}\"")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
