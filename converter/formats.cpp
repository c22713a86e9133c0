#include "converter/formats.h"

#include <algorithm>

#include "converter/readers/readers.h"
#include "converter/readers/rs3_signals.h"
#include "converter/writers/disrpt.h"
#include "converter/writers/exchange_outputs.h"
#include "converter/writers/rs3_output.h"
#include "converter/writers/writers.h"

namespace tessmark {

const std::vector<source_format>& sources() {
  static const std::vector<source_format> rows = {
      {"sgml",
       "SGML of the RST Annotation Tool",
       "RST Annotation Tool (Halvek)",
       {{"SGML name", "*.sgml.name"},
        {"SGML bravik", "*.sgml.bravik"},
        {"SGML halvek", "*.sgml.halvek"}},
       true,
       false,
       [](tessmark_state& state, conversion_log& log, const conversion_options& options,
          const std::string& path) {
         load_multinuc_list(state, log, options.multinuc_list_path);
         read_sgml(state, log, path);
       }},
      {"rs3",
       "RS3 of RSTTool and rstWeb",
       "RSTTool (Fenwar)",
       {{"RS3", "*.rs3"}},
       false,
       false,
       [](tessmark_state& state, conversion_log& log, const conversion_options& options,
          const std::string& path) {
         read_rs3(state, log, path);
         // Signals point into the file as read, so they are taken before it is repaired.
         if (!options.signal_types.empty() && options.wants("relation-records")) {
           state.file_signals = std::make_shared<const rs3_signal_set>(
               read_rs3_signals(state, log, path, options.signal_types));
         }
       },
       read_rs3_relation_notes},
      {"dis",
       ".dis trees of the RST Discourse Treebank, parsers and GUM",
       "RST Discourse Treebank (.dis)",
       {{"DIS", "*.dis"}},
       false,
       true,
       [](tessmark_state& state, conversion_log& log, const conversion_options&,
          const std::string& path) { read_dis(state, log, path); }},
  };
  return rows;
}

const std::vector<output_format>& outputs() {
  static const std::vector<output_format> rows = {
      {"logical-structure",
       "write FILE_RSTrees.txt, and FILE_segmentos.txt with the texts",
       "Produce Vindel logical structure",
       output_input::tree,
       "_RSTrees.txt",
       [](tessmark_state& state, conversion_log&, const conversion_options& options,
          const std::string& path) {
         write_logical_structure(state, path, options.spans_in_structure);
       },
       "",
       nullptr,
       {{"spans-in-structure",
         "",
         "",
         "put the segment texts into FILE_RSTrees.txt instead",
         "Include text spans in the structure",
         "Store text spans in an independent file",
         "",
         {},
         false,
         [](conversion_options& options, const std::string&) {
           options.spans_in_structure = true;
           return std::string();
         },
         [](const conversion_options& options) { return options.spans_in_structure; }}}},
      {"relation-records",
       "write the relation record file FILE.lorvan",
       "Produce Velmora input data",
       output_input::tree,
       ".lorvan",
       write_relation_record_file,
       "",
       nullptr,
       {{"signals",
         "TYPES",
         "a list of signal types",
         "with --source rs3: fill the markers of the relation records\n"
         "from the file's signals of these types, a comma list such as\n"
         "dm or dm,orphan; where a side of a record holds a marker or\n"
         "position carried over from FILE.lorvan, that side is kept",
         "Fill markers from signals (dm)",
         "",
         "dm",
         {"rs3"},
         true,
         [](conversion_options& options, const std::string& types) {
           options.signal_types = split_signal_types(types);
           if (options.signal_types.empty()) {
             return std::string("--signals needs at least one signal type, such as dm");
           }
           return std::string();
         },
         [](const conversion_options& options) { return !options.signal_types.empty(); }}}},
      {"tree-statistics", "tally tree shapes over all FILEs into statistics.pl",
       "Extract tree structure statistics", output_input::tree, "",
       [](tessmark_state& state, conversion_log&, const conversion_options&, const std::string&) {
         tally_tree_shapes(state.shapes, state.root.get());
       },
       "statistics.pl",
       [](tessmark_state& state, const conversion_options& options) {
         write_tree_statistics(state.shapes, options.run_directory);
       }},
      {"xml", "write the XML tree FILE.xml", "Produce XML file (Tavrin format)", output_input::tree,
       ".xml",
       [](tessmark_state& state, conversion_log&, const conversion_options&,
          const std::string& path) { write_xml_tree(path, state.root.get()); },
       "", nullptr},
      {"dis-harvest",
       "collect the relation names of .dis FILEs into dis_relations.txt\n"
       "(harvested only without the tree actions; with any of\n"
       "them the FILEs are converted and dis_relations.txt is empty)",
       "Retrieve relations from DIS files", output_input::none, "",
       [](tessmark_state& state, conversion_log&, const conversion_options&,
          const std::string& path) { harvest_dis_relations(state, path); },
       "dis_relations.txt",
       [](tessmark_state& state, const conversion_options& options) {
         write_dis_relations(state, options.run_directory);
       }},
      // Last, so that the window keeps its older boxes where they were.
      {"svg",
       "draw the tree as converted into FILE.svg (a text without a\n"
       "tree gets a picture that says so)",
       "Draw the tree (SVG)", output_input::tree, ".svg",
       [](tessmark_state& state, conversion_log&, const conversion_options&,
          const std::string& path) { write_svg_tree(path, state.root.get()); },
       "", nullptr},
      // The exchange formats take the annotation as read, before the repairs.
      {"dis",
       "write the annotation as an n-ary .dis tree into FILE.dis (as\n"
       "GUM publishes them; from the file as read, not repaired)",
       "Write the tree as .dis (n-ary)", output_input::annotation, ".dis",
       [](tessmark_state& state, conversion_log& log, const conversion_options&,
          const std::string& path) { write_dis_tree(state, log, path, false); },
       "", nullptr},
      {"dis-binary",
       "write it as a binary .dis tree into FILE.binary.dis\n"
       "(multinuclear groups of more than two become right-branching)",
       "Write the tree as .dis (binary)", output_input::annotation, ".binary.dis",
       [](tessmark_state& state, conversion_log& log, const conversion_options& options,
          const std::string& path) {
         write_dis_tree(state, log, path, true, !options.wants("dis"));
       },
       "", nullptr},
      {"rsd",
       "write RST dependencies into FILE.rsd (from RS3 files with\n"
       "their signals and secondary edges)",
       "Write RST dependencies (.rsd)", output_input::annotation, ".rsd",
       [](tessmark_state& state, conversion_log& log, const conversion_options& options,
          const std::string& path) {
         const source_format* source = find_source(options.source);
         if (source == nullptr || source->read_relation_notes == nullptr) {
           write_rst_dependencies(state, log, path, nullptr);
           return;
         }
         // Read only once the tree is known, so that a file without one costs nothing more.
         if (file_exchange_tree(state, log, path) == nullptr) return;
         const rs3_relation_notes notes = source->read_relation_notes(state, path);
         write_rst_dependencies(state, log, path, &notes);
       },
       "", nullptr},
      {"rs3",
       "write the annotation as RS3 into FILE.rs3, in the form that\n"
       "rstWeb, RSTTool and Tessmark all read alike (from the file\n"
       "as read, not repaired)",
       "Write the annotation as RS3 (.rs3)", output_input::annotation, ".rs3",
       [](tessmark_state& state, conversion_log& log, const conversion_options& options,
          const std::string& path) {
         const source_format* source = find_source(options.source);
         write_rs3_file(state, log, path, options.source,
                        source == nullptr ? nullptr : source->read_relation_notes);
       },
       "", nullptr},
      // For training and scoring parsers, on the command line only.
      {"disrpt",
       "write the DISRPT shared task's files PREFIX.rels, PREFIX.conllu\n"
       "and PREFIX.tok over all FILEs (PREFIX under the run directory),\n"
       "with the words, sentences and multiword tokens of\n"
       "DIR/<document>.conllu, the document being FILE's name up to\n"
       "its first '.'",
       "",
       output_input::annotation,
       "",
       [](tessmark_state& state, conversion_log& log, const conversion_options& options,
          const std::string& path) {
         const source_format* source = find_source(options.source);
         if (source == nullptr || source->read_relation_notes == nullptr) {
           add_disrpt_share(state, log, options, path, nullptr);
           return;
         }
         const rs3_relation_notes notes = source->read_relation_notes(state, path);
         add_disrpt_share(state, log, options, path, &notes);
       },
       "",
       [](tessmark_state& state, const conversion_options& options) {
         write_disrpt_files(state, options);
       },
       {{"conllu",
         "DIR",
         "the folder of the documents' conllu files",
         "with --disrpt: the folder of the documents' conllu files",
         "",
         "",
         "",
         {},
         false,
         [](conversion_options& options, const std::string& folder) {
           options.conllu_directory = folder;
           return std::string();
         },
         [](const conversion_options& options) { return !options.conllu_directory.empty(); }},
        {"underscore",
         "",
         "",
         "with --disrpt: mask the words, as the shared task does for\n"
         "texts under licence",
         "",
         "",
         "",
         {},
         false,
         [](conversion_options& options, const std::string&) {
           options.underscore = true;
           return std::string();
         },
         [](const conversion_options& options) { return options.underscore; }}},
       "PREFIX",
       "the prefix of the three files",
       [](conversion_options& options, const std::string& prefix) {
         if (prefix.empty()) return std::string("--disrpt needs the prefix of its three files");
         options.disrpt_prefix = prefix;
         return std::string();
       },
       false},
  };
  return rows;
}

const source_format* find_source(const std::string& name) {
  for (const source_format& row : sources()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

const output_format* find_output(const std::string& option) {
  for (const output_format& row : outputs()) {
    if (row.option == option) return &row;
  }
  return nullptr;
}

sub_option_row find_sub_option(const std::string& option) {
  for (const output_format& row : outputs()) {
    for (const sub_option& sub : row.sub_options) {
      if (sub.option == option) return {&row, &sub};
    }
  }
  return {};
}

bool sub_option::allows(const std::string& source) const {
  return sources.empty() || std::find(sources.begin(), sources.end(), source) != sources.end();
}

}  // namespace tessmark
