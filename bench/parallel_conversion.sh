#!/usr/bin/env bash
# Tessmark at the speed of the disk, on every core, and its memory. Over the documents of gum-rs4:
#   - the four tree outputs (--logical-structure --relation-records --xml --tree-statistics) at
#     the default -j (one file per core), set against `cp -r` of the folder that then holds the
#     inputs and the four outputs (target: at most 3 times the copy on disk, 2.5 in memory), on
#     disk (a folder under DISK_DIR) and in memory (/dev/shm), as medians of RUNS interleaved
#     rounds (each round converts, copies and converts with BASELINE once, in turn);
#   - whether -j 1 writes the same bytes as the default -j;
#   - the processor time (user + system) of --tree-statistics -j 1, against BASELINE's
#     (target: at most 0.6 of it);
#   - the later outputs, each run alone at the default -j: markers from signals
#     (--relation-records --signals dm), the picture (--svg), the exchange formats (--dis
#     --dis-binary --rsd), with their time over the four's (target: at most 1).
# Then the peak memory (maximum resident set) of a generated .dis of one nucleus and 800
# satellites, whose records repeat the text below each relation (target: under 64 MB), converted
# afresh and again over its own record file (the carry-over), and of the largest GUM document
# with every output. Not a test: run it by hand on a Release build, on a quiet machine.
#
#   bench/parallel_conversion.sh [path/to/tessmark]
#   env: CORPUS_DIR (default ../shared/corpus), RUNS (rounds, default 5), BASELINE (another
#        tessmark, an earlier build such as 70ab42f, measured alike), DISK_DIR (a folder on
#        the disk to measure, default the repository's folder)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start 5 "${1:-}" gum-rs4
[[ -x /usr/bin/time ]] || { echo "GNU time (/usr/bin/time) is needed for processor time and peaks" >&2; exit 2; }
mkdir "$work/gum"
cp "$corpus"/gum-rs4/*.rs4 "$work/gum/"
baseline="${BASELINE:-}"
[[ -n "$baseline" ]] && baseline="$(realpath "$baseline")"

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
# Keeps what one conversion wrote, for the copy to copy.
keep_outputs() {  # option...
  clean
  convert "$@" >/dev/null 2>&1 || true
  rm -rf "$work/outputs" && mkdir "$work/outputs"
  find "$work/gum" -maxdepth 1 -type f ! -name '*.rs4' -exec cp -t "$work/outputs" {} +
}
megabytes() { du -cb "$@" | tail -1 | awk '{ printf "%.2f", $1 / 1e6 }'; }
# Wall time in seconds of "$@", its output discarded.
timed() {
  local start end
  start=$(now)
  "$@" >/dev/null 2>&1 || true
  end=$(now)
  echo "$end - $start" | bc -l
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { echo "$1 / $2" | bc -l; }

four=(--logical-structure --relation-records --xml --tree-statistics)
docs=$(ls "$work"/gum/*.rs4 | wc -l)
printf 'gum-rs4: %d documents, %s MB in; %d cores, load %s\n' "$docs" \
  "$(megabytes "$work"/gum/*.rs4)" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"

# The four outputs in `place` (a fresh folder of the inputs) by `program`, then the folder of
# inputs and outputs copied whole.
convert_in() {  # place program option...
  local place="$1" program="$2"
  shift 2
  find "$place/in" -maxdepth 1 -type f ! -name '*.rs4' -delete
  (cd "$place/in" && "$program" --quiet --source rs3 "$@" ./*.rs4)
}
copy_folder() {  # place
  rm -rf "$1/copy"
  cp -r "$1/in" "$1/copy"
}
measure_place() {  # label folder
  local label="$1" place
  place="$(mktemp -d "$2/tessmark-bench.XXXXXX")"
  mkdir "$place/in"
  cp "$work"/gum/*.rs4 "$place/in/"
  local conversions=() copies=() earlier=()
  for ((k = 0; k < runs; k++)); do
    conversions+=("$(timed convert_in "$place" "$tessmark" "${four[@]}")")
    copies+=("$(timed copy_folder "$place")")
    if [[ -n "$baseline" ]]; then
      earlier+=("$(timed convert_in "$place" "$baseline" "${four[@]}")")
    fi
  done
  local conversion copy
  conversion=$(median "${conversions[@]}")
  copy=$(median "${copies[@]}")
  printf '  %-8s cp -r %.3f s; the four outputs %.3f s, ratio %.2f (%s)' "$label" "$copy" \
    "$conversion" "$(ratio "$conversion" "$copy")" "$3"
  if [[ -n "$baseline" ]]; then
    local before
    before=$(median "${earlier[@]}")
    printf '; baseline %.3f s, ratio %.2f' "$before" "$(ratio "$before" "$copy")"
  fi
  echo
  rm -rf "$place"
}
echo "medians of $runs interleaved rounds:"
measure_place "on disk" "${DISK_DIR:-$root/..}" "target: at most 3"
if [[ -d /dev/shm ]]; then
  measure_place "memory" /dev/shm "target: at most 2.5"
fi

# -j 1 writes what the default -j writes, byte for byte.
clean
convert "${four[@]}" >/dev/null 2>&1 || true
rm -rf "$work/parallel" && mkdir "$work/parallel"
find "$work/gum" -maxdepth 1 -type f ! -name '*.rs4' ! -name RST_log.txt -exec cp -t "$work/parallel" {} +
clean
convert -j 1 "${four[@]}" >/dev/null 2>&1 || true
rm -rf "$work/serial" && mkdir "$work/serial"
find "$work/gum" -maxdepth 1 -type f ! -name '*.rs4' ! -name RST_log.txt -exec cp -t "$work/serial" {} +
if diff -r -q "$work/parallel" "$work/serial" >/dev/null; then
  echo "  -j 1 writes the same bytes as the default -j"
else
  echo "  -j 1 and the default -j differ"
fi

# Processor time (user + system) in seconds of --tree-statistics -j 1 by `program`.
processor_time() {  # program
  clean
  (cd "$work/gum" && /usr/bin/time -f '%U %S' -o "$work/.cpu" "$1" --quiet --source rs3 -j 1 \
    --tree-statistics ./*.rs4 >/dev/null 2>&1 || true)
  tail -n 1 "$work/.cpu" | awk '{ print $1 + $2 }'
}
cpu=() cpu_before=()
for ((k = 0; k < runs; k++)); do
  cpu+=("$(processor_time "$tessmark")")
  [[ -n "$baseline" ]] && cpu_before+=("$(processor_time "$baseline")")
done
printf '  --tree-statistics -j 1: processor time %.3f s' "$(median "${cpu[@]}")"
if [[ -n "$baseline" ]]; then
  printf ', baseline %.3f s, %.2f of it (target: at most 0.6)' "$(median "${cpu_before[@]}")" \
    "$(ratio "$(median "${cpu[@]}")" "$(median "${cpu_before[@]}")")"
fi
echo

keep_outputs "${four[@]}"
parallel=$(best_of convert "${four[@]}")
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
