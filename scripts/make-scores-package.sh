#!/usr/bin/env bash
# Packs the score server from BUILD (a build that has krambolo-scores) into
# OUT/krambolo-scores_VERSION_amd64.deb: the server in /usr/sbin, its
# systemd unit (disabled until enabled), its system user made by the
# package's postinst, its table under /var/lib/krambolo-scores, its manual
# page. It depends on the game of the same version, whose program replays.
#
#     scripts/make-scores-package.sh BUILD OUT
#
# Every time in it is the build's (SOURCE_DATE_EPOCH); the package is made
# under a temporary name and renamed when whole.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD OUT" >&2; exit 2; }
build=$(cd "$1" && pwd)
out=$(realpath -m -- "$2")
cd "$(dirname "$0")/.."
# shellcheck source=scripts/deb-size.sh
. scripts/deb-size.sh
version=$(cat "$build/version")
epoch=$(cat "$build/source-date-epoch")
maintainer=$(sed -n 's/^KRAMBOLO_MAINTAINER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$maintainer" ] || maintainer="none named (built without KRAMBOLO_MAINTAINER) <>"
[ -x "$build/krambolo-scores" ] || { echo "make-scores-package: no $build/krambolo-scores" >&2; exit 1; }
export SOURCE_DATE_EPOCH=$epoch TZ=UTC
mkdir -p -- "$out"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
root=$staging/root
doc=$root/usr/share/doc/krambolo-scores
install -d -m 755 "$root/DEBIAN" "$root/usr/sbin" "$root/lib/systemd/system" \
  "$root/usr/lib/sysusers.d" "$root/usr/share/man/man8" "$doc"
install -m 755 "$build/krambolo-scores" "$root/usr/sbin/krambolo-scores"
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/sbin/krambolo-scores"
install -m 644 packaging/scores/krambolo-scores.service "$root/lib/systemd/system/"
install -m 644 packaging/scores/krambolo-scores.sysusers "$root/usr/lib/sysusers.d/krambolo-scores.conf"
gzip -9n -c data/krambolo-scores.8 >"$root/usr/share/man/man8/krambolo-scores.8.gz"
install -m 644 packaging/copyright "$doc/copyright"
sed 's/^krambolo (/krambolo-scores (/' "$build/package-docs/changelog" | gzip -9n >"$doc/changelog.gz"
chmod 644 "$root/usr/share/man/man8/krambolo-scores.8.gz" "$doc/changelog.gz"
install -m 755 packaging/scores/postinst packaging/scores/postrm "$root/DEBIAN/"

# The libraries it links, as dpkg-shlibdeps finds them.
mkdir -p "$staging/src/debian"
printf 'Source: krambolo\n\nPackage: krambolo-scores\nArchitecture: any\n' >"$staging/src/debian/control"
libs=$(cd "$staging/src" && dpkg-shlibdeps -O "$root/usr/sbin/krambolo-scores" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
size=$(deb_installed_size "$root")
cat >"$root/DEBIAN/control" <<CONTROL
Package: krambolo-scores
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $size
Depends: ${libs:+$libs, }adduser, krambolo (= $version)
Section: games
Priority: optional
Description: score table server for krambolo, every game replayed
 An HTTP server that keeps a table of best krambolo games in SQLite or
 PostgreSQL. Each submitted recording is replayed to its end by the game
 program in a child process with limits before it is stored, with the
 score, blocks and length that replay computed. Its systemd unit runs it as
 a system user of its own, disabled until enabled.
CONTROL
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\n' | LC_ALL=C sort |
  xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$epoch" {} +
name=krambolo-scores_${version}_amd64.deb
dpkg-deb --root-owner-group -Zgzip --build "$root" "$out/.$name.part" >/dev/null
mv -f -- "$out/.$name.part" "$out/$name"
echo "$out/$name"
