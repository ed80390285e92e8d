#!/usr/bin/env bash
# Serves the web page (build/web by default) on this machine only, at
# http://127.0.0.1:PORT/ (default 8000). Any static web server will do as
# well: the folder is all the page needs.
#
#     scripts/serve-web.sh [FOLDER] [PORT]
set -euo pipefail
folder=${1:-build/web}
port=${2:-8000}
case $port in
  '' | *[!0-9]*) echo "serve-web: the port must be a number, not '$port'" >&2; exit 2 ;;
esac
[ -f "$folder/index.html" ] || {
  echo "serve-web: no page in $folder (cmake --build build --target krambolo_web)" >&2
  exit 1
}
# python3's http.server, with a port in use said in one line.
exec python3 -c '
import functools, http.server, sys
folder, port = sys.argv[1], int(sys.argv[2])
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as e:
    sys.exit(f"serve-web: cannot serve on port {port}: {e.strerror}; "
             "./run.sh --web PORT (or scripts/serve-web.sh FOLDER PORT) picks another")
print(f"Krambolo: open http://127.0.0.1:{port}/ (Ctrl-C stops the server)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
' "$folder" "$port"
