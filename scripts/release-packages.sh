# shellcheck shell=bash
# The release's five packages of VERSION, by name, into the array
# `packages` (sourced by the scripts that make, list and compare them).
release_packages() {
  # shellcheck disable=SC2034 # read by the script that sources this
  packages=("krambolo_$1_amd64.deb" "krambolo-scores_$1_amd64.deb" "krambolo-dos-$1.zip"
    "krambolo-dos-$1.img" "krambolo-web-$1.tar.gz")
}
