#!/usr/bin/env bash
# The cost of filling markers from signals: converts every file of gum-rs4 into relation
# records, without and with --signals dm, and prints the best time of each and their ratio.
# Target: at most 1.2. Not a test: run it by hand.
#
#   bench/convert_signals.sh [path/to/tessmark]
#   env: CORPUS_DIR (default ../shared/corpus), RUNS (best of, default 5)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start 5 "${1:-}" gum-rs4
cp "$corpus"/gum-rs4/*.rs4 "$work/"

# Each run starts afresh: no carry-over of the markers an earlier run wrote.
convert() {
  (cd "$work" && "$tessmark" --quiet --source rs3 --relation-records --discard-annotations "$@" \
    ./*.rs4)
}

docs=$(ls "$work"/*.rs4 | wc -l)
without=$(best_of convert)
with=$(best_of convert --signals dm)
markers=$(cat "$work"/*.rs4.lorvan | awk -F'#' '{ m += ($14 != "") + ($16 != "") } END { print m + 0 }')
printf 'gum-rs4  %d docs  without %.3f s  with --signals dm %.3f s  ratio %.2f  (%d markers)\n' \
  "$docs" "$without" "$with" "$(echo "$with / $without" | bc -l)" "$markers"
echo "(target: ratio at most 1.2)"
