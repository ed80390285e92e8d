#!/usr/bin/env bash
# Runs the soaks (CTest label "soak"; ./test.sh leaves them out): a day on the
# title screen and three hours of one game, on the virtual clock.
#
#     scripts/soak.sh [BUILD_DIR]      (default build, as ./test.sh builds it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" -L soak --output-on-failure -j "$(nproc)"
