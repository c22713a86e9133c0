#!/usr/bin/env bash
# Tessmark on every core, and its memory. Over the documents of gum-rs4:
#   - the four tree outputs (--logical-structure --relation-records --xml --tree-statistics) at
#     the default -j (one file per core) and at -j 1, each set against a plain copy of the same
#     input and output bytes (read every input, copy every output), best of RUNS;
#   - the later outputs, each run alone at the default -j: markers from signals
#     (--relation-records --signals dm), the picture (--svg), the exchange formats (--dis
#     --dis-binary --rsd), with their time over the four's (target: at most 1).
# Then the peak memory (maximum resident set) of a generated .dis of one nucleus and 800
# satellites, whose records repeat the text below each relation (target: under 64 MB), converted
# afresh and again over its own record file (the carry-over), and of the largest GUM document
# with every output. Not a test: run it by hand on a Release build.
#
#   bench/parallel_conversion.sh [path/to/tessmark]
#   env: CORPUS_DIR (default ../shared/corpus), RUNS (best of, default 3), BASELINE (another
#        tessmark, an earlier build, measured alike for the four outputs and the peaks),
#        TMPDIR (where the files are converted; /dev/shm shows the cost without the disk, where
#        every output is flushed before it replaces the old file and a plain copy is not)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start 3 "${1:-}" gum-rs4
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed for the peak memory" >&2; exit 2; }
mkdir "$work/gum"
cp "$corpus"/gum-rs4/*.rs4 "$work/gum/"

# Each run starts without the outputs of the run before.
before_each_run() { clean; }
# Everything in the folder but the documents.
clean() { find "$work/gum" -maxdepth 1 -type f ! -name '*.rs4' -delete; rm -rf "$work/copy"; }
convert() { (cd "$work/gum" && "$tessmark" --quiet --source rs3 "$@" ./*.rs4); }
# The same bytes as a conversion reads and writes: every input read, every output copied.
plain_copy() {
  cat "$work"/gum/*.rs4 >/dev/null
  mkdir "$work/copy"
  find "$work/outputs" -maxdepth 1 -type f -exec cp -t "$work/copy" {} +
}
# The same, with the copies put on disk before it ends, as every output of a conversion is.
copy_on_disk() {
  plain_copy
  sync -f "$work/copy"
}
# Keeps what one conversion wrote, for the copy to copy.
keep_outputs() {  # option...
  clean
  convert "$@" >/dev/null 2>&1 || true
  rm -rf "$work/outputs" && mkdir "$work/outputs"
  find "$work/gum" -maxdepth 1 -type f ! -name '*.rs4' -exec cp -t "$work/outputs" {} +
}
megabytes() { du -cb "$@" | tail -1 | awk '{ printf "%.2f", $1 / 1e6 }'; }

four=(--logical-structure --relation-records --xml --tree-statistics)
docs=$(ls "$work"/gum/*.rs4 | wc -l)
printf 'gum-rs4: %d documents, %s MB in; %d cores, load %s\n' "$docs" \
  "$(megabytes "$work"/gum/*.rs4)" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"

keep_outputs "${four[@]}"
out_mb=$(megabytes "$work"/outputs/*)
copy=$(best_of plain_copy)
copy_synced=$(best_of copy_on_disk)
parallel=$(best_of convert "${four[@]}")
serial=$(best_of convert -j 1 "${four[@]}")
printf '  plain copy of the same bytes (%s MB out)   %.3f s\n' "$out_mb" "$copy"
printf '  the same copy put on disk (sync -f)          %.3f s\n' "$copy_synced"
printf '  the four outputs, default -j                %.3f s  ratio %.2f  (target: at most 3), %.2f to the copy on disk\n' \
  "$parallel" "$(echo "$parallel / $copy" | bc -l)" "$(echo "$parallel / $copy_synced" | bc -l)"
printf '  the four outputs, -j 1                      %.3f s  ratio %.2f  (target: at most 3), %.2f to the copy on disk\n' \
  "$serial" "$(echo "$serial / $copy" | bc -l)" "$(echo "$serial / $copy_synced" | bc -l)"
baseline="${BASELINE:-}"
if [[ -n "$baseline" ]]; then
  baseline="$(realpath "$baseline")"
  earlier=$(best_of bash -c 'cd "$1" && shift && "$@" ./*.rs4' _ "$work/gum" "$baseline" --quiet \
    --source rs3 "${four[@]}")
  printf '  the four outputs, baseline                  %.3f s  ratio %.2f\n' "$earlier" \
    "$(echo "$earlier / $copy" | bc -l)"
fi

later() {  # label option...
  local label="$1" t own_copy
  shift
  keep_outputs "$@"
  own_copy=$(best_of plain_copy)
  t=$(best_of convert "$@")
  printf '  %-42s %.3f s  %.2f of the four  ratio to its own copy %.2f\n' "$label" "$t" \
    "$(echo "$t / $parallel" | bc -l)" "$(echo "$t / $own_copy" | bc -l)"
}
later "--relation-records --signals dm" --relation-records --signals dm
later "--svg" --svg
later "--dis --dis-binary --rsd" --dis --dis-binary --rsd
echo "  (later outputs: target at most 1 of the four)"

# Peak resident memory in MB of "$@" run in folder $1.
peak_of() {  # folder command...
  local folder="$1"
  shift
  (cd "$folder" && /usr/bin/time -f %M -o "$work/.peak" "$@" >/dev/null 2>&1 || true)
  # GNU time puts a line before the figure when the command fails.
  tail -n 1 "$work/.peak" | awk '{ printf "%.1f", $1 / 1024 }'
}
mkdir "$work/flat"
python3 "$root/bench/generate_flat_dis.py" "$work/flat/flat.dis" 800 405
first=$(peak_of "$work/flat" "$tessmark" --quiet --source dis --relation-records flat.dis)
records_mb=$(megabytes "$work/flat/flat.dis.lorvan")
again=$(peak_of "$work/flat" "$tessmark" --quiet --source dis --relation-records flat.dis)
printf 'one nucleus, 800 satellites (%s MB in, %s MB of records): peak %s MB, carried over again %s MB (target: under 64)\n' \
  "$(megabytes "$work/flat/flat.dis")" "$records_mb" "$first" "$again"
if [[ -n "$baseline" ]]; then
  rm -f "$work"/flat/flat.dis.*
  first=$(peak_of "$work/flat" "$baseline" --quiet --source dis --relation-records flat.dis)
  again=$(peak_of "$work/flat" "$baseline" --quiet --source dis --relation-records flat.dis)
  printf '  baseline: peak %s MB, carried over again %s MB\n' "$first" "$again"
fi

largest=$(find "$work/gum" -name "*.rs4" -printf "%s %p\n" | sort -n | tail -1 | cut -d" " -f2)
clean
mkdir "$work/largest"
cp "$largest" "$work/largest/"
peak=$(peak_of "$work/largest" "$tessmark" --quiet --source rs3 "${four[@]}" --svg --dis \
  --dis-binary --rsd --relation-records --signals dm "$(basename "$largest")")
printf '%s with every output: peak %s MB\n' "$(basename "$largest")" "$peak"
if [[ -n "$baseline" ]]; then
  # An earlier build may not know the exchange outputs: both are measured with the older ones.
  older=("${four[@]}" --svg --signals dm)
  rm -f "$work"/largest/*.rs4.* "$work"/largest/*.txt "$work"/largest/*.pl
  peak=$(peak_of "$work/largest" "$tessmark" --quiet --source rs3 "${older[@]}" "$(basename "$largest")")
  rm -f "$work"/largest/*.rs4.* "$work"/largest/*.txt "$work"/largest/*.pl
  earlier=$(peak_of "$work/largest" "$baseline" --quiet --source rs3 "${older[@]}" "$(basename "$largest")")
  printf '  with the outputs the baseline knows: peak %s MB, baseline %s MB\n' "$peak" "$earlier"
fi
