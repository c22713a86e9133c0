# Turns a program's --help text (on standard input) into its bash completion, so that the
# completion offers what the help names and nothing is written twice.
# Variable: name (the program).
# Read from the help: options (help rows "  -x ARG  text" and the options of the "Usage:"
# lines), an option's values when its argument is a list ("--source sgml|rs3|dis"), and the
# subcommands of a "Commands:" section ("  import FILE...") with the options of each.
# Everything else, and the argument of any other option, completes as a file name.

# Adds `word` to the space-separated set `set` once.
function add(set, word) {
  if ((" " set " ") ~ (" " word " ")) return set
  return set (set == "" ? "" : " ") word
}

# Reads the options of one usage: each "--x" or "[--x|--y]" word, with the word after it when
# that is its argument (upper case, or a list of values).
function take_options(count, words, command,    w, token, option, next_word, k, parts, n) {
  for (w = 1; w <= count; w++) {
    token = words[w]
    gsub(/[][]/, "", token)
    if (token !~ /^-/) continue
    n = split(token, parts, "|")
    for (k = 1; k <= n; k++) {
      option = parts[k]
      if (option !~ /^-[-A-Za-z]/) continue
      if (command == "") options = add(options, option)
      else command_options[command] = add(command_options[command], option)
    }
    next_word = words[w + 1]
    gsub(/[][.]/, "", next_word)
    if (n == 1 && next_word ~ /^[a-z0-9-]+(\|[a-z0-9-]+)+$/) {
      values[option] = next_word
      gsub(/\|/, " ", values[option])
    } else if (next_word ~ /^[A-Z][A-Z_]*$/) {
      for (k = 1; k <= n; k++) {
        if (parts[k] ~ /^-[-A-Za-z]/) takes_value = add(takes_value, parts[k])
      }
    }
  }
}

/^Usage:/ || (in_usage && /^ +[a-z]/) {
  in_usage = 1
  line = $0
  sub(/^Usage: */, "", line)
  count = split(line, words, / +/)
  take_options(count, words, "")
  next
}
{ in_usage = 0 }

/^[^ ].*:$/ { in_commands = ($0 == "Commands:"); next }

in_commands && /^  [a-z]/ {
  count = split(substr($0, 3), words, / +/)
  commands = add(commands, words[1])
  command_options[words[1]] = command_options[words[1]] ""
  take_options(count, words, words[1])
  next
}

!in_commands && /^  -/ {
  count = split(substr($0, 3), words, / +/)
  # Only the option and its argument: the text begins after two spaces or on the next line.
  if (count > 2 || substr($0, 3) ~ /  /) {
    head = substr($0, 3)
    sub(/  .*/, "", head)
    count = split(head, words, / +/)
  }
  take_options(count, words, "")
}

END {
  print "# bash completion for " name ", made from '" name " --help' when it was built."
  function_name = "_" name
  gsub(/[^A-Za-z0-9_]/, "_", function_name)
  print function_name "() {"
  print "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\""
  print "  local options=\"" options "\" commands=\"" commands "\" command=\"\" i"
  print "  case \"$prev\" in"
  for (option in values) {
    print "    " option ") COMPREPLY=($(compgen -W \"" values[option] "\" -- \"$cur\")); return ;;"
  }
  if (takes_value != "") {
    arguments = takes_value
    gsub(/ /, "|", arguments)
    print "    " arguments ") return ;;"
  }
  print "  esac"
  if (commands != "") {
    print "  # The subcommand is the first word that is neither an option nor an option's value."
    print "  for ((i = 1; i < COMP_CWORD; i++)); do"
    print "    case \"${COMP_WORDS[i]}\" in"
    if (takes_value != "") print "      " arguments ") ((i++)) ;;"
    print "      -*) ;;"
    print "      *) command=\"${COMP_WORDS[i]}\"; break ;;"
    print "    esac"
    print "  done"
    print "  if [[ -z \"$command\" && \"$cur\" != -* ]]; then"
    print "    COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))"
    print "    return"
    print "  fi"
    print "  case \"$command\" in"
    count = split(commands, words, " ")
    for (w = 1; w <= count; w++) {
      print "    " words[w] ") options=\"" command_options[words[w]] "\" ;;"
    }
    print "  esac"
  }
  print "  if [[ \"$cur\" == -* ]]; then"
  print "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))"
  print "  fi"
  print "}"
  print "complete -o default -F " function_name " " name
}
