# cmake -DLIST=files.txt -DOUTPUT=build_id.cpp -P build_id.cmake
#
# Writes OUTPUT, the C++ source of BuildId: a hash of every file that LIST
# names (the game core, its song data and the virtual PC), so that a
# recording knows whether the program replaying it would answer the same.
file(STRINGS "${LIST}" files)
set(hashes "")
foreach(file ${files})
  file(SHA256 "${file}" hash)
  string(APPEND hashes "${hash}")
endforeach()
string(SHA256 id "${hashes}")
string(SUBSTRING "${id}" 0 32 id)
file(WRITE "${OUTPUT}.new"
  "// Generated at build time from the sources of the game core and the\n"
  "// virtual PC; see cmake/build_id.cmake.\n"
  "#include \"targets/host/session/build_id.h\"\n\n"
  "const char BuildId[] = \"${id}\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
