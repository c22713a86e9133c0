#include "converter/finding.h"

#include <utility>

namespace tessmark {

namespace {

finding_rewording current_rewording = nullptr;

}  // namespace

std::string finding::message() const {
  std::string out;
  if (kind == level::warning) {
    out = "Warning: ";
    if (line > 0) out += "line " + std::to_string(line) + ": ";
  } else if (exclaimed) {
    out = "Error: ";
  }
  out += text;
  if (exclaimed) out += '!';
  if (lists_nodes) {
    out += " Nodes ";
    for (int id : nodes) out += std::to_string(id) + " ";
  }
  return out;
}

std::string finding::place() const {
  if (file.empty()) return {};
  if (line <= 0) return file + ": ";
  return file + ":" + std::to_string(line) + ": ";
}

finding make_finding(finding::level kind, std::string file, int line, std::string text) {
  finding found;
  found.kind = kind;
  found.file = std::move(file);
  found.line = line;
  found.text = current_rewording ? current_rewording(std::move(text)) : std::move(text);
  return found;
}

void reword_findings(finding_rewording rewording) { current_rewording = rewording; }

}  // namespace tessmark
