#!/usr/bin/env bash
# The Tree window's time on the largest GUM text: converts gum-rs3 into relation record files
# and runs lorvan_tree_bench over them. Not a test: run it by hand.
#
#   bench/tree_view.sh [path/to/tessmark] [path/to/lorvan_tree_bench]
#   env: CORPUS_DIR (default ../shared/corpus)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tessmark="$(realpath "${1:-$root/build-release/converter/cli/tessmark}")"
bench="$(realpath "${2:-$root/build-release/bench/database/lorvan_tree_bench}")"
corpus="${CORPUS_DIR:-$root/../shared/corpus}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$corpus"/gum-rs3/*.rs3 "$work/"
(cd "$work" && "$tessmark" --quiet --source rs3 --relation-records ./*.rs3 >/dev/null)
"$bench" "$work"/*.lorvan
