#!/usr/bin/env bash
# Runs the fuzz targets of fuzz/ (built with -DKRAMBOLO_FUZZ=ON by clang) over
# their seed corpora.
#
#     scripts/fuzz.sh BUILD_DIR --smoke            every target, a few hundred runs
#     scripts/fuzz.sh BUILD_DIR SECONDS [JOBS] [TARGET...]
#                                                  as long as asked, JOBS workers each
#
# A long run grows its corpus in BUILD_DIR/fuzz-corpus/<target> (the seeds stay
# as they are) and leaves any crash in BUILD_DIR/fuzz-crashes/<target>; it
# fails when there is one. The summary line per target gives executions and
# coverage (edges). Each run may hold 512 MB at most (libFuzzer's -rss_limit_mb).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: scripts/fuzz.sh BUILD_DIR --smoke | SECONDS [JOBS] [TARGET...]}")
mode=${2:?usage: scripts/fuzz.sh BUILD_DIR --smoke | SECONDS [JOBS] [TARGET...]}
targets=(key_stream high_score song_compiler command_line replay)
# The scores in the song compiler's seeds run to 8 KB.
max_len() { [ "$1" = song_compiler ] && echo 16384 || echo 4096; }

if [ "$mode" = "--smoke" ]; then
  for t in "${targets[@]}"; do
    # The seeds, then mutations of them; -runs counts the mutations.
    runs=400
    [ "$t" = key_stream ] && runs=40
    work=$(mktemp -d)
    cp "fuzz/corpus/$t"/* "$work"/
    if ! (cd "$work" && "$build/fuzz/fuzz_$t" -runs=$runs -seed=1 -max_len="$(max_len "$t")" \
        "$work" >"$work/log" 2>&1); then
      cat "$work/log" >&2
      echo "fuzz: $t failed its smoke run" >&2
      exit 1
    fi
    echo "fuzz: $t $(grep -o 'cov: [0-9]*' "$work/log" | tail -1), $runs runs, no crash"
    rm -rf "$work"
  done
  exit 0
fi

seconds=$mode
jobs=${3:-$(nproc)}
shift 3 2>/dev/null || shift $#
[ $# -gt 0 ] && targets=("$@")
status=0
for t in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$t"
  crashes="$build/fuzz-crashes/$t"
  mkdir -p "$corpus" "$crashes"
  cp -n "fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  log="$build/fuzz-$t.log"
  (cd "$crashes" && "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -jobs="$jobs" \
    -workers="$jobs" -max_len="$(max_len "$t")" -rss_limit_mb=512 -malloc_limit_mb=512 \
    -artifact_prefix="$crashes/" \
    -print_final_stats=1 "$corpus" >"$log" 2>&1) || true
  found=$(find "$crashes" -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' | wc -l)
  execs=$(grep -h 'stat::number_of_executed_units' "$crashes"/fuzz-*.log 2>/dev/null |
    awk '{s += $2} END {print s + 0}')
  cov=$(grep -ho 'cov: [0-9]*' "$crashes"/fuzz-*.log 2>/dev/null | awk '{print $2}' | sort -n | tail -1)
  echo "fuzz: $t: $execs executions, ${cov:-0} edges, $jobs jobs x $seconds s, $found crashes"
  [ "$found" -eq 0 ] || status=1
done
exit $status
