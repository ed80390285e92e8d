# cmake -DPAGE=SOURCE -DOUT=FILE -P include_parts.cmake
#
# Writes OUT, the page SOURCE with each line `<!-- include parts/NAME.html -->`
# replaced by that file (beside SOURCE), every line of it indented as the
# comment is: the markup both pages share is written once so.
cmake_minimum_required(VERSION 3.25)
if(NOT PAGE OR NOT OUT)
  message(FATAL_ERROR "include_parts.cmake: -DPAGE=SOURCE -DOUT=FILE")
endif()
get_filename_component(folder ${PAGE} DIRECTORY)
# Read whole and kept quoted throughout: the markup has semicolons, which
# would split an unquoted CMake string into a list. A newline before the
# first line makes every include line follow one, so that replacing an
# include never takes the tail of the same include indented further.
file(READ ${PAGE} page)
string(PREPEND page "\n")
set(marker "<!-- include (parts/[a-z0-9-]+\\.html) -->")
# Every line that names an include, each of which must be only the marker
# (a misspelt one would reach the player as a comment, its markup missing).
string(REGEX MATCHALL "[^\n]*<!--[ ]*include[^\n]*\n" includes "${page}")
foreach(include ${includes})
  if(NOT include MATCHES "^([ ]*)${marker}\n$")
    string(STRIP "${include}" include)
    message(FATAL_ERROR "include_parts.cmake: ${PAGE}: `${include}` is not a line of its own "
            "`<!-- include parts/NAME.html -->`")
  endif()
  set(indent "${CMAKE_MATCH_1}")
  set(part ${folder}/${CMAKE_MATCH_2})
  if(NOT EXISTS ${part})
    message(FATAL_ERROR "include_parts.cmake: ${PAGE} includes ${CMAKE_MATCH_2}, which is not there")
  endif()
  file(READ ${part} text)
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()
  string(REGEX REPLACE "([^\n]+)" "${indent}\\1" text "${text}")
  string(REPLACE "\n${include}" "\n${text}" page "${page}")
endforeach()
string(SUBSTRING "${page}" 1 -1 page)
file(WRITE ${OUT} "${page}")
