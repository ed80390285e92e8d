#!/usr/bin/env bash
# The release's scripts on small fakes of what they pack, without a build:
# one case a run, named by the test (tests/CMakeLists.txt):
#
#     tests/scripts/release_test.sh CASE
#
# A fake tree holds copies of the scripts under test beside fake commands
# (cmake, cpack, emcc...) that make a tiny build in no time; the packing
# itself is done by the real dpkg-deb, zip, tar, gzip and mtools.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_tree=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
job="" # a run in the background, ended with the test
trap '[ -z "$job" ] || kill -KILL -- "-$job" 2>/dev/null; rm -rf "$work"' EXIT
version=0.30~dev
epoch=1767225600 # 2026-01-01 00:00:00 UTC

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip_without() {
  local c
  for c in "$@"; do
    command -v "$c" >/dev/null || {
      echo "krambolo-skip: no $c on this machine (scripts/install-deps.sh test installs it)"
      exit 0
    }
  done
}
# The lines of FILE, or of a run's output kept there, as one message.
lines() { tr '\n' '|' <"$1"; }
# Waits for FILE to exist (at most a minute): the state a test waits for.
wait_for() {
  local i
  for ((i = 0; i < 1200; i++)); do
    [ -e "$1" ] && return 0
    sleep 0.05
  done
  fail "waited a minute for $1"
}

# A build as make-release.sh reads one, in BUILD: the version, the time,
# a program in the score server's place and the package's changelog, the
# DOS player's files and floppy image (made by the real
# make-dos-package.sh), and a web page.
fake_build() {
  local build=$1
  mkdir -p "$build/dos" "$build/web/js" "$build/package-docs"
  echo "$version" >"$build/version"
  echo "$epoch" >"$build/source-date-epoch"
  cp /bin/true "$build/krambolo-scores"
  printf 'krambolo (%s) unstable; urgency=medium\n\n  * A test.\n' "$version" \
    >"$build/package-docs/changelog"
  printf '\xb4\x4c\xcd\x21' >"$build/dos/KRAMBOLO.COM"
  "$source_tree/scripts/make-dos-package.sh" "$build/dos/KRAMBOLO.COM" "$build/dos/package" \
    "$epoch" "$version"
  echo '<!doctype html><title>krambolo</title>' >"$build/web/index.html"
  echo 'export {};' >"$build/web/js/game.js"
}

