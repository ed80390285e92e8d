#!/usr/bin/env bash
# Runs the real-time tests (a real window under Xvfb, DOSBox, Chromium)
# again and again beside busy loops that starve them of CPU, and counts what
# failed: the suite's check that a slow or crowded machine makes these tests
# slower, never wrong.
#
#     scripts/under-load.sh [BUILD_DIR] [ROUNDS] [BUSY_LOOPS] [JOBS] [REGEX]
#
# Defaults: build, 20 rounds, 30 busy loops, ctest -j 8, the tests named
# Xvfb*, DosBox* and Web.*. Each round's ctest output is kept in
# BUILD_DIR/under-load/round-N.log. Exits 1 if any round had a failure.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
rounds=${2:-20}
busy=${3:-30}
jobs=${4:-8}
regex=${5:-Xvfb|DosBox|Web}

logs=$build/under-load
mkdir -p "$logs"
loops=()
# shellcheck disable=SC2317 # run by the trap on the next line, which shellcheck misses
stop_loops() { [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null; }
trap stop_loops EXIT
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  loops+=($!)
done

failed=0
for round in $(seq "$rounds"); do
  log=$logs/round-$round.log
  start=$(date +%s)
  ctest --test-dir "$build" -R "$regex" -j "$jobs" --output-on-failure >"$log" 2>&1
  summary=$(grep -E 'tests passed' "$log" || echo "no summary")
  echo "round $round: $summary ($(($(date +%s) - start)) s)"
  failures=$(awk '/tests FAILED:/ { on = 1; next } on && /^[ \t]+[0-9]+ - / { print } on && !/^[ \t]/ { on = 0 }' "$log")
  if [ -n "$failures" ]; then
    echo "$failures"
    failed=1
  fi
done
exit $failed
