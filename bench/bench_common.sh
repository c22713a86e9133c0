# What the benchmark scripts share: the tessmark to measure, the corpora, a scratch folder that
# goes when the script ends, and the best wall time of a command. Sourced by each script.

# Sets root, tessmark (made absolute, since conversions run inside the data folders), corpus,
# runs and work. `default_runs` is the best-of count when RUNS is not set; `given` the
# script's tessmark argument, if any; `needs` the corpus folders the script reads.
bench_start() {  # default_runs given [needs...]
  local default_runs="$1" given="$2"
  shift 2
  root="$(cd "$(dirname "${BASH_SOURCE[1]}")/.." && pwd)"
  tessmark="${given:-$root/build-release/converter/cli/tessmark}"
  corpus="${CORPUS_DIR:-$root/../shared/corpus}"
  runs="${RUNS:-$default_runs}"
  [[ -x "$tessmark" ]] || { echo "tessmark not found at $tessmark (pass its path)" >&2; exit 2; }
  tessmark="$(realpath "$tessmark")"
  local folder
  for folder in "$@"; do
    [[ -d "$corpus/$folder" ]] || { echo "no $folder folder in $corpus" >&2; exit 2; }
  done
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
}

now() { date +%s.%N; }

# Best wall time in seconds of "$@" over $runs runs; its output is discarded and a failing run
# does not stop the benchmark. A script that defines before_each_run has it run before each.
best_of() {
  local best="" start end t
  for ((k = 0; k < runs; k++)); do
    if declare -F before_each_run >/dev/null; then before_each_run; fi
    start=$(now)
    "$@" >/dev/null 2>&1 || true
    end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [[ -z "$best" ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}