# Fake commands in BIN. Each one it runs appends "ran: WHAT" to
# $work/events, where the release's own output goes too, so the order of
# the two can be read. cpack makes a small real .deb.
fake_commands() {
  local bin=$1
  mkdir -p "$bin"
  cat >"$bin/cmake" <<'FAKE'
#!/usr/bin/env bash
if [ "$1" = --build ]; then
  echo "ran: cmake --build" >>"$KRAMBOLO_FAKE_EVENTS"
  [ -z "${KRAMBOLO_FAKE_BUILD_FAILS:-}" ] || { echo "error: this does not compile"; exit 1; }
  exit 0
fi
echo "ran: cmake configure" >>"$KRAMBOLO_FAKE_EVENTS"
while [ $# -gt 0 ]; do [ "$1" = -B ] && build=$2; shift; done
mkdir -p "$build"
cp -r "$KRAMBOLO_FAKE_BUILD"/. "$build"
FAKE
  cat >"$bin/cpack" <<'FAKE'
#!/usr/bin/env bash
echo "ran: cpack" >>"$KRAMBOLO_FAKE_EVENTS"
root=$(mktemp -d)
mkdir -p "$root/DEBIAN" "$root/usr/share/doc/krambolo"
printf 'Package: krambolo\nVersion: %s\nArchitecture: amd64\nMaintainer: A <a@b.c>\nInstalled-Size: 1\nDescription: a test\n' \
  "$(cat version)" >"$root/DEBIAN/control"
echo copyright >"$root/usr/share/doc/krambolo/copyright"
while [ $# -gt 0 ]; do [ "$1" = -B ] && into=$2; shift; done
mkdir -p "$into"
dpkg-deb --root-owner-group --build "$root" "$into/krambolo_$(cat version)_amd64.deb" >/dev/null
rm -rf "$root"
FAKE
  local ok
  for ok in dpkg-buildflags dpkg-shlibdeps mformat node npm emcc g++; do
    printf '#!/bin/sh\nexit 0\n' >"$bin/$ok"
  done
  chmod +x "$bin"/*
}

# A tree of the release's scripts in TREE, built by the fakes.
fake_tree() {
  local tree=$1
  mkdir -p "$tree/scripts" "$tree/packaging/web" "$tree/opl/src" "$tree/data"
  cp "$source_tree"/scripts/{release,make-release,make-scores-package,check-release}.sh \
    "$source_tree"/scripts/{dos-time,deb-size,release-packages}.sh "$tree/scripts"
  cp -r "$source_tree/packaging/scores" "$source_tree/packaging/copyright" "$tree/packaging"
  cp "$source_tree/data/krambolo-scores.8" "$tree/data"
  printf '#!/bin/sh\necho %s\n' "$tree/opl" >"$tree/scripts/fetch-opl-source.sh"
  chmod +x "$tree/scripts/fetch-opl-source.sh"
  touch "$tree/opl/src/nukedopl.c"
  echo "# The web page" >"$tree/packaging/web/README.md"
  fake_build "$work/the-build"
  fake_commands "$work/bin"
  export PATH="$work/bin:$PATH" KRAMBOLO_FAKE_EVENTS=$work/events KRAMBOLO_FAKE_BUILD=$work/the-build
  export SOURCE_DATE_EPOCH=$epoch
  : >"$work/events"
}

packages=("krambolo_${version}_amd64.deb" "krambolo-scores_${version}_amd64.deb"
  "krambolo-dos-$version.zip" "krambolo-dos-$version.img" "krambolo-web-$version.tar.gz")
# What a player may keep beside the packages: an older version's, and
# files whose names look like the packages'.
others=(krambolo_0.29_amd64.deb krambolo-dos-notes.zip krambolo-web-mirror.tar.gz notes.txt)
put_others() {
  local o
  mkdir -p "$1"
  for o in "${others[@]}"; do echo "kept: $o" >"$1/$o"; done
}
others_kept() {
  local o
  for o in "${others[@]}"; do
    [ "$(cat "$1/$o" 2>/dev/null)" = "kept: $o" ] || fail "$2: $1/$o is gone or changed"
  done
}
# Nothing in OUT but the others and the given packages.
only_these() {
  local out=$1 what=$2 expected listed
  shift 2
  expected=$(printf '%s\n' "${others[@]}" "$@" | sort)
  listed=$(cd "$out" && find . -mindepth 1 -printf '%P\n' | sort)
  [ "$listed" = "$expected" ] || fail "$what: $out holds $(tr '\n' ' ' <<<"$listed")"
}

case ${1:-} in
  # An OUT that cannot be a folder of packages is one line of the release's
  # own and exit 1 at once, with nothing built; a relative one is taken from
  # the caller's folder.
  unusable-out)
    cd "$work"
    echo "a file" >taken
    for out in taken taken/below "$work/taken"; do
      code=0
      "$source_tree/scripts/release.sh" "$out" >"$work/stdout" 2>"$work/stderr" || code=$?
      [ $code = 1 ] || fail "OUT $out: exit $code ($(lines "$work/stderr"))"
      if ! { [ "$(wc -l <"$work/stderr")" = 1 ] && grep -q "^release: .*$work/taken" "$work/stderr"; }; then
        fail "OUT $out: said $(lines "$work/stderr")"
      fi
      [ ! -s "$work/stdout" ] || fail "OUT $out: went on with $(lines "$work/stdout")"
    done
    ;;

  # A time the DOS floppy and zip cannot hold is refused in one line before
  # anything is built; the first and last they hold are stamped on both as
  # they are.
  dos-times)
    skip_without mformat mdir zip unzip
    mkdir "$work/out"
    for e in 0 315532799 4354819199 4354819200 99999999999 -1 1e9 0315532800 now; do
      code=0
      SOURCE_DATE_EPOCH=$e "$source_tree/scripts/release.sh" "$work/out" >"$work/stdout" \
        2>"$work/stderr" || code=$?
      if ! { [ $code = 1 ] && [ "$(wc -l <"$work/stderr")" = 1 ] &&
        grep -q "^release: SOURCE_DATE_EPOCH=$e " "$work/stderr"; }; then
        fail "SOURCE_DATE_EPOCH=$e: exit $code, $(lines "$work/stderr")"
      fi
      [ ! -s "$work/stdout" ] || fail "SOURCE_DATE_EPOCH=$e: went on with $(lines "$work/stdout")"
      code=0
      "$source_tree/scripts/make-dos-package.sh" /dev/null "$work/dos" "$e" "$version" \
        2>"$work/stderr" || code=$?
      if ! { [ $code = 1 ] && [ "$(wc -l <"$work/stderr")" = 1 ] && [ ! -e "$work/dos" ]; }; then
        fail "make-dos-package.sh at $e: exit $code, $(lines "$work/stderr")"
      fi
    done
    echo hi >"$work/program"
    for e in "315532800 1980-01-01 00:00" "4354819198 2107-12-31 23:59"; do
      read -r seconds day minute <<<"$e"
      "$source_tree/scripts/make-dos-package.sh" "$work/program" "$work/dos" "$seconds" "$version"
      fat=$(mdir -i "$work/dos/KRAMBOLO.IMG" ::FILE_ID.DIZ | awk '/^FILE_ID/ { print $4, $5 }')
      [ "$fat" = "$day ${minute#0}" ] || fail "the floppy at $seconds says $fat"
      (cd "$work/dos/files" && zip -q -X "$work/dos.zip" FILE_ID.DIZ)
      member=$(TZ=UTC unzip -l "$work/dos.zip" FILE_ID.DIZ | awk '/FILE_ID/ { print $2, $3 }')
      rm "$work/dos.zip"
      [ "$member" = "$day $minute" ] || fail "the zip at $seconds says $member"
    done
    ;;

  # The DOS package's description names its version on its first line.
  dos-description)
    skip_without mformat
    echo hi >"$work/program"
    "$source_tree/scripts/make-dos-package.sh" "$work/program" "$work/dos" "$epoch" "$version"
    IFS= read -r title <"$work/dos/files/FILE_ID.DIZ"
    [[ $title == "KRAMBOLO $version - "*$'\r' ]] || fail "FILE_ID.DIZ begins with $title"
    ;;

  # A whole release by the fakes: each stage told before it starts, a
  # relative OUT in the caller's folder, this version's packages made new
  # and nothing else there touched; a part that cannot be built leaves none
  # of this version's packages and one line.
  release)
    skip_without dpkg-deb zip mformat mdir realpath
    fake_tree "$work/tree"
    mkdir "$work/caller"
    put_others "$work/caller/out"
    echo stale >"$work/stale"
    for p in "${packages[@]}"; do echo stale >"$work/caller/out/$p"; done
    (cd "$work/caller" && "$work/tree/scripts/release.sh" out >>"$work/events" 2>"$work/stderr") ||
      fail "the release failed: $(lines "$work/stderr") $(cat "$work/tree/build-release/release.log")"
    [ ! -e "$work/tree/out" ] || fail "a relative OUT went to the tree's folder"
    others_kept "$work/caller/out" "a release"
    only_these "$work/caller/out" "a release" "${packages[@]}"
    dpkg-deb --info "$work/caller/out/${packages[0]}" >/dev/null || fail "the .deb is not one"
    for p in "${packages[@]}"; do
      ! cmp -s "$work/stale" "$work/caller/out/$p" || fail "$p was not made again"
    done
    stages=$(grep -E '^(release: (configuring|building|packing)|ran: (cmake|cpack))' "$work/events" |
      sed -E 's/^(release: [a-z]+|ran: [a-z]+( --build| configure)?).*/\1/' | tr '\n' '|')
    [ "$stages" = "release: configuring|ran: cmake configure|release: building|ran: cmake --build|release: packing|ran: cpack|" ] ||
      fail "the stages and their lines came as $stages"

    for p in "${packages[@]}"; do echo stale >"$work/caller/out/$p"; done
    code=0
    (cd "$work/caller" && KRAMBOLO_FAKE_BUILD_FAILS=1 "$work/tree/scripts/release.sh" out \
      >/dev/null 2>"$work/stderr") || code=$?
    if ! { [ $code = 1 ] && [ "$(wc -l <"$work/stderr")" = 1 ] &&
      grep -q "^release: building build-release failed: error: this does not compile" "$work/stderr"; }; then
      fail "a failed build: exit $code, $(lines "$work/stderr")"
    fi
    others_kept "$work/caller/out" "a failed build"
    only_these "$work/caller/out" "a failed build"
    ;;

  # Packing interrupted (SIGINT to its process group, as from a terminal)
  # in each package's last step, where that step has written part of its
  # output: no package half-made under its name, no folder of the packing
  # left, every other file as it was.
  interrupted)
    skip_without dpkg-deb zip mformat realpath
    fake_tree "$work/tree"
    for step in dpkg-deb zip cp gzip; do
      out=$work/out-$step
      put_others "$out"
      hold=$work/hold-$step
      mkdir -p "$hold"
      # The step, when it writes into OUT, writes a few bytes there, says
      # so, and waits.
      cat >"$hold/$step" <<FAKE
#!/usr/bin/env bash
case $step in
  dpkg-deb) target=\${!#} ;;
  zip) target=\$3 ;;
  cp) target=\$2 ;;
  gzip) target=\$(readlink /proc/\$\$/fd/1) ;;
