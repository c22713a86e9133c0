#!/usr/bin/env bash
# Both programs answer --version; their manual pages render with man -l and say what --help
# says; their bash completion completes options, sources, subcommands and file names.
# Arguments: the packaging build folder, tessmark, lorvan, the project's version.
set -uo pipefail
pages="$1" tessmark="$2" lorvan="$3" version="$4"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for program in "$tessmark" "$lorvan"; do
  name="$(basename "$program")"
  got="$("$program" --version)" || fail "$name --version exits $?"
  [[ "$got" == "$name $version" ]] || fail "$name --version printed '$got'"
done

# Each page: rendered without troff warnings, with its sections and the options of --help.
check_page() {
  local name="$1"; shift
  local text
  text="$(MANWIDTH=100 man --warnings -l "$pages/$name.1.gz" 2>"$pages/$name.man-warnings")" ||
    fail "man -l $name.1.gz"
  [[ -s "$pages/$name.man-warnings" ]] && fail "troff warnings: $(cat "$pages/$name.man-warnings")"
  for wanted in "$@"; do
    grep -qF -- "$wanted" <<<"$text" || fail "$name(1) lacks '$wanted'"
  done
}
check_page tessmark "NAME" "Converts RST annotations" "SYNOPSIS" "EXIT STATUS" \
  "--source sgml|rs3|dis" "--relation-records" "--evaluate PRED_DIR" "--version" \
  "  2  usage error"
check_page lorvan "NAME" "Lorvan's relation table" "COMMANDS" "DATABASE" \
  "import FILE" "compare OTHER.db OUT [--csv]" "--version"
# Every option of --help is on the page, as it is in the help.
page="$(MANWIDTH=100 man -l "$pages/tessmark.1.gz" 2>/dev/null)"
for option in $("$tessmark" --help | grep -oE '^  --[a-z-]+'); do
  grep -qF -- "$option" <<<"$page" || fail "tessmark(1) lacks $option"
done

# Completion: the words offered for a command line, the cursor on its last word.
complete_words() {
  local script="$1"; shift
  bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()
    "$(complete -p "$1" | sed "s/.*-F \([^ ]*\) .*/\1/")"
    printf "%s\n" "${COMPREPLY[@]}"' _ "$script" "$@" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect_completion() {
  local script="$1" wanted="$2"; shift 2
  local got
  got="$(complete_words "$script" "$@")"
  [[ "$got" == "$wanted" ]] || fail "completing '$*': got '$got', wanted '$wanted'"
}
t="$pages/completion/tessmark" l="$pages/completion/lorvan"
expect_completion "$t" "--source" tessmark --sou
expect_completion "$t" "--relation-classes --relation-records" tessmark --relation-
expect_completion "$t" "rs3" tessmark --source r
expect_completion "$t" "dis" tessmark --source d
expect_completion "$t" "" tessmark --multinuc-list li   # a file name: bash's own completion
expect_completion "$t" "" tessmark --xml t01            # files: bash's own completion
expect_completion "$l" "--db --help --version" lorvan --
expect_completion "$l" "import" lorvan im
expect_completion "$l" "next-text" lorvan --db my.db ne
expect_completion "$l" "" lorvan --db im               # the value of --db: a file name
expect_completion "$l" "--marker" lorvan --db my.db search --ma
expect_completion "$l" "--replace-changed" lorvan writeback --
expect_completion "$l" "" lorvan import t0             # files: bash's own completion

# bash-completion's own test: the scripts are valid bash.
for script in "$t" "$l"; do bash -n "$script" || fail "$script is no valid bash"; done

[[ $failures -eq 0 ]] || { echo "$failures failure(s)"; exit 1; }
echo "manual pages and completion as --help says"
