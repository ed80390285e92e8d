# Debian's Emscripten compilers as the web builds run them: emcc and em++
# run on Node, which does not search Debian's module folder (acorn) by
# itself, so each command carries NODE_PATH. ${KRAMBOLO_EMCC} and
# ${KRAMBOLO_EMXX} are the commands to put before the compilers' arguments.
find_program(EMCC_EXECUTABLE emcc REQUIRED)
find_program(EMXX_EXECUTABLE em++ REQUIRED)
set(KRAMBOLO_EMCC ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${EMCC_EXECUTABLE})
set(KRAMBOLO_EMXX ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${EMXX_EXECUTABLE})
