#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the game need.
# Quick when everything is present: apt runs only for what is missing.
set -euo pipefail

packages=(
  # toolchain (g++-multilib: libstdc++'s freestanding headers for g++ -m16)
  build-essential g++ g++-multilib binutils cmake pkg-config clang-format git
  # libraries of the game
  libsdl2-dev libadplug-dev libbinio-dev libfluidsynth-dev timgm6mb-soundfont
  libasound2-dev libpng-dev zlib1g-dev libcli11-dev nlohmann-json3-dev
  # the desktop tests read their windows from the X server
  libx11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev sox xvfb xauth xdotool imagemagick time
  # checks of the installed files
  appstream desktop-file-utils man-db
  # the DOS program in an emulated PC
  dosbox
  # the fuzz targets: clang's libFuzzer and sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # the web page: a browser for its tests, python3 to serve it as the README does
  chromium python3
)
# The web page's build: Node.js and npm, Debian's unless the machine already
# has its own (a Node.js from elsewhere ships npm inside, and Debian's npm
# would clash with it).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
