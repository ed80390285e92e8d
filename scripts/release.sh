#!/usr/bin/env bash
# Makes the release's four packages of the tree as it stands, the one way
# to make them (the README's Install):
#
#     scripts/release.sh [OUT]        (default: release, beside this folder)
#
# Each run configures build-release/ afresh (Debian's flags as
# dpkg-buildflags gives them with every hardening feature, the DOS program
# and the web page on, the tests off), builds what changed and packs the
# packages into OUT (scripts/make-release.sh), removing the ones there
# first: a part that cannot be built leaves no packages and one line on
# the error output saying which. Every time in the packages is the last
# commit's (SOURCE_DATE_EPOCH, when set, instead), so one commit gives the
# same bytes wherever and whenever it is built.
#
#   KRAMBOLO_MAINTAINER  who made the package, "Name <address>"; without it
#                        the package says that it names nobody
#   KRAMBOLO_HOMEPAGE    the project's homepage (no slash at the end), for
#                        the package's Homepage and the metainfo; none if unset
#   KRAMBOLO_WERROR=ON   compiler warnings are errors (./test.sh sets it)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-release}
build=build-release
log=$(pwd)/$build/release.log
fail() {
  echo "release: $*" >&2
  exit 1
}

mkdir -p "$out"
rm -f "$out"/krambolo_*_amd64.deb "$out"/krambolo-dos-*.zip "$out"/krambolo-dos-*.img \
  "$out"/krambolo-web-*.tar.gz

# What each part needs, asked before anything is built.
need() {
  command -v "$1" >/dev/null || fail "no $1 ($2): install it, e.g. with scripts/install-deps.sh"
}
need cmake "Debian's cmake"
need cpack "Debian's cmake, for the .deb"
need dpkg-buildflags "Debian's dpkg-dev, for the distribution's flags"
need dpkg-shlibdeps "Debian's dpkg-dev, for the .deb's dependencies"
need zip "Debian's zip, for the DOS zip"
need mformat "Debian's mtools, for the floppy image"
need node "Node.js, for the web page"
need npm "npm, for the web page's js-dos"
need emcc "Debian's emscripten, for the web page's game and its sound"
[ -f "$(scripts/fetch-opl-source.sh --where)/src/nukedopl.c" ] ||
  fail "no OPL emulator source for the web page's sound: scripts/fetch-opl-source.sh fetches it"
echo '#include <cstdint>' | g++ -m16 -ffreestanding -x c++ -std=c++20 -fsyntax-only - 2>/dev/null ||
  fail "g++ cannot compile the DOS program (-m16 with <cstdint> needs Debian's g++-multilib)"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    fail "no commit to take the packages' time from: set SOURCE_DATE_EPOCH"
fi
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all

mkdir -p "$build"
# The first error of a step that failed (CMake's message, or the
# compiler's), with where its whole log is.
failed() {
  local why
  why=$(sed -n '/^CMake Error/{n;s/^ *//;p;q}' "$log")
  [ -n "$why" ] || why=$(grep -m1 -iE 'error|cannot|not found' "$log" || tail -n1 "$log")
  fail "$1 failed: $why (all of it: $log)"
}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DKRAMBOLO_HOSTED=ON -DKRAMBOLO_DOS=ON -DKRAMBOLO_WEB=ON -DKRAMBOLO_TESTS=OFF \
  -DKRAMBOLO_BENCH=OFF -DKRAMBOLO_FUZZ=OFF -DKRAMBOLO_SANITIZE=OFF \
  -DKRAMBOLO_WERROR="${KRAMBOLO_WERROR:-OFF}" \
  -DKRAMBOLO_MAINTAINER="${KRAMBOLO_MAINTAINER:-}" -DKRAMBOLO_HOMEPAGE="${KRAMBOLO_HOMEPAGE:-}" \
  >"$log" 2>&1 || failed "configuring $build"
cmake --build "$build" -j "$(nproc)" >>"$log" 2>&1 || failed "building $build"
scripts/make-release.sh "$build" "$out" >>"$log" 2>&1 || failed "packing the release"
ls -l "$out"/krambolo*
