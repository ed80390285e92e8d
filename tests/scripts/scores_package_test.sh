#!/usr/bin/env bash
# The score server's package made from a build (scripts/make-scores-package.sh):
# lintian at its most exacting finds nothing but what a build's own flags
# and a missing maintainer explain; it holds the server, its unit (run as
# its own user, its table under /var/lib, enabled by nobody) and its
# manual page, and depends on the game of its version.
#
#     tests/scripts/scores_package_test.sh BUILD
set -euo pipefail
build=$1
cd "$(dirname "$0")/../.."
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "krambolo-skip: no $tool (scripts/install-deps.sh test)"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "scores package: $*" >&2; exit 1; }
version=$(cat "$build/version")
deb=$(scripts/make-scores-package.sh "$build" "$work")
[ "$deb" = "$work/krambolo-scores_${version}_amd64.deb" ] || fail "made $deb"

# The release's build has Debian's hardening flags; a test build has not.
# Only the systemd unit starts the server: no init.d script.
allowed='^I: krambolo-scores: (hardening-no-bindnow|hardening-no-fortify-functions|package-supports-alternative-init-but-no-init.d-script) '
allowed+='|^E: krambolo-scores: (malformed-contact Maintainer|bogus-mail-host-in-debian-changelog) none named \(built without KRAMBOLO_MAINTAINER\) <>( |$)'
lint=$(lintian -I --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' | grep -vE "$allowed" || true)
[ -z "$lint" ] || fail "lintian: $lint"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in usr/sbin/krambolo-scores lib/systemd/system/krambolo-scores.service \
  usr/lib/sysusers.d/krambolo-scores.conf usr/share/man/man8/krambolo-scores.8.gz \
  usr/share/doc/krambolo-scores/copyright usr/share/doc/krambolo-scores/changelog.gz; do
  grep -qx "./$file" <<<"$listing" || fail "no $file in the package"
done
depends=$(dpkg-deb -f "$deb" Depends)
for dep in "krambolo (= $version)" libsqlite3-0 libpqxx- libcpp-httplib adduser; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
unit=$work/root/lib/systemd/system/krambolo-scores.service
grep -qx 'User=krambolo-scores' "$unit" || fail "the unit runs as another user"
grep -qx 'StateDirectory=krambolo-scores' "$unit" || fail "the unit keeps its table elsewhere"
grep -q '^ExecStart=/usr/sbin/krambolo-scores .*--db /var/lib/krambolo-scores/' "$unit" ||
  fail "the unit starts another program or table"
grep -q 'adduser --system' "$work/control/postinst" || fail "the postinst makes no system user"
! grep -v '^#' "$work/control/postinst" | grep -qE 'enable|start' || fail "the postinst enables or starts the service"
"$work/root/usr/sbin/krambolo-scores" --help | grep -q -- '--db' || fail "the packaged server does not run"
echo "scores package: $deb as it should be"
