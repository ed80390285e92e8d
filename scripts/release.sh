#!/usr/bin/env bash
# Makes the release's five packages of the tree as it stands, the one way
# to make them (the README's Install):
#
#     scripts/release.sh [OUT]   (OUT from the caller's folder; default:
#                                release, beside this folder)
#
# Each run configures build-release/ with the release's options (Debian's
# flags as dpkg-buildflags gives them with every hardening feature, the DOS
# program and the web page on, the tests off; what CMake found before, such
# as the compilers, stays in its cache), builds what changed and packs the
# packages into OUT (scripts/make-release.sh), telling each stage as it
# starts. Once configuring has told the version, this version's packages in
# OUT are removed, so a part that cannot be built leaves none of them and
# one line on the error output saying which; OUT's other files stay. Every
# time in the packages is the last commit's (SOURCE_DATE_EPOCH, when set,
# instead; one the DOS floppy and zip cannot hold is refused), so one commit
# gives the same bytes wherever and whenever it is built.
#
#   KRAMBOLO_MAINTAINER  who made the package, "Name <address>"; without it
#                        the package says that it names nobody
#   KRAMBOLO_HOMEPAGE    the project's homepage (no slash at the end), for
#                        the package's Homepage and the metainfo; none if unset
#   KRAMBOLO_WERROR=ON   compiler warnings are errors (./test.sh sets it)
set -euo pipefail
fail() {
  echo "release: $*" >&2
  exit 1
}
out=${1:-}
[ -z "$out" ] || out=$(realpath -m -- "$out")
cd "$(dirname "$0")/.."
tree=$(pwd)
out=${out:-$tree/release}
build="build-release"
log=$tree/$build/release.log

# What the run is told, and what each part needs, asked before anything is
# built.
if ! mkdir -p -- "$out" 2>/dev/null || ! [ -d "$out" ] || ! [ -w "$out" ]; then
  fail "cannot put the packages in $out: it is not a folder that can be made and written"
fi
# shellcheck source=scripts/dos-time.sh
. scripts/dos-time.sh
# shellcheck source=scripts/release-packages.sh
. scripts/release-packages.sh
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    fail "no commit to take the packages' time from: set SOURCE_DATE_EPOCH"
fi
problem=$(dos_time_problem "$SOURCE_DATE_EPOCH")
[ -z "$problem" ] || fail "$problem"
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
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
g++ -m16 -ffreestanding -x c++ -std=c++20 -fsyntax-only - <<<'#include <cstdint>' 2>/dev/null ||
  fail "g++ cannot compile the DOS program (-m16 with <cstdint> needs Debian's g++-multilib)"

mkdir -p "$build"
# The first error of a step that failed (CMake's message, or the
# compiler's), with where its whole log is.
failed() {
  local why
  why=$(sed -n '/^CMake Error/{n;s/^ *//;p;q}' "$log")
  [ -n "$why" ] || why=$(grep -m1 -iE 'error|cannot|not found' "$log" || tail -n1 "$log")
  fail "$1 failed: $why (all of it: $log)"
}
echo "release: configuring $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DKRAMBOLO_HOSTED=ON -DKRAMBOLO_DOS=ON -DKRAMBOLO_WEB=ON -DKRAMBOLO_TESTS=OFF \
  -DKRAMBOLO_BENCH=OFF -DKRAMBOLO_FUZZ=OFF -DKRAMBOLO_SANITIZE=OFF \
  -DKRAMBOLO_WERROR="${KRAMBOLO_WERROR:-OFF}" \
  -DKRAMBOLO_MAINTAINER="${KRAMBOLO_MAINTAINER:-}" -DKRAMBOLO_HOMEPAGE="${KRAMBOLO_HOMEPAGE:-}" \
  >"$log" 2>&1 || failed "configuring $build"
scripts/make-release.sh --remove "$build" "$out"
echo "release: building $build (its log: $log)"
cmake --build "$build" -j "$(nproc)" >>"$log" 2>&1 || failed "building $build"
echo "release: packing the packages into $out"
scripts/make-release.sh "$build" "$out" >>"$log" 2>&1 || failed "packing the release"
version=$(cat "$build/version")
release_packages "$version"
ls -l "${packages[@]/#/$out/}"
