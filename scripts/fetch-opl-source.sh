#!/usr/bin/env bash
# Fetches the OPL-2 emulator the web page's sound is built from: Nuked OPL3
# as AdPlug carries it, from Debian's adplug source package at the version
# the desktop's libadplug is, so that the page and the desktop render the
# same samples. apt checks it as `apt-get source` does: the source index is
# verified against the Debian archive keyring and every file against the
# index; dpkg-source then unpacks it with Debian's patches. A private list
# and state folder leave the machine's own apt set-up untouched.
#
#     scripts/fetch-opl-source.sh [--where]
#
# The source goes to $KRAMBOLO_CACHE_DIR/adplug-VERSION (by default under
# ~/.cache/krambolo), outside the tree; --where only prints that folder,
# which is where the build looks (or cmake -DKRAMBOLO_OPL_SOURCE=DIR).
# Quick when it is already there.
set -euo pipefail

version=2.3.3+dfsg-2
suite=bookworm
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

cache=${KRAMBOLO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/krambolo}
dest=$cache/adplug-$version
if [ "${1:-}" = --where ]; then
  echo "$dest"
  exit 0
fi
[ -f "$dest/src/nukedopl.c" ] && exit 0

# The machine's own Debian mirror, or Debian's own.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
  grep -v security | head -n 1 || true)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) .*/\2/p' \
  /etc/apt/sources.list 2>/dev/null | grep -v security | head -n 1 || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache" "$work/source"
echo "deb-src [signed-by=$keyring] $mirror $suite main" >"$work/sources.list"
# As root, apt downloads as its own user, which must reach the folders.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
  chmod 755 "$work"
  chown _apt "$work/lists/partial" "$work/source"
fi
apt=(apt-get -q -o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache")
echo "Fetching adplug $version's source from $mirror"
"${apt[@]}" update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
(cd "$work/source" && "${apt[@]}" source --download-only "adplug=$version") >"$work/source.log" 2>&1 ||
  { cat "$work/source.log" >&2; echo "fetch-opl-source: adplug $version is not on $mirror" >&2; exit 1; }
# dpkg-source checks the files against the .dsc; the .dsc's own signature
# is its uploader's, whose keyring is not needed: apt has checked the .dsc
# against the signed index.
dpkg-source -x "$work/source/adplug_$version.dsc" "$work/adplug" >"$work/unpack.log" 2>&1 ||
  { cat "$work/unpack.log" >&2; exit 1; }
mkdir -p "$cache"
rm -rf "$dest"
mv "$work/adplug" "$dest"
echo "adplug $version's source is in $dest"
