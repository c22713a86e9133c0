#!/usr/bin/env bash
# The cost of tree scoring: scores every file of gum-rs4 against itself with --evaluate and
# converts the same files with --relation-records; prints the best time of each and their
# ratio (target: scoring at most twice the conversion). Not a test: run it by hand.
#
#   bench/evaluate_corpus.sh [path/to/tessmark]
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
mkdir -p "$work/gold" "$work/predicted"
cp "$corpus"/gum-rs4/*.rs4 "$work/gold/"
cp "$corpus"/gum-rs4/*.rs4 "$work/predicted/"

now() { date +%s.%N; }
# Best wall time in seconds of "$@" run inside the gold folder over its documents.
best_of() {
  local best="" start end t
  for ((k = 0; k < runs; k++)); do
    start=$(now)
    (cd "$work/gold" && "$@" ./*.rs4) >/dev/null 2>&1 || true
    end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [[ -z "$best" ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}

docs=$(ls "$work"/gold/*.rs4 | wc -l)
convert=$(best_of "$tessmark" --quiet --source rs3 --relation-records --discard-annotations)
score=$(best_of "$tessmark" --source rs3 --evaluate ../predicted)
printf '%s documents of gum-rs4, best of %s\n' "$docs" "$runs"
printf '  --relation-records          %6.3f s\n' "$convert"
printf '  --evaluate against itself   %6.3f s\n' "$score"
printf '  ratio                       %6.2f (target: at most 2)\n' "$(echo "$score / $convert" | bc -l)"
