#!/usr/bin/env bash
# Writes the release's four artefacts into BUILD/release from a build that
# has the program, KRAMBOLO.COM and the web page (cmake --build BUILD
# --target release runs it):
#
#   krambolo_VERSION_amd64.deb   the desktop game (cpack -G DEB)
#   krambolo-dos-VERSION.zip     KRAMBOLO.COM, README.TXT, FILE_ID.DIZ, LICENSE.TXT
#   krambolo-dos-VERSION.img     the same on a 1.44 MB FAT12 floppy image
#   krambolo-web-VERSION.tar.gz  the web page, for any static host
#
#     scripts/make-release.sh BUILD VERSION DAY      (DAY: the release's, YYYY-MM-DD)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
version=$2
day=$3
out=$build/release
rm -rf "$out"
mkdir -p "$out"

# The Debian package.
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
cp "$build/package/krambolo_${version}_amd64.deb" "$out/"

# DOS: the player's files and their floppy image, as the build made them
# (scripts/make-dos-package.sh).
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
files=(KRAMBOLO.COM README.TXT FILE_ID.DIZ LICENSE.TXT)
(cd "$build/dos/package/files" && TZ=UTC zip -q -X "$out/krambolo-dos-$version.zip" "${files[@]}")
cp "$build/dos/package/KRAMBOLO.IMG" "$out/krambolo-dos-$version.img"

# The web page as the build made it (npm ci --omit=dev: no test tooling),
# with a note on hosting it.
page="$staging/krambolo-web-$version"
cp -r "$build/web" "$page"
cp packaging/web/README.md "$page/README.md"
tar --sort=name --mtime="$day 00:00:00 UTC" --owner=0 --group=0 --numeric-owner \
  -C "$staging" -czf "$out/krambolo-web-$version.tar.gz" "krambolo-web-$version"
ls -l "$out"
