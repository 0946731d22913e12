# Plays the same levels with the same seed through the native headless command and through its
# wasm build under node, and fails unless both print the same and leave byte-identical files.
#   -DNATIVE=<native herding> -DWASM=<herding.js> -DNODE=<node|flags> -DASSETS=<assets folder>
#   -DSCRATCH=<scratch folder> -DSEED=<seed> -DLEVELS=<levels>
if(NOT EXISTS "${NATIVE}")
  message(FATAL_ERROR "no native herding at ${NATIVE}: build the native preset first")
endif()
string(REPLACE "|" ";" NODE "${NODE}")
file(REMOVE_RECURSE "${SCRATCH}")
set(play --headless --bot --levels ${LEVELS} --seed ${SEED} --asset-dir "${ASSETS}")
foreach(build native wasm)
  file(MAKE_DIRECTORY "${SCRATCH}/${build}/data")
  if(build STREQUAL native)
    set(command "${NATIVE}")
  else()
    set(command ${NODE} "${WASM}")
  endif()
  execute_process(COMMAND ${command} ${play} --data-dir "${SCRATCH}/${build}/data"
                  OUTPUT_FILE "${SCRATCH}/${build}/out.txt" ERROR_FILE "${SCRATCH}/${build}/err.txt"
                  RESULT_VARIABLE failed)
  if(failed)
    file(READ "${SCRATCH}/${build}/err.txt" err)
    message(FATAL_ERROR "the ${build} build failed (${failed}): ${err}")
  endif()
endforeach()

file(STRINGS "${SCRATCH}/native/out.txt" played REGEX "^level ")
list(LENGTH played count)
if(NOT count EQUAL LEVELS)
  message(FATAL_ERROR "the native build reported ${count} of ${LEVELS} levels")
endif()
foreach(name out.txt data/GD/Velmo.dat data/analytics.jsonl data/prefs.json)
  if(NOT EXISTS "${SCRATCH}/native/${name}")
    message(FATAL_ERROR "the native build wrote no ${name}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/native/${name}" "${SCRATCH}/wasm/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "native and wasm builds differ in ${name} (seed ${SEED}); see ${SCRATCH}")
  endif()
endforeach()
message(STATUS "native and wasm played ${LEVELS} levels of seed ${SEED} identically")
file(REMOVE_RECURSE "${SCRATCH}")
