# cmake -DWEB_DIR=... -DTEMPLATE=... -DVERSION=... [-DON_DEMAND=F;F...]
#       -P service_worker.cmake
#
# Writes WEB_DIR/service-worker.js from TEMPLATE: the list of every file in
# WEB_DIR (the page's folder itself as "./") and a cache named after VERSION
# and a hash of those files' names and bytes. The files in ON_DEMAND are
# listed apart: the worker keeps them once the page has asked for them.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files RELATIVE ${WEB_DIR} ${WEB_DIR}/*)
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
set(digests "")
set(quoted "'./'")
set(on_demand "")
foreach(f ${files})
  file(SHA256 ${WEB_DIR}/${f} digest)
  string(APPEND digests "${f} ${digest}\n")
  if(f IN_LIST ON_DEMAND)
    if(on_demand)
      string(APPEND on_demand ", ")
    endif()
    string(APPEND on_demand "'${f}'")
  else()
    string(APPEND quoted ", '${f}'")
  endif()
endforeach()
string(SHA256 hash "${digests}")
string(SUBSTRING ${hash} 0 16 hash)
set(KRAMBOLO_WEB_CACHE "krambolo-${VERSION}-${hash}")
set(KRAMBOLO_WEB_FILES "${quoted}")
set(KRAMBOLO_WEB_ON_DEMAND "${on_demand}")
configure_file(${TEMPLATE} ${WEB_DIR}/service-worker.js @ONLY)
