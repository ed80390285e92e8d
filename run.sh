#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Options are passed on
# to krambolo (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target krambolo
exec ./build/krambolo "$@"
