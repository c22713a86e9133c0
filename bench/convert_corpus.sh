#!/usr/bin/env bash
# Converts every RS3 file of the corpora, the .dis trees of the dis folder, one large generated RS3 document and one generated
# SGML document of 5000 segments, with all four tree outputs, and GUM also with the tree
# picture (--svg), with the four outputs and alone; sets the time against a plain copy of the same bytes (reading the inputs and writing files of the outputs' sizes).
# Reports error lines of a log, and a 5000-segment record file short of 4999 records, on
# stderr. Not a test: run it by hand.
#
#   bench/convert_corpus.sh [path/to/tessmark]
#   env: CORPUS_DIR (default ../shared/corpus), RUNS (best of, default 3)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"
bench_start 3 "${1:-}"

# One generated RS3 document as large as one RS3 tree can be: segment and group ids share the
# range 1..5000 and a tree of n segments needs n - 1 groups, so 2500 segments. A balanced
# tree of span groups (satellite before or after) and two-member multinuclear groups.
generate_rs3() {  # path segments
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

# One generated SGML document of 5000 segments, the most a file can hold: SGML keeps ids as
# written, segments 1..5000 and span nodes 5001..9999, so a balanced binary tree fits whole.
# It is written already binary (every relation a span node, its nucleus, and the satellite
# hanging off the nucleus) so the timing is of reading, repairing and writing, with no new
# nodes. A two-member multinuclear group is only made where a member is a bare segment: the
# first member (lowest id) then gets the second as its only child.
generate_sgml() {  # path multinuc-list segments
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, list_path, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
rels = ["elaboration", "cause", "background", "result", "evaluation", "concession",
        "circumstance", "purpose", "condition", "means"]
multi = ["contrast", "joint", "list", "sequence"]
subjects = ["The committee", "Our small village library", "The new bus timetable",
            "A local bakery", "The regional council", "Most of the students",
            "The museum café", "An old railway bridge", "The weekend market",
            "Every volunteer", "The city's main hospital", "A naïve visitor"]
verbs = ["announced", "postponed", "reviewed", "welcomed", "questioned", "extended",
         "published", "criticised", "approved", "described"]
objects = ["the plans for the harbour", "a longer opening time", "the results of the survey",
           "the proposal to close two schools", "a cheaper season ticket",
           "the cost of repairing the roof", "a series of evening lectures",
           "the report on air quality", "the changes to the parking rules"]
tails = ["on Tuesday morning", "after a long debate", "despite the heavy rain",
         "for the third year running", "without much public notice", "at short notice",
         "in front of a crowded hall", "as everybody had expected"]

def text(k):
    # Deterministic sentence of 60 to 100 bytes.
    s = f"{subjects[k % 12]} {verbs[(k * 7) % 10]} {objects[(k * 5) % 9]}"
    t = tails[(k * 3) % 8]
    if len(s) + len(t) + 2 <= 100:
        s += " " + t
    while len(s) < 59:
        s += " again"
    return s + "."

attach = {}  # id -> (parent, relation)
groups = []  # (id, element)
next_id = [n + 1]
sys.setrecursionlimit(100000)

def build(a, b, depth):
    """Returns the id of the top node of segments a..b."""
    if a == b:
        return a
    m = (a + b) // 2
    left, right = build(a, m, depth + 1), build(m + 1, b, depth + 1)
    g = next_id[0]; next_id[0] += 1
    bare = left <= n or right <= n
    if bare and (a + depth) % 3 == 0:
        groups.append((g, "multinuc"))
        r = multi[(a // 3) % len(multi)]
        attach[left] = (g, r); attach[right] = (g, r)
    else:
        groups.append((g, "span"))
        nuc, sat = (left, right) if (a + b + depth) % 2 else (right, left)
        attach[nuc] = (g, "span"); attach[sat] = (nuc, rels[(a * 7 + b) % len(rels)])
    return g

root = build(1, n, 0)
with open(path, "w", newline="\r\n") as f:
    for k in range(1, n + 1):
        p, r = attach[k]
        f.write(f"<node id={k} parent={p} relname={r}>{text(k)}</node>\n")
    for g, element in groups:
        if g == root:
            f.write(f"<{element} id={g}>\n")
        else:
            p, r = attach[g]
            f.write(f"<{element} id={g} parent={p} relname={r}>\n")
with open(list_path, "w", newline="\r\n") as f:
    f.write("".join(m + "\n" for m in multi))
PY
}

# Time and sizes of converting the FILEs of a folder with the given options, set against a
# plain copy: read every input, write every output anew.
convert() {  # folder ext option...
  local dir="$1" ext="$2"
  shift 2
  (cd "$dir" && "$tessmark" --quiet "$@" ./*."$ext")
}

plain_copy() {  # folder ext
  cat "$1"/*."$2" >/dev/null
  rm -rf "$1.copy" && mkdir "$1.copy"
  find "$1" -maxdepth 1 -type f ! -name "*.$2" -exec cp -t "$1.copy" {} +
}

measure() {  # label folder ext option...
  local label="$1" dir="$2" ext="$3"
  shift 3
  local docs in_bytes out_bytes t_conv t_copy
  docs=$(ls "$dir"/*."$ext" | wc -l)
  in_bytes=$(cat "$dir"/*."$ext" | wc -c)
  convert "$dir" "$ext" "$@" >/dev/null 2>&1 || true
  # Errors are not fatal to the figures, but say which files gave no tree.
  if [[ ! -f "$dir/RST_log.txt" ]]; then
    echo "$label: the run stopped and saved no RST_log.txt" >&2
  elif grep -q $'^\tError' "$dir/RST_log.txt"; then
    echo "$label: $(grep -c $'^\tError' "$dir/RST_log.txt") error lines in RST_log.txt:" >&2
    grep -B1 $'^\tError' "$dir/RST_log.txt" | grep -v '^--' | tr -d '\r' | sed 's/^/  /' >&2
  fi
  (cd "$dir" && find . -maxdepth 1 -type f ! -name "*.$ext" -printf '%s %f\n') \
    >"$work/$label.sizes"
  out_bytes=$(awk '{s += $1} END {print s + 0}' "$work/$label.sizes")
  t_conv=$(best_of convert "$dir" "$ext" "$@")
  t_copy=$(best_of plain_copy "$dir" "$ext")
  printf '%-14s %5d docs  in %7.2f MB  out %8.2f MB  convert %7.3f s  %8.1f docs/s  %7.1f MB/s out  copy %6.3f s  ratio %5.2f\n' \
    "$label" "$docs" "$(echo "$in_bytes/1000000" | bc -l)" "$(echo "$out_bytes/1000000" | bc -l)" \
    "$t_conv" "$(echo "$docs/$t_conv" | bc -l)" "$(echo "$out_bytes/1000000/$t_conv" | bc -l)" \
    "$t_copy" "$(echo "$t_conv/$t_copy" | bc -l)"
}

rs3_options=(--source rs3 --logical-structure --relation-records --xml --tree-statistics)
for folder in "$corpus"/*/; do
  name="$(basename "$folder")"
  compgen -G "$folder*.rs3" >/dev/null || continue
  mkdir -p "$work/$name"
  cp "$folder"*.rs3 "$work/$name/"
  measure "$name" "$work/$name" rs3 "${rs3_options[@]}"
done

# The .dis trees, read whole, with the same four outputs.
if compgen -G "$corpus/dis/*.dis" >/dev/null; then
  mkdir -p "$work/dis"
  cp "$corpus"/dis/*.dis "$work/dis/"
  measure "dis" "$work/dis" dis --source dis --logical-structure --relation-records --xml \
    --tree-statistics
fi

# The picture of the tree (--svg) over GUM: with the four outputs, and alone.
if compgen -G "$corpus/gum-rs3/*.rs3" >/dev/null; then
  for variant in all+svg svg; do
    mkdir -p "$work/gum-$variant"
    cp "$corpus"/gum-rs3/*.rs3 "$work/gum-$variant/"
  done
  measure "gum-rs3+svg" "$work/gum-all+svg" rs3 "${rs3_options[@]}" --svg
  measure "gum-rs3 svg" "$work/gum-svg" rs3 --source rs3 --svg
fi

mkdir -p "$work/generated"
generate_rs3 "$work/generated/generated_2500.rs3" 2500
measure "generated-rs3" "$work/generated" rs3 "${rs3_options[@]}"

# The list lies outside the folder so that it is not counted as an output.
mkdir -p "$work/generated-sgml"
generate_sgml "$work/generated-sgml/generated_5000.sgml" "$work/multinuc_5000.txt" 5000
measure "generated-sgml" "$work/generated-sgml" sgml --source sgml \
  --multinuc-list "$work/multinuc_5000.txt" --logical-structure --relation-records --xml \
  --tree-statistics
records=$(wc -l <"$work/generated-sgml/generated_5000.sgml.lorvan")
[[ "$records" == 4999 ]] || echo "generated-sgml: $records relation records, not 4999" >&2
echo "(ratio = conversion time / plain copy time; target: at most 3)"