esac
if [[ \$target == "$out"/* ]]; then
  # No child between saying so and the sleep: a shell whose child ends on
  # its own after a SIGINT carries on.
  printf 'part' >>"\$target"
  : >"$hold/held"
  exec sleep 600
fi
PATH=\${PATH#$hold:}
exec $step "\$@"
FAKE
      chmod +x "$hold/$step"
      # Its own process group, with SIGINT not ignored, as a terminal's job.
      set -m
      PATH="$hold:$PATH" "$work/tree/scripts/make-release.sh" "$work/the-build" "$out" \
        >"$work/stdout" 2>&1 &
      job=$!
      set +m
      wait_for "$hold/held"
      kill -INT -- "-$job"
      for ((i = 0; i < 1200; i++)); do
        kill -0 "$job" 2>/dev/null || break
        sleep 0.05
      done
      kill -0 "$job" 2>/dev/null && fail "interrupted at $step: still running a minute later"
      code=0
      wait "$job" || code=$?
      job=""
      [ $code != 0 ] || fail "interrupted at $step: exit 0"
      others_kept "$out" "interrupted at $step"
      only_these "$out" "interrupted at $step"
    done
    # Uninterrupted, the same packing leaves the five and nothing more.
    "$work/tree/scripts/make-release.sh" "$work/the-build" "$work/out-dpkg-deb" >/dev/null
    only_these "$work/out-dpkg-deb" "a whole packing" "${packages[@]}"
    ;;

  # The release check finds node_modules in a web tarball of thousands of
  # entries, first among them or last, and a scores.json beside the page,
  # and passes the build's own page.
  web-tarball-check)
    skip_without tar gzip
    fake_tree "$work/tree"
    built=$work/tree/build-release
    mkdir -p "$built/web/sounds"
    cp -r "$work/the-build"/. "$built"
    for ((i = 0; i < 3000; i++)); do echo "$i" >"$built/web/sounds/sound$i.bin"; done
    page() { # NAME EXTRA...: a release of the build's page with EXTRA files
      local name=$1 dir=$work/$1/krambolo-web-$version
      shift
      mkdir -p "$dir"
      cp -r "$built/web"/. "$dir"
      echo "# The web page" >"$dir/README.md"
      local f
      for f in "$@"; do mkdir -p "$dir/$(dirname "$f")" && echo x >"$dir/$f"; done
      tar --sort=name -C "$work/$name" -czf "$work/$name/krambolo-web-$version.tar.gz" "krambolo-web-$version"
      rm -rf "$dir"
    }
    page good
    page first node_modules/a/index.js
    page last zzz/node_modules/z.js
    "$work/tree/scripts/check-release.sh" --only web "$work/good" >/dev/null 2>"$work/stderr" ||
      fail "the build's page failed: $(lines "$work/stderr")"
    for bad in first last; do
      code=0
      "$work/tree/scripts/check-release.sh" --only web "$work/$bad" >/dev/null 2>"$work/stderr" ||
        code=$?
      if ! { [ $code = 1 ] && grep -q "holds node_modules" "$work/stderr"; }; then
        fail "node_modules $bad among 3000: exit $code, $(lines "$work/stderr")"
      fi
    done
    page scores scores.json
    code=0
    "$work/tree/scripts/check-release.sh" --only web "$work/scores" >/dev/null 2>"$work/stderr" ||
      code=$?
    if ! { [ $code = 1 ] && grep -q "names a score service" "$work/stderr"; }; then
      fail "a scores.json in the web tarball: exit $code, $(lines "$work/stderr")"
    fi
    ;;

  *)
    echo "usage: $0 unusable-out|dos-times|dos-description|release|interrupted|web-tarball-check" >&2
    exit 2
    ;;
esac
