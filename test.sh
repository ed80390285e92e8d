#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build (with
# the DOS program, KRAMBOLO.COM, and its tests in DOSBox, and the web page
# with its tests in headless Chromium), one under
# AddressSanitizer + UndefinedBehaviorSanitizer, a smoke run of each fuzz
# target, and the formatting check.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE soak

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKRAMBOLO_SANITIZE=ON -DKRAMBOLO_BENCH=OFF \
  -DKRAMBOLO_DOS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE soak

# The fuzz targets (clang, libFuzzer, the sanitizers): a short smoke run each.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DKRAMBOLO_FUZZ=ON -DKRAMBOLO_TESTS=OFF -DKRAMBOLO_BENCH=OFF -DKRAMBOLO_DOS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
./scripts/fuzz.sh build-fuzz --smoke

./scripts/check-format.sh
