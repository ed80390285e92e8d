#!/usr/bin/env bash
# Installs the Debian packages that a use of the project needs, in groups:
#
#     scripts/install-deps.sh [GROUP...]     (no group: all of them)
#
#   play   building and playing the desktop game (./run.sh)
#   dos    the DOS program and DOSBox to run it in (./run.sh --dos)
#   web    the web page: Node.js and npm, python3 to serve it (./run.sh --web),
#          Emscripten for the game and its sound in WebAssembly, the OPL
#          emulator's Debian source
#   test   everything the tests, benchmarks, fuzzers and release checks use
#
# Quick when everything is present: apt runs only for what is missing.
set -euo pipefail

play=(
  build-essential g++ binutils cmake pkg-config git
  libsdl2-dev libadplug-dev libbinio-dev libfluidsynth-dev libglib2.0-dev timgm6mb-soundfont
  libasound2-dev libpng-dev zlib1g-dev libcli11-dev nlohmann-json3-dev
  # the score server: HTTP, its two databases, SHA-256
  libcpp-httplib-dev libsqlite3-dev libpqxx-dev libpq-dev libssl-dev
)
# g++-multilib: libstdc++'s freestanding headers for g++ -m16
dos=(g++-multilib dosbox)
# node-acorn: em++ runs on Node and needs it (NODE_PATH=/usr/share/nodejs);
# dpkg-dev: apt-get source unpacks and checks with dpkg-source.
web=(python3 emscripten node-acorn dpkg-dev debian-archive-keyring)
# The web page's build: Node.js and npm, Debian's unless the machine already
# has its own (a Node.js from elsewhere ships npm inside, and Debian's npm
# would clash with it).
command -v node >/dev/null || web+=(nodejs)
command -v npm >/dev/null || web+=(npm)
test=(
  # the static checks: formatting, the shell scripts, the manual page
  clang-format shellcheck mandoc
  # the desktop tests read their windows from the X server
  libx11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev sox xvfb xauth xdotool imagemagick time
  # checks of the installed files and of the release's packages (the DOS
  # zip is made and read back)
  appstream desktop-file-utils man-db lintian dpkg-dev mtools zip unzip
  # fsck.fat, which checks a floppy image the DOS program wrote to
  dosfstools
  # the fuzz targets: clang's libFuzzer and sanitizer runtimes, and clang's
  # OpenMP (the sound renderer keeps FluidSynth's OpenMP to one thread)
  clang-14 libclang-rt-14-dev libomp-14-dev
  # the web page's tests: a browser
  chromium
  # the score server's test of two instances on one real database
  postgresql
)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(play dos web test)
packages=()
for group in "${groups[@]}"; do
  case $group in
    play) packages+=("${play[@]}") ;;
    dos) packages+=("${dos[@]}") ;;
    web) packages+=("${web[@]}") ;;
    test) packages+=("${play[@]}" "${dos[@]}" "${web[@]}" "${test[@]}") ;;
    *) echo "install-deps: no group '$group' (play, dos, web, test)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The web page's OPL-2 emulator is built from Debian's source package,
# fetched into the user's cache (not the tree) as the user, not as root.
for group in "${groups[@]}"; do
  if [ "$group" = web ] || [ "$group" = test ]; then
    "$(dirname "$0")/fetch-opl-source.sh"
    break
  fi
done
