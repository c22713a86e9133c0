#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the main job on the bundled samples:
# Tessmark converts them with every output, Lorvan imports the relation records into a
# database of its own and writes its statistics report and text export.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

build="${BUILD_DIR:-$root/build-release}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tessmark lorvan
tessmark="$build/converter/cli/tessmark"
lorvan="$build/database/cli/lorvan"

out="$root/out/demo"
rm -rf "$out"
mkdir -p "$out"
cp -r "$root/samples/." "$out/"

echo "== Tessmark: SGML (RST Annotation Tool) =="
(cd "$out/sgml" && "$tessmark" --source sgml --multinuc-list multinuclear_relations_vindel.txt \
   --logical-structure --relation-records --xml --tree-statistics --warnings ./*.sgml*)
echo "== Tessmark: RS3 (RSTTool) =="
(cd "$out/rs3" && "$tessmark" --source rs3 --logical-structure --spans-in-structure \
   --relation-records --xml --tree-statistics --svg --dis --dis-binary --rsd --warnings ./*.rs3)
echo "== Tessmark: relation names of .dis files =="
(cd "$out/dis" && "$tessmark" --dis-harvest ./*.dis)
echo "== Tessmark: .dis files as whole trees =="
(cd "$out/dis" && "$tessmark" --source dis --logical-structure --relation-records --xml --svg \
   --warnings ./*.dis)

db="$out/Lorvan.db"
echo "== Lorvan: import the relation records =="
"$lorvan" --db "$db" import "$out"/sgml/*.lorvan "$out"/rs3/*.lorvan "$out"/dis/*.lorvan
"$lorvan" --db "$db" lists
"$lorvan" --db "$db" stats "$out/statistics_report.txt"
"$lorvan" --db "$db" export "$out/export.txt"

# The current GUM release, when the shared corpora are there: its dm signals fill the markers,
# so the marker sections of the report show what the annotators marked.
gum="${CORPUS_DIR:-$root/../shared/corpus}/gum-rs4"
if [[ -d "$gum" ]]; then
  echo "== Tessmark: GUM (rstWeb) with its dm signals as markers =="
  mkdir -p "$out/gum"
  cp "$gum"/*.rs4 "$out/gum/"
  (cd "$out/gum" && "$tessmark" --quiet --source rs3 --relation-records --signals dm --warnings ./*.rs4)
  grep -c "signal of source" "$out/gum/RST_log.txt" | sed 's/$/ signal(s) left out, see gum\/RST_log.txt/' || true
  echo "== Lorvan: import GUM and report =="
  "$lorvan" --db "$out/gum/Lorvan.db" import "$out"/gum/*.lorvan | tail -n 1
  "$lorvan" --db "$out/gum/Lorvan.db" stats "$out/gum/statistics_report.txt"
  # awk rather than sed | head: head closing the pipe early would fail the script under pipefail.
  awk '/^\*\*\* Markers/ { shown = 1 } shown && n++ < 12' "$out/gum/statistics_report.txt"

  # GUM version 9 (gum-rs3) as predictions against the current release: the documents both
  # releases hold, under the names of the current files. Documents new since version 9, or whose
  # words changed, are left out and listed, so the command exits 1 here.
  v9="${CORPUS_DIR:-$root/../shared/corpus}/gum-rs3"
  if [[ -d "$v9" ]]; then
    echo "== Tessmark: GUM version 9 scored against the current release =="
    mkdir -p "$out/gum-v9"
    for f in "$v9"/*.rs3; do
      name="$(basename "$f" .rs3).rs4"
      [[ -f "$out/gum/$name" ]] && cp "$f" "$out/gum-v9/$name"
    done
    (cd "$out" && "$tessmark" --source rs3 --evaluate gum-v9 --per-document gum/scores.tsv \
       gum/*.rs4 2> gum/scores_left_out.txt) || true
    echo "$(wc -l < "$out/gum/scores_left_out.txt") pair(s) left out, see gum/scores_left_out.txt"
  fi
fi

echo
echo "Outputs are in $out:"
echo "  sgml/         per file: _RSTrees.txt, _segmentos.txt, .lorvan, .xml; statistics.pl, RST_log.txt"
echo "  rs3/          per file: _RSTrees.txt (texts inside), .lorvan, .xml, .svg, .dis, .binary.dis,"
echo "                .rsd; statistics.pl, RST_log.txt"
echo "  dis/          dis_relations.txt; per file: _RSTrees.txt, _segmentos.txt, .lorvan, .xml, .svg;"
echo "                RST_log.txt (of the tree run)"
echo "  gum/          (with the shared corpora) GUM with markers from its dm signals: .lorvan,"
echo "                RST_log.txt, Lorvan.db and statistics_report.txt; scores.tsv, the scores"
echo "                of GUM version 9 (gum-v9/) against it"
echo "  Lorvan.db     the relation table; statistics_report.txt and export.txt its reports"
