# Runs a content tool into a scratch folder and fails when any file it writes differs from the
# one checked in: the files are made only by the tool, and always the same.
#   -DTOOL=<program> -DTOOL_ARGS=<arguments before the folder, ;-separated> -DPATTERN=*.wav
#   -DSCRATCH=<scratch folder> -DCHECKED_IN=<folder under assets>
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${TOOL}" ${TOOL_ARGS} "${SCRATCH}" RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "${TOOL} failed")
endif()
file(GLOB made RELATIVE "${SCRATCH}" "${SCRATCH}/${PATTERN}")
if(NOT made)
  message(FATAL_ERROR "${TOOL} wrote nothing into ${SCRATCH}")
endif()
foreach(name IN LISTS made)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/${name}" "${CHECKED_IN}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${CHECKED_IN}/${name} is not what ${TOOL} writes; run it again into that folder")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
