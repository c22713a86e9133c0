// What one conversion run does; the window and the command line both fill it.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessmark {

struct conversion_options {
  std::vector<std::string> files;  // full paths, in order
  // The name of a row of the sources table ("sgml", "rs3", "dis").
  std::string source = "sgml";
  std::string multinuc_list_path;
  // The chosen rows of the outputs table, by option name ("logical-structure", "xml", ...).
  std::set<std::string> outputs;
  // With "logical-structure": the segment texts go into the structure file itself.
  bool spans_in_structure = false;
  bool warnings = false;
  // With "relation-records" from RS3 files: the signal types ("dm") whose signals fill the
  // records' markers.
  std::vector<std::string> signal_types;
  // Replace an existing relation record file without carrying its annotations over.
  bool discard_annotations = false;
  // Where the run-wide files ("RST_log.txt", "statistics.pl", ...) land; empty means the
  // process's current directory.
  std::filesystem::path run_directory;
  // How many files are converted at once; 0 means as many as the machine has cores. Whatever
  // the number, the run's outputs, log and messages are those of one file after the other.
  unsigned jobs = 0;

  // With "disrpt": PREFIX of the three files, under the run directory; the folder of the
  // documents' conllu files; and whether the texts are masked.
  std::string disrpt_prefix;
  std::string conllu_directory;
  bool underscore = false;
  // --relation-classes MAP, and the mapping it holds, read once before the run.
  std::string relation_classes_path;
  std::shared_ptr<const std::unordered_map<std::string, std::string>> relation_classes;

  bool wants(const std::string& output) const { return outputs.count(output) != 0; }
};

}  // namespace tessmark
