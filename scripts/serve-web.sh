#!/usr/bin/env bash
# Serves the web page (build/web by default) on this machine only, at
# http://127.0.0.1:PORT/ (default 8000). Any static web server will do as
# well: the folder is all the page needs.
#
#     scripts/serve-web.sh [FOLDER] [PORT]
set -euo pipefail
folder=${1:-build/web}
port=${2:-8000}
[ -f "$folder/index.html" ] || {
  echo "serve-web: no page in $folder (cmake --build build --target krambolo_web)" >&2
  exit 1
}
echo "Krambolo: open http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$folder" "$port"
