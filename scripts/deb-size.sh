# shellcheck shell=bash
# The Installed-Size of a Debian package (sourced by the scripts that pack
# one): dpkg-gencontrol's rule, each file and link in whole KiB and anything
# else 1 KiB, over ROOT without its DEBIAN folder.
deb_installed_size() {
  (cd "$1" && find . -path ./DEBIAN -prune -o ! -path . -printf '%y %s\n' |
    awk '{ n += ($1 == "f" || $1 == "l") ? int(($2 + 1023) / 1024) : 1 } END { print n }')
}
