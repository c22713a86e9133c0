#!/usr/bin/env bash
# The cost of tree scoring: scores every file of gum-rs4 against itself with --evaluate and
# converts the same files with --relation-records; prints the best time of each and their
# ratio (target: scoring at most twice the conversion), then scoring on two threads against
# one (target: at most 0.6). Not a test: run it by hand.
#
#   bench/evaluate_corpus.sh [path/to/tessmark]
#   env: CORPUS_DIR (default ../shared/corpus), RUNS (best of, default 5)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start 5 "${1:-}" gum-rs4
mkdir -p "$work/gold" "$work/predicted"
cp "$corpus"/gum-rs4/*.rs4 "$work/gold/"
cp "$corpus"/gum-rs4/*.rs4 "$work/predicted/"

# "$@" run inside the gold folder over its documents.
in_gold() { (cd "$work/gold" && "$@" ./*.rs4); }

docs=$(ls "$work"/gold/*.rs4 | wc -l)
convert=$(best_of in_gold "$tessmark" --quiet --source rs3 --relation-records --discard-annotations)
score=$(best_of in_gold "$tessmark" --source rs3 --evaluate ../predicted)
one=$(best_of in_gold "$tessmark" -j 1 --source rs3 --evaluate ../predicted)
two=$(best_of in_gold "$tessmark" -j 2 --source rs3 --evaluate ../predicted)
printf '%s documents of gum-rs4, best of %s\n' "$docs" "$runs"
printf '  --relation-records          %6.3f s\n' "$convert"
printf '  --evaluate against itself   %6.3f s\n' "$score"
printf '  ratio                       %6.2f (target: at most 2)\n' "$(echo "$score / $convert" | bc -l)"
printf '  --evaluate -j 1              %6.3f s\n' "$one"
printf '  --evaluate -j 2              %6.3f s\n' "$two"
printf '  ratio                       %6.2f (target: at most 0.6)\n' "$(echo "$two / $one" | bc -l)"
