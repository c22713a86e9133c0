# Turns a program's --help text (on standard input) into its manual page in troff, so that
# the page says what the help says and nothing is written twice.
# Variables: name (the program), version.
# The help's layout: "Usage:" lines, a paragraph of what the program does, then
# sections headed by an unindented line ending in ':'. Indented lines keep their columns.

# Escapes a line for troff: backslashes, minus signs, and a leading '.' or '\''.
function troff(text,    out, i, c) {
  out = ""
  for (i = 1; i <= length(text); i++) {
    c = substr(text, i, 1)
    if (c == "\\") out = out "\\e"
    else if (c == "-") out = out "\\-"
    else out = out c
  }
  if (out ~ /^[.']/) out = "\\&" out
  return out
}

{ lines[NR] = $0 }

END {
  i = 1
  synopsis_count = 0
  while (i <= NR && (i == 1 || lines[i] ~ /^ +[^ ]/)) {
    text = lines[i]
    sub(/^Usage: */, "", text)
    sub(/^ +/, "", text)
    synopsis[++synopsis_count] = text
    i++
  }
  while (i <= NR && lines[i] == "") i++
  summary = ""
  while (i <= NR && lines[i] != "" && lines[i] !~ /^[^ ].*:$/) {
    summary = summary (summary == "" ? "" : " ") lines[i]
    i++
  }

  print ".TH " toupper(name) " 1 \"\" \"" name " " version "\" \"User Commands\""
  print ".SH NAME"
  print name " \\- " troff(summary)
  print ".SH SYNOPSIS"
  print ".nf"
  for (s = 1; s <= synopsis_count; s++) print troff(synopsis[s])
  print ".fi"
  print ".SH DESCRIPTION"
  print troff(summary)

  verbatim = 0
  for (; i <= NR; i++) {
    text = lines[i]
    if (text ~ /^[^ ].*:$/) {
      if (verbatim) { print ".fi"; verbatim = 0 }
      heading = substr(text, 1, length(text) - 1)
      print ".SH " troff(toupper(heading))
    } else if (text ~ /^ /) {
      if (!verbatim) { print ".nf"; verbatim = 1 }
      print troff(text)
    } else if (text == "") {
      if (verbatim) { print ".fi"; verbatim = 0 }
      print ".PP"
    } else {
      if (verbatim) { print ".fi"; verbatim = 0 }
      print troff(text)
    }
  }
  if (verbatim) print ".fi"
}
