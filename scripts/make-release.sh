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
#     scripts/make-release.sh BUILD VERSION
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
version=$2
out=$build/release
rm -rf "$out"
mkdir -p "$out"

# The Debian package.
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
cp "$build/package/krambolo_${version}_amd64.deb" "$out/"

# DOS: the player's files in 8.3 upper-case names, the texts with CRLF line
# ends. Times fixed to the release day, so the zip is the same every time.
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir "$staging/files"
cp "$build/dos/KRAMBOLO.COM" "$staging/files/KRAMBOLO.COM"
for text in README.TXT FILE_ID.DIZ; do sed 's/$/\r/' "packaging/dos/$text" >"$staging/files/$text"; done
sed 's/$/\r/' LICENSE >"$staging/files/LICENSE.TXT"
day=$(sed -n 's/^set(KRAMBOLO_RELEASE_DATE \(.*\))$/\1/p' CMakeLists.txt)
touch -d "$day 00:00:00 UTC" "$staging"/files/*
files=(KRAMBOLO.COM README.TXT FILE_ID.DIZ LICENSE.TXT)
(cd "$staging/files" && TZ=UTC zip -q -X "$out/krambolo-dos-$version.zip" "${files[@]}")

# The floppy image (mtools: no mounting, no root).
image="$out/krambolo-dos-$version.img"
mformat -C -f 1440 -v KRAMBOLO -i "$image" ::
for f in "${files[@]}"; do mcopy -m -i "$image" "$staging/files/$f" "::$f"; done

# The web page as the build made it (npm ci --omit=dev: no test tooling),
# with a note on hosting it.
page="$staging/krambolo-web-$version"
cp -r "$build/web" "$page"
cp packaging/web/README.md "$page/README.md"
tar --sort=name --mtime="$day 00:00:00 UTC" --owner=0 --group=0 --numeric-owner \
  -C "$staging" -czf "$out/krambolo-web-$version.tar.gz" "krambolo-web-$version"
ls -l "$out"
