# Runs the synthesiser into a scratch folder and fails when any file differs from the one
# checked in under assets/sounds: the sounds are made only by the tool, and always the same.
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND "${SYNTH}" "${SCRATCH}" RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "herding_synth failed")
endif()
file(GLOB made RELATIVE "${SCRATCH}" "${SCRATCH}/*.wav")
if(NOT made)
  message(FATAL_ERROR "herding_synth wrote no sounds into ${SCRATCH}")
endif()
foreach(name IN LISTS made)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/${name}" "${CHECKED_IN}/${name}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "assets/sounds/${name} is not what herding_synth writes; run herding_synth assets/sounds")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
