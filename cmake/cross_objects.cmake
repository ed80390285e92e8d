# Objects compiled by a compiler CMake does not drive as a language (the
# DOS build's 16-bit g++, Debian's em++): one custom command per source,
# each object under OBJ_DIR with its header dependencies, named after the
# source's path (in the source tree, else in the build tree) so that sources
# of one name in two folders stay apart.
#
# krambolo_cross_objects(OUT_VAR LABEL "DOS" OBJ_DIR dir
#                        COMMAND compiler flags... SOURCES files...)
function(krambolo_cross_objects out_var)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;OBJ_DIR" "COMMAND;SOURCES")
  set(objects)
  foreach(src ${arg_SOURCES})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    if(rel MATCHES "^\\.\\./")
      file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${src})
    endif()
    string(REGEX REPLACE "[/.]" "_" name ${rel})
    set(obj ${arg_OBJ_DIR}/${name}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_OBJ_DIR}
      COMMAND ${arg_COMMAND} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "${arg_LABEL}: compiling ${rel}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${out_var} ${objects} PARENT_SCOPE)
endfunction()
