#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build (with
# the DOS program, KRAMBOLO.COM, and its tests in DOSBox, and the web page
# with its tests in headless Chromium), one under
# AddressSanitizer + UndefinedBehaviorSanitizer, a smoke run of each fuzz
# target, and the formatting check.
#
# Every stage runs even when one before it failed, so one failure hides no
# other; the end names each failed stage and test, and the exit code is 1
# if anything failed.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh || exit 1

jobs=$(nproc)
failures=()

# stage NAME COMMAND...: runs the command, noting NAME if it fails.
stage() {
  local name=$1
  shift
  echo "== $name"
  if ! "$@"; then
    failures+=("$name")
    return 1
  fi
}

# tests NAME BUILD [ENV...]: ctest in BUILD, noting each failed test.
tests() {
  local name=$1 build=$2
  shift 2
  if ! stage "$name" env "$@" ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE soak; then
    local log=$build/Testing/Temporary/LastTestsFailed.log
    [ -f "$log" ] && while IFS= read -r line; do failures+=("  test ${line#*:}"); done <"$log"
  fi
}

if stage "build" cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRAMBOLO_WERROR=ON \
  -DKRAMBOLO_TESTS=ON -DKRAMBOLO_BENCH=ON -DKRAMBOLO_DOS=ON -DKRAMBOLO_WEB=ON >/dev/null &&
  stage "build" cmake --build build -j "$jobs"; then
  tests "tests" build
fi

if stage "sanitizer build" cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKRAMBOLO_WERROR=ON \
  -DKRAMBOLO_SANITIZE=ON -DKRAMBOLO_BENCH=OFF -DKRAMBOLO_DOS=OFF >/dev/null &&
  stage "sanitizer build" cmake --build build-asan -j "$jobs"; then
  tests "sanitizer tests" build-asan ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi

# A Release build with Debian's packaging flags (dpkg-buildflags:
# _FORTIFY_SOURCE, the stack protector, RELRO) and warnings as errors; the
# release's artefacts come from it, and are checked.
if stage "packaging build" cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKRAMBOLO_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DKRAMBOLO_TESTS=OFF -DKRAMBOLO_BENCH=OFF >/dev/null &&
  stage "packaging build" cmake --build build-release -j "$jobs" &&
  stage "release" cmake --build build-release --target release >/dev/null; then
  stage "release checks" ./scripts/check-release.sh build-release build
fi

# The fuzz targets (clang, libFuzzer, the sanitizers): a short smoke run each.
if stage "fuzz build" cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRAMBOLO_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DKRAMBOLO_FUZZ=ON -DKRAMBOLO_TESTS=OFF -DKRAMBOLO_BENCH=OFF \
  -DKRAMBOLO_DOS=OFF >/dev/null &&
  stage "fuzz build" cmake --build build-fuzz -j "$jobs"; then
  stage "fuzz smoke runs" ./scripts/fuzz.sh build-fuzz --smoke
fi

stage "format" ./scripts/check-format.sh
stage "layers" ./scripts/check-layers.sh

if [ ${#failures[@]} -ne 0 ]; then
  echo "test.sh: failed:"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "test.sh: every stage passed"
