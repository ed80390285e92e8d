#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build (with
# the DOS program, KRAMBOLO.COM, and its tests in DOSBox, and the web page
# with its tests in headless Chromium), one under
# AddressSanitizer + UndefinedBehaviorSanitizer, the release and its checks,
# and a smoke run of each fuzz target. The static checks (formatting, layers,
# the freestanding core, shellcheck, the manual page's lint) are CTest tests
# (label "static") and run with the others.
#
# Every stage runs even when one before it failed, so one failure hides no
# other; the end names each failed stage and test, and the exit code is 1
# if anything failed.
set -uo pipefail
cd "$(dirname "$0")" || exit 1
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
  -DKRAMBOLO_SANITIZE=ON -DKRAMBOLO_BENCH=OFF -DKRAMBOLO_DOS=OFF -DKRAMBOLO_WEB=OFF >/dev/null &&
  stage "sanitizer build" cmake --build build-asan -j "$jobs"; then
  tests "sanitizer tests" build-asan ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi

# The release, made the one way there is (scripts/release.sh: Debian's
# flags, here with warnings as errors) and checked against the rules of its
# kind and the test build; then made again from a copy of the tree, to the
# same bytes, and once more after an input changed, to other bytes.
if stage "release" env KRAMBOLO_WERROR=ON ./scripts/release.sh release; then
  stage "release checks" ./scripts/check-release.sh release build
  stage "reproducible release" env KRAMBOLO_WERROR=ON ./scripts/check-reproducible.sh release
fi

# The fuzz targets (clang, libFuzzer, the sanitizers): a short smoke run each.
if stage "fuzz build" cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRAMBOLO_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DKRAMBOLO_FUZZ=ON -DKRAMBOLO_TESTS=OFF -DKRAMBOLO_BENCH=OFF \
  -DKRAMBOLO_DOS=OFF -DKRAMBOLO_WEB=OFF >/dev/null &&
  stage "fuzz build" cmake --build build-fuzz -j "$jobs"; then
  stage "fuzz smoke runs" ./scripts/fuzz.sh build-fuzz --smoke
fi

if [ ${#failures[@]} -ne 0 ]; then
  echo "test.sh: failed:"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "test.sh: every stage passed"
