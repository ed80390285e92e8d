# cmake -DWEB_DIR=... -DTEMPLATE=... -DVERSION=... -P service_worker.cmake
#
# Writes WEB_DIR/service-worker.js from TEMPLATE: the list of every file in
# WEB_DIR (the page's folder itself as "./") and a cache named after VERSION
# and a hash of those files' names and bytes.
file(GLOB_RECURSE files RELATIVE ${WEB_DIR} ${WEB_DIR}/*)
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
set(digests "")
set(quoted "'./'")
foreach(f ${files})
  file(SHA256 ${WEB_DIR}/${f} digest)
  string(APPEND digests "${f} ${digest}\n")
  string(APPEND quoted ", '${f}'")
endforeach()
string(SHA256 hash "${digests}")
string(SUBSTRING ${hash} 0 16 hash)
set(KRAMBOLO_WEB_CACHE "krambolo-${VERSION}-${hash}")
set(KRAMBOLO_WEB_FILES "${quoted}")
configure_file(${TEMPLATE} ${WEB_DIR}/service-worker.js @ONLY)
