#!/usr/bin/env bash
# Fails when shellcheck (its default severity, following sourced files)
# finds anything in a shell script of the project: every *.sh and every
# file that starts with a shell's #! line.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v shellcheck >/dev/null; then
  echo "krambolo-skip: no shellcheck on this machine (Debian's shellcheck: scripts/install-deps.sh test)"
  exit 0
fi
files=()
while IFS= read -r f; do
  [ -f "$f" ] || continue
  case $f in
    *.sh) files+=("$f") ;;
    *)
      first=""
      IFS= read -r first <"$f" || true
      if [[ $first =~ ^\#!(/usr/bin/env\ |/bin/|/usr/bin/)(ba)?sh($|\ ) ]]; then files+=("$f"); fi
      ;;
  esac
done < <(git ls-files -co --exclude-standard | grep -v '^build')
if ! shellcheck -x "${files[@]}" >&2; then
  echo "shellcheck: the findings above need mending (or a disable comment saying why)" >&2
  exit 1
fi
echo "shellcheck: ${#files[@]} scripts clean"
