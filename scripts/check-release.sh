#!/usr/bin/env bash
# Checks the release's packages in OUT, as scripts/release.sh made them from
# this tree (in build-release), against that build and against the rules of
# their kind (./test.sh runs it):
#
#     scripts/check-release.sh [--only deb|dos|web] [OUT] [TEST_BUILD]
#                                                   (OUT: release by default)
#
# With TEST_BUILD (a build with the tests), the unpacked web tarball also
# passes the page's setup-menu test in headless Chromium. --only checks one
# kind: the .debs, the DOS zip and floppy image, or the web tarball.
set -euo pipefail
only=""
if [ "${1:-}" = --only ]; then
  only=${2:-}
  case $only in deb | dos | web) ;; *) echo "usage: $0 [--only deb|dos|web] [OUT] [TEST_BUILD]" >&2; exit 2 ;; esac
  shift 2
fi
release=$(cd "${1:-release}" && pwd)
tests=${2:+$(cd "$2" && pwd)}
cd "$(dirname "$0")/.."
build=$(pwd)/build-release
version=$(cat "$build/version")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-release: $*" >&2
  exit 1
}
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

# lintian on DEB (package PACKAGE) at its most exacting, finding nothing but
# the lines ALLOWED (an extended expression) matches and, from a build not
# told who made it, the Maintainer field and changelog that say so.
lintian_clean() {
  local allowed=${3:-} lint
  [ -n "$maintainer" ] ||
    allowed+="${allowed:+|}^E: $2: (malformed-contact Maintainer|bogus-mail-host-in-debian-changelog) none named \\(built without KRAMBOLO_MAINTAINER\\) <>( |\$)"
  lint=$(lintian -I --pedantic "$1" 2>&1 | grep -v 'running with root privileges' | grep -vE "${allowed:-^\$}" || true)
  [ -z "$lint" ] || fail "lintian: $lint"
}

check_deb() {
  # The Debian package: lintian, at its most exacting, finds nothing but what
  # the README names: a build not told who made it says so in the Maintainer
  # field and the changelog, where lintian wants an address.
  deb=$release/krambolo_${version}_amd64.deb
  [ -f "$deb" ] || fail "no $deb"
  maintainer=$(cached KRAMBOLO_MAINTAINER)
  homepage=$(cached KRAMBOLO_HOMEPAGE)
  lintian_clean "$deb" krambolo
  # Its metadata: who made it and the homepage as the build was told, or that
  # it was told neither; the version this tree builds as.
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version), not $version"
  [ "$(field Maintainer)" = "${maintainer:-none named (built without KRAMBOLO_MAINTAINER) <>}" ] ||
    fail "the package's Maintainer is $(field Maintainer)"
  [ "$(field Homepage)" = "${homepage:+$homepage/}" ] || fail "the package's Homepage is $(field Homepage)"
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for file in usr/games/krambolo usr/share/applications/krambolo.desktop \
    usr/share/metainfo/io.github.krambolo.Krambolo.metainfo.xml usr/share/man/man6/krambolo.6.gz \
    usr/share/doc/krambolo/copyright usr/share/doc/krambolo/changelog.gz \
    usr/share/icons/hicolor/256x256/apps/krambolo.png; do
    grep -qx "./$file" <<<"$listing" || fail "the package lacks /$file"
  done
  [[ $(field Depends) == *soundfont* ]] || fail "the package needs no soundfont"
  dpkg-deb -x "$deb" "$work/deb"
  keys="100:Enter 200:Down 300:Enter 400:Enter 500:y 1000:Space 1500:Left 2000:Space 5000:q 5100:y"
  play() {
    mkdir -p "$work/$2"
    (cd "$work/$2" && "$1" --headless --keys "$keys" --state state.json >/dev/null)
  }
  play "$work/deb/usr/games/krambolo" packaged
  play "$build/krambolo" built
  cmp -s "$work/packaged/state.json" "$work/built/state.json" ||
    fail "the packaged program plays another game than the build's"
  [[ $("$work/deb/usr/games/krambolo" --version) == "krambolo $version (build "* ]] ||
    fail "the packaged program's --version is not $version"
  # The changelog reads on its own: an entry for every section of CHANGELOG.md,
  # newest first, this version on top.
  zcat "$work/deb/usr/share/doc/krambolo/changelog.gz" >"$work/changelog"
  [ "$(head -n1 "$work/changelog" | cut -d' ' -f1-2)" = "krambolo ($version)" ] ||
    fail "the package's changelog begins with $(head -n1 "$work/changelog")"
  [ "$(grep -c '^krambolo (' "$work/changelog")" = "$(grep -c '^## ' CHANGELOG.md)" ] ||
    fail "the package's changelog has not one entry for each section of CHANGELOG.md"

  # The score server's package: lintian as for the game's (its service runs
  # under systemd alone, with no init.d script), this version, on this
  # version's game (tests/scripts/scores_package_test.sh checks the rest).
  scores=$release/krambolo-scores_${version}_amd64.deb
  [ -f "$scores" ] || fail "no $scores"
  lintian_clean "$scores" krambolo-scores \
    '^I: krambolo-scores: package-supports-alternative-init-but-no-init.d-script '
  [ "$(dpkg-deb -f "$scores" Version)" = "$version" ] || fail "the score server's package is not $version"
  [[ $(dpkg-deb -f "$scores" Depends) == *"krambolo (= $version)"* ]] ||
    fail "the score server's package does not depend on this version's game"
}

