# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files it is about to pack:
# the program stripped as Debian's dh_strip strips one, of its debugging
# symbols and of the compiler's .comment and .note sections, which only
# tell the build machine's compiler.
file(GLOB_RECURSE programs ${CPACK_TEMPORARY_DIRECTORY}/*/games/krambolo)
if(NOT programs)
  message(FATAL_ERROR "strip_package: no games/krambolo under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_KRAMBOLO_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
