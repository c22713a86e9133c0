// What a reader or a repair pass finds in a file, as a value. The conversion log, the errors
// that end a run, --warnings and --check all tell a finding from its fields, so none of them
// depends on the wording of another.
#pragma once

#include <string>
#include <vector>

namespace tessmark {

// The findings that --check tells in words of its own, from the nodes they name; it tells all
// others by their text.
enum class finding_code {
  other,
  node_redeclared,          // an id that an earlier element declares already
  text_outside_element,     // SGML text where an element should start
  node_with_many_children,  // nodes: the node that keeps more than two children after the repairs
  relation_without_place,   // nodes: the node whose relation finds no span and group above it
  new_span_over_node,       // nodes: the id a new span would take from a node of the file
  several_roots,            // nodes: the roots found
  rs3_renumbered,           // an RS3 file numbered anew; --check names the file's own ids
  satellite_by_rule,        // nodes: a satellite whose name the header declares no satellite
};

struct finding {
  enum class level { warning, error };

  level kind = level::error;
  finding_code code = finding_code::other;
  std::string file;  // the file it is about; empty for the file being converted
  int line = 0;      // in `file`, from 1; 0 where no line is known
  // The nodes it is about, by their ids in the node table; node_name() names them the way the
  // file writes them ("segment 3", "group 12").
  std::vector<int> nodes;
  std::string text;  // what was found: "'x12' is not a valid integer"
  // The repair passes and the converter's oldest messages raise their voice ("Error: TEXT!")
  // and list their nodes after it ("... Nodes 5001 5003 ").
  bool exclaimed = false;
  bool lists_nodes = false;

  // As the log and the message boxes show it: "Error: node redeclared in RST tree!",
  // "Warning: line 12: dm signal of source 2 (tokens ) has no tokens; it is skipped".
  std::string message() const;
  // What an error puts in front of its message to say where it is: "t01.rs3:17: ",
  // "t01.rs3: " or nothing.
  std::string place() const;
};

// A finding of `file` at `line` (0: none), with its text as worded now (see reword_findings).
finding make_finding(finding::level kind, std::string file, int line, std::string text);

// Every text of make_finding passes through `rewording` until it is reset with null. Tests
// reword a message this way to show that nothing downstream depends on its words.
using finding_rewording = std::string (*)(std::string text);
void reword_findings(finding_rewording rewording);

}  // namespace tessmark
