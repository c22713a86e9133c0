#!/usr/bin/env bash
# Converts every RS3 file of the corpora, and one large generated document, with all
# four tree outputs, and sets the time against a plain copy of the same bytes (reading the
# inputs and writing files of the outputs' sizes). Not a test: run it by hand.
#
#   bench/convert_corpus.sh [path/to/tessmark]
#   env: CORPUS_DIR (default ../shared/corpus), RUNS (best of, default 3)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tessmark="${1:-$root/build-release/converter/cli/tessmark}"
corpus="${CORPUS_DIR:-$root/../shared/corpus}"
runs="${RUNS:-3}"
[[ -x "$tessmark" ]] || { echo "tessmark not found at $tessmark (pass its path)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
# Best wall time in seconds of "$@" over $runs runs; the command's output is discarded.
best_of() {
  local best="" start end t
  for ((k = 0; k < runs; k++)); do
    start=$(now); "$@" >/dev/null 2>&1 || true; end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [[ -z "$best" ]] || (($(echo "$t < $best" | bc -l))); then best=$t; fi
  done
  echo "$best"
}

# One generated document as large as one RS3 tree can be: segment and group ids share the
# range 1..5000 and a tree of n segments needs n - 1 groups, so 2500 segments. A balanced
# tree of span groups (satellite before or after) and two-member multinuclear groups.
generate() {  # path segments
  python3 - "$1" "$2" <<'PY'
import sys
n = int(sys.argv[2])
lines = []
next_group = [n + 1]
rels = ["elaboration", "volitional-cause", "background", "result", "evaluation", "concession"]
def build(a, b, depth):
    """Returns the id (segment) or ("g", id) of the top node of segments a..b."""
    if a == b:
        return ("s", a)
    m = (a + b) // 2
    left, right = build(a, m, depth + 1), build(m + 1, b, depth + 1)
    g = next_group[0]; next_group[0] += 1
    kind = (a + depth) % 3
    if kind == 0:
        lines.append(("g", g, "multinuc"))
        attach[left] = (g, "joint"); attach[right] = (g, "joint")
    else:
        lines.append(("g", g, "span"))
        nuc, sat = (left, right) if kind == 1 else (right, left)
        attach[nuc] = (g, "span"); attach[sat] = (nuc[1], rels[(a + b) % len(rels)])
    return ("g", g)
attach = {}
sys.setrecursionlimit(100000)
build(1, n, 0)
with open(sys.argv[1], "w", newline="\r\n") as f:
    f.write("<rst>\n<header>\n<relations>\n")
    for r in rels:
        f.write(f'<rel name="{r}" type="rst" />\n')
    f.write('<rel name="joint" type="multinuc" />\n</relations>\n</header>\n<body>\n')
    for k in range(1, n + 1):
        text = f"Segment {k} of the generated text says something about the topic at hand."
        p, r = attach[("s", k)]
        f.write(f'<segment id="{k}" parent="{p}" relname="{r}">{text}</segment>\n')
    for _, g, t in lines:
        if ("g", g) in attach:
            p, r = attach[("g", g)]
            f.write(f'<group id="{g}" type="{t}" parent="{p}" relname="{r}" />\n')
        else:
            f.write(f'<group id="{g}" type="{t}" />\n')
    f.write("</body>\n</rst>\n")
PY
}

convert() {  # folder
  (cd "$1" && "$tessmark" --quiet --source rs3 --logical-structure --relation-records --xml \
     --tree-statistics ./*.rs3)
}

# The same bytes without the conversion: read every input, write every output anew.
plain_copy() {  # folder
  cat "$1"/*.rs3 >/dev/null
  rm -rf "$1.copy" && mkdir "$1.copy"
  find "$1" -maxdepth 1 -type f ! -name '*.rs3' -exec cp -t "$1.copy" {} +
}

measure() {  # label folder
  local label="$1" dir="$2"
  local docs in_bytes out_bytes t_conv t_copy
  docs=$(ls "$dir"/*.rs3 | wc -l)
  in_bytes=$(cat "$dir"/*.rs3 | wc -c)
  convert "$dir" >/dev/null 2>&1 || true
  (cd "$dir" && find . -maxdepth 1 -type f ! -name '*.rs3' -printf '%s %f\n') >"$work/$label.sizes"
  out_bytes=$(awk '{s += $1} END {print s + 0}' "$work/$label.sizes")
  t_conv=$(best_of convert "$dir")
  t_copy=$(best_of plain_copy "$dir")
  printf '%-10s %5d docs  in %7.2f MB  out %8.2f MB  convert %7.3f s  %8.1f docs/s  %7.1f MB/s out  copy %6.3f s  ratio %5.2f\n' \
    "$label" "$docs" "$(echo "$in_bytes/1000000" | bc -l)" "$(echo "$out_bytes/1000000" | bc -l)" \
    "$t_conv" "$(echo "$docs/$t_conv" | bc -l)" "$(echo "$out_bytes/1000000/$t_conv" | bc -l)" \
    "$t_copy" "$(echo "$t_conv/$t_copy" | bc -l)"
}

for folder in "$corpus"/*/; do
  name="$(basename "$folder")"
  compgen -G "$folder*.rs3" >/dev/null || continue
  mkdir -p "$work/$name"
  cp "$folder"*.rs3 "$work/$name/"
  measure "$name" "$work/$name"
done
mkdir -p "$work/generated"
generate "$work/generated/generated_2500.rs3" 2500
measure "generated" "$work/generated"
echo "(ratio = conversion time / plain copy time; target: at most 3)"
