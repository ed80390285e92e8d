#!/usr/bin/env bash
# Packs the release's five packages into OUT from BUILD, a build that has
# the program, the score server, KRAMBOLO.COM and the web page
# (scripts/release.sh makes one and runs this):
#
#   krambolo_VERSION_amd64.deb   the desktop game (cpack -G DEB)
#   krambolo-scores_VERSION_amd64.deb   the score server
#                                (scripts/make-scores-package.sh)
#   krambolo-dos-VERSION.zip     KRAMBOLO.COM, README.TXT, FILE_ID.DIZ, LICENSE.TXT
#   krambolo-dos-VERSION.img     the same on a 1.44 MB FAT12 floppy image
#   krambolo-web-VERSION.tar.gz  the web page, for any static host
#
#     scripts/make-release.sh BUILD OUT
#     scripts/make-release.sh --remove BUILD OUT   removes BUILD's version's five
#
# BUILD and OUT are taken from the caller's folder. Each package is made in
# a folder of its own inside OUT and renamed to its name only once all five
# are whole, so an interrupted or failed run leaves none of them half-made
# and OUT's other files as they were; nothing else in OUT is touched.
#
# Every time in them is the build's (SOURCE_DATE_EPOCH), the archives'
# members are in a fixed order with owner root, and gzip keeps no name or
# time: one tree and one time give the same bytes.
set -euo pipefail
usage() {
  echo "usage: $0 [--remove] BUILD OUT" >&2
  exit 2
}
remove=false
if [ "${1:-}" = --remove ]; then
  remove=true
  shift
fi
[ $# -eq 2 ] || usage
build=$(cd "$1" && pwd)
out=$(realpath -m -- "$2")
cd "$(dirname "$0")/.."
# shellcheck source=scripts/deb-size.sh
. scripts/deb-size.sh
# shellcheck source=scripts/release-packages.sh
. scripts/release-packages.sh
version=$(cat "$build/version")
epoch=$(cat "$build/source-date-epoch")
release_packages "$version"
if $remove; then
  for p in "${packages[@]}"; do rm -f -- "${out:?}/$p"; done
  exit 0
fi
export SOURCE_DATE_EPOCH=$epoch TZ=UTC
mkdir -p -- "$out"
staging=$(mktemp -d)
pack=$(mktemp -d "$out/.krambolo-release.XXXXXX")
trap 'rm -rf "$staging" "$pack"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The Debian package: cpack makes it, and dpkg-deb packs it again with what
# cpack took from the file system it built on made fixed. cpack counts a
# directory in Installed-Size at its size there (4 KB on ext4, a few bytes
# on tmpfs), so the field is computed here by dpkg-gencontrol's rule
# (scripts/deb-size.sh); every member gets the build's time, and dpkg-deb
# puts them in order by name.
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$build/package" >"$staging/cpack.log") || {
  cat "$staging/cpack.log" >&2
  exit 1
}
root="$staging/deb"
dpkg-deb -R "$build/package/krambolo_${version}_amd64.deb" "$root"
size=$(deb_installed_size "$root")
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$root/DEBIAN/control"
find "$root" -exec touch -h -d "@$epoch" {} +
dpkg-deb --root-owner-group -Zgzip --build "$root" "$pack/krambolo_${version}_amd64.deb" >/dev/null

# The score server's package, which depends on the game's.
scripts/make-scores-package.sh "$build" "$pack" >/dev/null

# DOS: the player's files and their floppy image, as the build made them
# (scripts/make-dos-package.sh), the zip's members in their listed order.
files=(KRAMBOLO.COM README.TXT FILE_ID.DIZ LICENSE.TXT)
(cd "$build/dos/package/files" && zip -q -X "$pack/krambolo-dos-$version.zip" "${files[@]}")
cp "$build/dos/package/KRAMBOLO.IMG" "$pack/krambolo-dos-$version.img"

# The web page as the build made it (npm ci --omit=dev: no test tooling),
# with a note on hosting it.
page="$staging/krambolo-web-$version"
cp -r "$build/web" "$page"
cp packaging/web/README.md "$page/README.md"
tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --mode=u+w,go-w,a+rX \
  -C "$staging" -cf - "krambolo-web-$version" | gzip -9n >"$pack/krambolo-web-$version.tar.gz"

for p in "${packages[@]}"; do mv -f -- "$pack/$p" "$out/$p"; done
