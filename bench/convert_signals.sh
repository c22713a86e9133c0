#!/usr/bin/env bash
# The cost of filling markers from signals: converts every file of gum-rs4 into relation
# records, without and with --signals dm, and prints the best time of each and their ratio.
# Target: at most 1.2. Not a test: run it by hand.
#
#   bench/convert_signals.sh [path/to/tessmark]
#   env: CORPUS_DIR (default ../shared/corpus), RUNS (best of, default 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tessmark="${1:-$root/build-release/converter/cli/tessmark}"
corpus="${CORPUS_DIR:-$root/../shared/corpus}"
runs="${RUNS:-5}"
[[ -x "$tessmark" ]] || { echo "tessmark not found at $tessmark (pass its path)" >&2; exit 2; }
tessmark="$(realpath "$tessmark")"
[[ -d "$corpus/gum-rs4" ]] || { echo "no gum-rs4 folder in $corpus" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$corpus"/gum-rs4/*.rs4 "$work/"

now() { date +%s.%N; }
best_of() {
  local best="" start end t
  for ((k = 0; k < runs; k++)); do
    start=$(now)
    # Each run starts afresh: no carry-over of the markers an earlier run wrote.
    (cd "$work" && "$tessmark" --quiet --source rs3 --relation-records --discard-annotations "$@" \
      ./*.rs4) >/dev/null 2>&1
    end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [[ -z "$best" ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}

docs=$(ls "$work"/*.rs4 | wc -l)
without=$(best_of)
with=$(best_of --signals dm)
markers=$(cat "$work"/*.rs4.lorvan | awk -F'#' '{ m += ($14 != "") + ($16 != "") } END { print m + 0 }')
printf 'gum-rs4  %d docs  without %.3f s  with --signals dm %.3f s  ratio %.2f  (%d markers)\n' \
  "$docs" "$without" "$with" "$(echo "$with / $without" | bc -l)" "$markers"
echo "(target: ratio at most 1.2)"
