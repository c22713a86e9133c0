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
   --relation-records --xml --tree-statistics --svg --warnings ./*.rs3)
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
fi

echo
echo "Outputs are in $out:"
echo "  sgml/         per file: _RSTrees.txt, _segmentos.txt, .lorvan, .xml; statistics.pl, RST_log.txt"
echo "  rs3/          per file: _RSTrees.txt (texts inside), .lorvan, .xml, .svg; statistics.pl, RST_log.txt"
echo "  dis/          dis_relations.txt; per file: _RSTrees.txt, _segmentos.txt, .lorvan, .xml, .svg;"
echo "                RST_log.txt (of the tree run)"
echo "  gum/          (with the shared corpora) GUM with markers from its dm signals: .lorvan,"
echo "                RST_log.txt, Lorvan.db and statistics_report.txt"
echo "  Lorvan.db     the relation table; statistics_report.txt and export.txt its reports"
