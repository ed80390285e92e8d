#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build (with
# the DOS program, KRAMBOLO.COM, and its tests in DOSBox), one under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the formatting check.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKRAMBOLO_SANITIZE=ON -DKRAMBOLO_BENCH=OFF \
  -DKRAMBOLO_DOS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

./scripts/check-format.sh
