# Files that are no input the subcommands can use: each ends with a short message naming the file
# and exit status 1, never with an abort.

# A directory under each name a subcommand reads.
foreach(name dir.xml dir.txt dir.gpx dir.geojson dir.points dir.jgw)
  file(MAKE_DIRECTORY ${case_dir}/${name})
endforeach()
set(is_dir ": is a directory\n$")
geomap_case(dir_calib_file ARGS calib --file ${case_dir}/dir.xml INPUT "" OUTPUT "" STATUS 1
  STDERR "^geomap calib: [^\n]*dir\\.xml${is_dir}")
geomap_case(dir_calib_points ARGS calib --model equirect --points ${case_dir}/dir.txt INPUT ""
  OUTPUT "" STATUS 1 STDERR "^geomap calib: [^\n]*dir\\.txt${is_dir}")
foreach(ext gpx geojson points jgw xml)
  set(out ${case_dir}/out.xml)
  if(ext STREQUAL "xml")
    set(out ${case_dir}/out.gpx)
  endif()
  geomap_case(dir_convert_${ext} ARGS convert ${case_dir}/dir.${ext} ${out} --size 10x10
    INPUT "" OUTPUT "" STATUS 1 STDERR "^geomap convert: [^\n]*dir\\.${ext}${is_dir}")
endforeach()

# A bad world-file line is quoted by its first 40 bytes, however long it is.
string(REPEAT "7" 40 quoted)
string(REPEAT "7" 1000000 long_line)
file(WRITE ${case_dir}/long_line.jgw "${long_line}x\n0\n0\n-1\n5\n6\n")
geomap_case(convert_long_line ARGS convert ${case_dir}/long_line.jgw ${case_dir}/out.xml
  --size 10x10 INPUT "" OUTPUT "" STATUS 1 STDERR
  "^geomap convert: [^\n]*long_line\\.jgw: line 1: expected one number, found \"${quoted}\"\\.\\.\\.\n$")

# OUT reaching IN through a link is refused before anything is written.
file(WRITE ${case_dir}/same.xml "<gmlandmarks/>\n")
file(CREATE_LINK ${case_dir}/same.xml ${case_dir}/same_link.gpx SYMBOLIC)
geomap_case(convert_same_file ARGS convert ${case_dir}/same.xml ${case_dir}/same_link.gpx
  INPUT "" OUTPUT "" STATUS 2 STDERR "IN and OUT are the same file")
