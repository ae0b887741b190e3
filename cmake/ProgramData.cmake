# norvel_program_data(TARGET name OUTPUT file [STAMP] [FOR program] COMMAND ... [DEPENDS ...]
#                     COMMENT text):
# a file of the program folder made at build time by COMMAND, under a target built by default.
# STAMP: OUTPUT only marks that COMMAND ran (it writes a whole folder). FOR names the program
# that needs the file, so building that program alone makes it too.
function(norvel_program_data)
  cmake_parse_arguments(D "STAMP" "TARGET;OUTPUT;FOR;COMMENT" "COMMAND;DEPENDS" ${ARGN})
  get_filename_component(dir ${D_OUTPUT} DIRECTORY)
  set(stamp)
  if(D_STAMP)
    set(stamp COMMAND ${CMAKE_COMMAND} -E touch ${D_OUTPUT})
  endif()
  add_custom_command(OUTPUT ${D_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${D_COMMAND}
    ${stamp}
    DEPENDS ${D_DEPENDS}
    COMMENT "${D_COMMENT}"
    VERBATIM)
  add_custom_target(${D_TARGET} ALL DEPENDS ${D_OUTPUT})
  if(D_FOR AND TARGET ${D_FOR})
    add_dependencies(${D_FOR} ${D_TARGET})
  endif()
endfunction()
