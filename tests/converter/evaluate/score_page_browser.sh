#!/usr/bin/env bash
# The score page of GUM version 9 against the current release in a real browser: Debian's
# chromium, installed here when it is missing and the system lets us, loads a copy of the page
# with one document's section open, and must log no error and show that section's trees. The
# screenshot and the page stay in OUT_DIR. Exit 77 (skipped) without the corpora, python3 or a
# chromium that can be installed.
#
#   score_page_browser.sh TESSMARK CORPUS_DIR OUT_DIR
set -euo pipefail
tessmark="$1" corpus="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
skip() { echo "skipped: $*"; exit 77; }

[[ -d "$corpus/gum-rs3" && -d "$corpus/gum-rs4" ]] || skip "no gum-rs3 and gum-rs4 in $corpus"
command -v python3 >/dev/null || skip "no python3"
if ! command -v chromium >/dev/null; then
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q --no-install-recommends chromium >/dev/null 2>&1 ||
      { apt-get update -q >/dev/null 2>&1 &&
        apt-get install -y -q --no-install-recommends chromium >/dev/null 2>&1; } || true
  fi
  command -v chromium >/dev/null || skip "chromium cannot be installed here"
fi

mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Version 9 under the names of the current release, as the README's example pairs them.
mkdir "$work/v9"
for f in "$corpus"/gum-rs3/*.rs3; do
  name="$(basename "$f" .rs3).rs4"
  [[ -f "$corpus/gum-rs4/$name" ]] && cp "$f" "$work/v9/$name"
done
status=0
(cd "$work" && "$tessmark" --source rs3 --evaluate v9 --html "$out/score_page.html" \
  "$corpus"/gum-rs4/*.rs4 >"$work/summary.txt" 2>/dev/null) || status=$?
head -1 "$work/summary.txt"
[[ $status -le 1 ]] || { echo "tessmark failed ($status)"; exit 1; }
grep -q '^204 documents scored' "$work/summary.txt" || { echo "expected 204 documents"; exit 1; }
echo "page: $(stat -c %s "$out/score_page.html") bytes"

# A document whose differences show near the start of its trees.
section="GUM_news_crane.rs4"
grep -q "<details id=\"$section\">" "$out/score_page.html" || { echo "no section $section"; exit 1; }
sed "s|<details id=\"$section\">|<details id=\"$section\" open>|" "$out/score_page.html" \
  >"$work/open.html"
python3 "$here/score_page_browser.py" "file://$work/open.html#$section" "$out/score_page.png"
