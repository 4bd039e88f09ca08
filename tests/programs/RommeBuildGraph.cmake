# `scripts/play.sh romme` builds the program's own target and starts it: that
# target must bring every file the program loads beside itself. Checked on
# the build graph: the commands that build `romme` write each of them.
#   cmake -DNINJA=<ninja> -DBUILD=<build folder> -DPROGRAM_FOLDER=<bin/romme> -P RommeBuildGraph.cmake
execute_process(COMMAND ${NINJA} -C ${BUILD} -t commands romme
                OUTPUT_VARIABLE commands RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja could not list the commands of romme")
endif()
# What the program opens: its archive, the intro, the music and the branding
# folder; and whatever else a whole build put beside it.
set(loaded romme.gob intro.wmv Musik branding)
file(GLOB built RELATIVE ${PROGRAM_FOLDER} ${PROGRAM_FOLDER}/*)
list(APPEND loaded ${built})
list(REMOVE_DUPLICATES loaded)
list(REMOVE_ITEM loaded romme)
set(missing)
foreach(name ${loaded})
  string(FIND "${commands}" "${PROGRAM_FOLDER}/${name}" at)
  if(at EQUAL -1)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Building romme does not make: ${missing}")
endif()
message(STATUS "Building romme makes: ${loaded}")
