#!/usr/bin/env bash
# CHANGELOG.md as a Debian changelog, the package's changelog.gz: one entry
# per section, newest first, each item a "*" line. The "Unreleased" section
# is VERSION, dated at EPOCH; a release is dated at its day. Every entry's
# trailer names MAINTAINER, who made this package.
#
#     scripts/debian-changelog.sh CHANGELOG.md VERSION EPOCH MAINTAINER
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 CHANGELOG.md VERSION EPOCH MAINTAINER" >&2; exit 2; }
changelog=$1
version=$2
epoch=$3
maintainer=$4

open=""      # the date of the entry being written, if any
item=false   # whether a line continues the item before it
entries=0
close_entry() {
  [ -n "$open" ] && printf '\n -- %s  %s\n' "$maintainer" "$open"
  open=""
}
# An entry's first line, a blank line after the one before.
start_entry() {
  close_entry
  [ $entries -gt 0 ] && echo
  entries=$((entries + 1))
  printf 'krambolo (%s) %s; urgency=medium\n\n' "$1" "$2"
  item=false
}
while IFS= read -r line; do
  case $line in
    "## Unreleased")
      start_entry "$version" UNRELEASED
      open=$(date -u -R -d "@$epoch")
      ;;
    "## "*)
      # "## 0.29 (2026-12-24)"
      heading=${line#"## "}
      day=${heading#*"("}
      start_entry "${heading%% *}" unstable
      open=$(date -u -R -d "${day%")"} 00:00:00 UTC")
      ;;
    "")
      item=false
      ;;
    "- "*)
      [ -n "$open" ] && printf '  * %s\n' "${line#"- "}"
      item=true
      ;;
    *)
      [ -z "$open" ] && continue
      if $item; then
        printf '    %s\n' "${line#"  "}"
      else
        printf '  * %s\n' "$line"
      fi
      item=true
      ;;
  esac
done <"$changelog"
close_entry
