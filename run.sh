#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Options are passed on
# to krambolo (see ./run.sh --help); ./run.sh --dos starts the DOS program,
# KRAMBOLO.COM, in DOSBox instead (scripts/run-dos.sh), and ./run.sh --web
# serves the web page on http://127.0.0.1:8000/ (scripts/serve-web.sh).
set -euo pipefail
cd "$(dirname "$0")"
# Only what this use needs is installed and configured: the tests and
# benchmarks (./test.sh) are left out of a build made here.
case "${1:-}" in
  --dos) groups=(play dos) dos=ON web=OFF ;;
  --web) groups=(play dos web) dos=ON web=ON ;;
  *) groups=(play) dos=OFF web=OFF ;;
esac
./scripts/install-deps.sh "${groups[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRAMBOLO_TESTS=OFF -DKRAMBOLO_BENCH=OFF \
  -DKRAMBOLO_DOS=$dos -DKRAMBOLO_WEB=$web >/dev/null
if [ "${1:-}" = "--dos" ]; then
  cmake --build build -j "$(nproc)" --target krambolo_dos
  exec ./scripts/run-dos.sh build
fi
if [ "${1:-}" = "--web" ]; then
  shift
  cmake --build build -j "$(nproc)" --target krambolo_web
  exec ./scripts/serve-web.sh build/web "$@"
fi
cmake --build build -j "$(nproc)" --target krambolo
exec ./build/krambolo "$@"
