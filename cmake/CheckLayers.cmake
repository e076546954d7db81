# Fails when a source includes a header of a layer above its own. Run by the build (see the
# top-level CMakeLists.txt) with SOURCE_DIR and STAMP set; writes STAMP when all is well.
#
# The layers, lowest first; each folder may include its own headers and those of the
# folders listed for it. plc and image are siblings on log: neither includes the other,
# and update is the first layer that uses both. Every header is named with its folder
# ("sim/PlcPeer.h"); an include without one is refused, except the generated header of
# the build's version.
set(allowed_core     core)
set(allowed_log      core log)
set(allowed_plc      core log plc)
set(allowed_image    core log image)
set(allowed_update   core log plc image update)
set(allowed_app      core log plc image update app)
set(allowed_platform core platform)
set(allowed_gui      core log plc image update app gui platform)
set(allowed_cli      core log plc image update app cli platform)
set(allowed_win      core log plc image update app win platform)
set(allowed_sim      core log plc image sim)
set(allowed_simtool  core log plc image sim platform)
set(generated_headers BuildVersion.h)

set(problems "")
foreach(folder core log plc image update app platform gui cli win sim)
  if(folder STREQUAL "sim")
    file(GLOB_RECURSE files ${SOURCE_DIR}/sim/*.h ${SOURCE_DIR}/sim/*.cpp)
  else()
    file(GLOB_RECURSE files ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  endif()
  foreach(file ${files})
    set(layer ${folder})
    if(folder STREQUAL "sim" AND NOT file MATCHES "/sim/[^/]+$")
      set(layer simtool)
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+\"")
    foreach(line ${includes})
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*$" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        list(FIND generated_headers ${header} found)
        if(found EQUAL -1)
          string(APPEND problems "  ${shown}: ${line} (name the header with its folder)\n")
        endif()
        continue()
      endif()
      string(REGEX REPLACE "/.*$" "" target "${header}")
      list(FIND allowed_${layer} ${target} found)
      if(found EQUAL -1)
        string(APPEND problems
               "  ${shown}: ${line} (the ${layer} layer may include only: ${allowed_${layer}})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes that run up the layers or name no folder:\n${problems}")
endif()
file(WRITE ${STAMP} "ok\n")
