# cmake -DWEB_DIR=... -DTEMPLATE=... -DVERSION=... -DSETS=FILE
#       -P service_worker.cmake
#
# Writes WEB_DIR/service-worker.js from TEMPLATE: every file in WEB_DIR but
# the package.json that tells Node the scripts are modules and a site's
# scores.json, the site's to change at any time (the page's folder itself
# as "./", which is index.html) with the SHA-256 of its bytes, and a cache
# named after VERSION and a hash of those names and digests. SETS (written
# by the build) sets ON_DEMAND, files some visits alone need, and DOS_PAGE,
# the files of the DOS program's page: both are listed apart, and the
# worker keeps them once a page has asked for them (the DOS page's also
# when it is open as the worker installs).
cmake_minimum_required(VERSION 3.25)
if(NOT SETS)
  message(FATAL_ERROR "service_worker.cmake: no -DSETS=FILE")
endif()
include(${SETS})
list(APPEND ON_DEMAND ${DOS_PAGE})
file(GLOB_RECURSE files RELATIVE ${WEB_DIR} ${WEB_DIR}/*)
list(REMOVE_ITEM files service-worker.js package.json scores.json)
list(SORT files)
set(digests "")
set(at_install "")
set(on_demand "")
foreach(f ${files})
  file(SHA256 ${WEB_DIR}/${f} digest)
  string(APPEND digests "${f} ${digest}\n")
  if(f IN_LIST ON_DEMAND)
    string(APPEND on_demand "\n  '${f}': '${digest}',")
  else()
    string(APPEND at_install "\n  '${f}': '${digest}',")
  endif()
  if(f STREQUAL "index.html")
    set(index_digest ${digest})
  endif()
endforeach()
if(NOT index_digest)
  message(FATAL_ERROR "service_worker.cmake: no index.html in ${WEB_DIR}")
endif()
string(SHA256 hash "${digests}")
string(SUBSTRING ${hash} 0 16 hash)
set(KRAMBOLO_WEB_CACHE "krambolo-${VERSION}-${hash}")
set(KRAMBOLO_WEB_FILES "\n  './': '${index_digest}',${at_install}\n")
set(KRAMBOLO_WEB_ON_DEMAND "${on_demand}\n")
list(TRANSFORM DOS_PAGE REPLACE "(.+)" "'\\1'" OUTPUT_VARIABLE quoted)
list(JOIN quoted ", " KRAMBOLO_WEB_DOS_PAGE)
configure_file(${TEMPLATE} ${WEB_DIR}/service-worker.js @ONLY)