check_dos() {
  # The DOS zip: 8.3 upper-case names, the build's KRAMBOLO.COM, and texts in
  # plain ASCII with CRLF line ends (README.TXT at most 80 columns,
  # FILE_ID.DIZ at most 10 lines of 45, the first naming the version).
  zip=$release/krambolo-dos-$version.zip
  [ -f "$zip" ] || fail "no $zip"
  names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
  [ "$names" = "FILE_ID.DIZ KRAMBOLO.COM LICENSE.TXT README.TXT " ] || fail "the zip holds $names"
  unzip -q "$zip" -d "$work/zip"
  cmp -s "$work/zip/KRAMBOLO.COM" "$build/dos/KRAMBOLO.COM" || fail "the zip's KRAMBOLO.COM differs"
  cmp -s "$release/krambolo-dos-$version.img" "$build/dos/package/KRAMBOLO.IMG" ||
    fail "the release's floppy image is not the one the tests ran"
  for text in README.TXT FILE_ID.DIZ LICENSE.TXT; do
    f=$work/zip/$text
    LC_ALL=C grep -q $'[^\r\t -~]' <(tr -d '\n' <"$f") && fail "$text is not plain ASCII"
    [ "$(grep -c $'\r$' "$f")" = "$(wc -l <"$f")" ] || fail "$text has lines without CRLF"
  done
  [ "$(awk '{ sub(/\r$/, ""); if (length($0) > 80) n++ } END { print n + 0 }' "$work/zip/README.TXT")" = 0 ] ||
    fail "README.TXT has lines over 80 columns"
  [ "$(wc -l <"$work/zip/FILE_ID.DIZ")" -le 10 ] || fail "FILE_ID.DIZ has over 10 lines"
  [ "$(awk '{ sub(/\r$/, ""); if (length($0) > 45) n++ } END { print n + 0 }' "$work/zip/FILE_ID.DIZ")" = 0 ] ||
    fail "FILE_ID.DIZ has lines over 45 columns"
  local title
  IFS= read -r title <"$work/zip/FILE_ID.DIZ"
  [[ $title == "KRAMBOLO $version "* ]] || fail "FILE_ID.DIZ's first line does not name $version: $title"

  # The floppy image: 1.44 MB of FAT12 with the zip's files, byte for byte.
  image=$release/krambolo-dos-$version.img
  [ "$(stat -c %s "$image")" = 1474560 ] || fail "the floppy image is not 1.44 MB"
  for f in KRAMBOLO.COM README.TXT FILE_ID.DIZ LICENSE.TXT; do
    mcopy -n -i "$image" "::$f" "$work/$f.img" || fail "the floppy image lacks $f"
    cmp -s "$work/$f.img" "$work/zip/$f" || fail "the floppy image's $f differs from the zip's"
  done
}

check_web() {
  # The web page: the build's page, without the tests' tooling.
  tarball=$release/krambolo-web-$version.tar.gz
  # Listed whole before it is searched: grep -q leaving at the first match
  # would kill tar with SIGPIPE and fail the pipeline, passing the check.
  local listing
  listing=$(tar -tzf "$tarball") || fail "cannot read the web tarball $tarball"
  if grep -q node_modules <<<"$listing"; then fail "the web tarball holds node_modules"; fi
  # The page asks no other server for anything until a site names its own
  # score service beside it.
  if grep -qx "krambolo-web-$version/scores.json" <<<"$listing"; then
    fail "the web tarball names a score service (scores.json), which is a site's to add"
  fi
  tar -xzf "$tarball" -C "$work"
  [ -f "$work/krambolo-web-$version/README.md" ] || fail "the web tarball has no README.md"
  rm "$work/krambolo-web-$version/README.md"
  diff -r "$work/krambolo-web-$version" "$build/web" >/dev/null || fail "the web tarball is not build/web"
  if [ -n "$tests" ]; then
    # The tarball's page itself, served, as a player's host would.
    tar -xzf "$tarball" -C "$work/krambolo-web-$version/.." --one-top-level=page
    page=$work/page/krambolo-web-$version
    if ! KRAMBOLO_WEB_DIR=$page KRAMBOLO_WEB_NPM_DIR=$tests/web-test-npm \
      KRAMBOLO_BINARY=$tests/krambolo node --test tests/web/setup_menu.test.mjs >"$work/page.log" 2>&1; then
      cat "$work/page.log" >&2
      fail "the web tarball's page failed the setup-menu test"
    fi
    grep -E "^# (pass|skipped)|krambolo-web-skip:" "$work/page.log" | tr "\n" " " | sed "s/^/check-release: the page: /"; echo
  fi
}

case $only in
  "")
    check_deb
    check_dos
    check_web
    echo "check-release: the .deb, the DOS zip and floppy image and the web tarball are as they should be"
    ;;
  deb)
    check_deb
    echo "check-release: the .deb is as it should be"
    ;;
  dos)
    check_dos
    echo "check-release: the DOS zip and floppy image are as they should be"
    ;;
  web)
    check_web
    echo "check-release: the web tarball is as it should be"
    ;;
esac
