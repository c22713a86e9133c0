#!/usr/bin/env bash
# The cost of the exchange formats: converts every file of gum-rs4 with the four tree outputs
# (--logical-structure --relation-records --xml --tree-statistics), with the three exchange
# outputs (--dis --dis-binary --rsd), with all seven, and with each exchange output alone, and
# with --rs3 alone; prints the best time of each and the ratios of the three and of --rs3 to
# the four (target: at most 1).
# Then, as a floor for what GUM's own Python build step costs for the same files, the time
# Python takes only to parse them with xml.dom.minidom, which is where GUM's conversion to
# dependencies starts (GUM's scripts themselves are not run). Not a test: run it by hand.
#
#   bench/exchange_formats.sh [path/to/tessmark]
#   env: CORPUS_DIR (default ../shared/corpus), RUNS (best of, default 5)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start 5 "${1:-}" gum-rs4
cp "$corpus"/gum-rs4/*.rs4 "$work/"

# "$@" run inside the copy with the documents as arguments.
in_work() { (cd "$work" && "$@" ./*.rs4); }
# Best user CPU time in seconds of the same (with GNU time), which leaves out the waits for the
# disk: every output is flushed to disk before it replaces the old file.
user_cpu_of() {
  local best="" t
  for ((k = 0; k < runs; k++)); do
    t=$(cd "$work" && /usr/bin/time -f %U -o "$work/.cpu" "$@" ./*.rs4 >/dev/null 2>&1; cat "$work/.cpu")
    if [[ -z "$best" ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}
convert() { best_of in_work "$tessmark" --quiet --source rs3 "$@"; }
size_of() { cat "$@" 2>/dev/null | wc -c | awk '{ printf "%.2f", $1 / 1048576 }'; }

docs=$(ls "$work"/*.rs4 | wc -l)
in_mb=$(size_of "$work"/*.rs4)
four=$(convert --logical-structure --relation-records --discard-annotations --xml --tree-statistics)
four_mb=$(size_of "$work"/*_RSTrees.txt "$work"/*_segmentos.txt "$work"/*.lorvan "$work"/*.xml)
rm -f "$work"/*_RSTrees.txt "$work"/*_segmentos.txt "$work"/*.lorvan "$work"/*.xml
three=$(convert --dis --dis-binary --rsd)
three_mb=$(size_of "$work"/*.dis "$work"/*.rsd)
seven=$(convert --logical-structure --relation-records --discard-annotations --xml \
  --tree-statistics --dis --dis-binary --rsd)
nary=$(convert --dis)
binary=$(convert --dis-binary)
rsd=$(convert --rsd)
rs3=$(convert --rs3)
rs3_mb=$(size_of "$work"/*.rs4.rs3)
rm -f "$work"/*.dis "$work"/*.rsd "$work"/*.rs4.rs3 "$work"/*_RSTrees.txt "$work"/*_segmentos.txt "$work"/*.lorvan \
  "$work"/*.xml

printf 'gum-rs4: %d docs, %s MB in\n' "$docs" "$in_mb"
printf '  the four tree outputs        %.3f s  (%s MB out)\n' "$four" "$four_mb"
printf '  --dis --dis-binary --rsd     %.3f s  (%s MB out)\n' "$three" "$three_mb"
printf '  all seven                    %.3f s\n' "$seven"
printf '  --dis alone                  %.3f s\n' "$nary"
printf '  --dis-binary alone           %.3f s\n' "$binary"
printf '  --rsd alone                  %.3f s\n' "$rsd"
printf '  --rs3 alone                  %.3f s  (%s MB out)\n' "$rs3" "$rs3_mb"
printf '  ratio three / four           %.2f  (target: at most 1)\n' "$(echo "$three / $four" | bc -l)"
printf '  ratio --rs3 / four           %.2f  (target: at most 1)\n' "$(echo "$rs3 / $four" | bc -l)"

if command -v python3 >/dev/null; then
  parse=(python3 -c '
import io, sys
from xml.dom import minidom
for path in sys.argv[1:]:
    minidom.parseString(io.open(path, encoding="utf8").read())
')
  parse_wall=$(best_of in_work "${parse[@]}")
  parse_cpu=$(user_cpu_of "${parse[@]}")
  three_cpu=$(user_cpu_of "$tessmark" --quiet --source rs3 --dis --dis-binary --rsd)
  rm -f "$work"/*.dis "$work"/*.rsd
  printf '  python3 minidom, parsing only %.3f s wall (%.1f times the three outputs), %.3f s user CPU\n' \
    "$parse_wall" "$(echo "$parse_wall / $three" | bc -l)" "$parse_cpu"
  printf '  the three outputs             %.3f s user CPU (python parsing only: %.1f times that)\n' \
    "$three_cpu" "$(echo "$parse_cpu / $three_cpu" | bc -l)"
fi
