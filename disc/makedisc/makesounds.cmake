# Runs at build time: every recipe file made into WAV files in WORK, each WAV coded into
# DISC/sounds_wii/<name>.snd (replaced only when its bytes change), then STAMP written: the
# list of those files, relative to DISC, one a line.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/wav ${WORK}/snd ${DISC}/sounds_wii)
foreach(recipe IN LISTS RECIPES)
  execute_process(COMMAND ${MAKESOUNDS} ${recipe} ${WORK}/wav RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "zo_makesounds failed on ${recipe}")
  endif()
endforeach()
file(GLOB waves ${WORK}/wav/*.wav)
list(SORT waves)
set(made "")
foreach(wave IN LISTS waves)
  get_filename_component(name ${wave} NAME_WE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ZO_VIRTUAL_CLOCK=1 ${WAV2SND} --user=${WORK}
                          wav/${name}.wav snd/${name}.snd
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "wav2snd failed on ${wave}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WORK}/snd/${name}.snd
                          ${DISC}/sounds_wii/${name}.snd RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "sounds_wii/${name}.snd could not be written")
  endif()
  string(APPEND made "sounds_wii/${name}.snd\n")
endforeach()
file(WRITE ${STAMP} "${made}")
