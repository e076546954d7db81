# Writes the COD files an installed copy ships into OUT (run with cmake -P): the autostart
# files of the two updater programs (the demo's placeholder program, serial number 5555), the
# default file of the program folder and of every model folder, and the demo instrument's
# program for velunor-plc-sim. They are the files scripts/run makes for the demo, made by
# velunor-demo-cod (GENERATOR) with the same seeds, 3000 bytes long (a transfer of a few
# seconds, where a whole 19,994-byte program takes about half a minute each way).
foreach(variable GENERATOR OUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "ShippedCodFiles.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
function(make_cod path)
  execute_process(COMMAND ${GENERATOR} ${OUT}/${path} --size 3000 ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "velunor-demo-cod failed for ${path}")
  endif()
endfunction()

make_cod(velunor-updater.cod --serial 5555 --seed 11)
make_cod(velunor-updater-cli.cod --serial 5555 --seed 11)
make_cod(KVR_FFFF.COD --serial 5999 --seed 12)
foreach(folder KVR40 KVR100 KVR200 KVR500 KVR1000)
  file(MAKE_DIRECTORY ${OUT}/${folder})
  make_cod(${folder}/KVR_FFFF.COD --serial 5999 --seed 13)
endforeach()
file(MAKE_DIRECTORY ${OUT}/demo)
make_cod(demo/instrument.cod --serial 2345 --seed 14 --dm 21=300 --dm 25=12
         --t48 250 --relay3000 0x0042 --relay3100 0x0060)
