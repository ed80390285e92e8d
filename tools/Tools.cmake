# The tools built after the game's libraries (the developer tools that link
# them, and web_constants for the web pages): every tools/<name>/ folder
# other than song_compiler that holds a CMakeLists.txt.
file(GLOB tool_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tools/*)
foreach(dir ${tool_dirs})
  get_filename_component(name ${dir} NAME)
  if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt AND NOT name STREQUAL "song_compiler")
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/tools/${name})
  endif()
endforeach()
