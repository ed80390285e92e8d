# shellcheck shell=bash
# The times the DOS packages can hold, for the scripts that stamp them
# (sourced). A FAT directory entry and a zip member keep a local time from
# 1980-01-01 to 2107-12-31 in 2-second steps, and zip rounds an odd second
# up, so 23:59:59 on the last day would become 2108; the packages' time is
# UTC (the scripts run with TZ=UTC), so the bounds are these instants.
dos_time_first=315532800 # 1980-01-01 00:00:00 UTC
dos_time_last=4354819198 # 2107-12-31 23:59:58 UTC

# Prints why EPOCH (seconds since 1970) cannot be the packages' time, or
# nothing when it can.
dos_time_problem() {
  local epoch=$1
  if ! [[ $epoch =~ ^(0|[1-9][0-9]{0,11})$ ]]; then
    echo "SOURCE_DATE_EPOCH=$epoch is not a count of seconds since 1970"
  elif [ "$epoch" -lt $dos_time_first ] || [ "$epoch" -gt $dos_time_last ]; then
    echo "SOURCE_DATE_EPOCH=$epoch ($(date -u -d "@$epoch" '+%F %T') UTC) is outside" \
      "the times a DOS floppy and zip hold, 1980-01-01 00:00:00 to 2107-12-31 23:59:58 UTC"
  fi
}
