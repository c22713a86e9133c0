#include "converter/writers/disrpt_conllu.h"

#include <algorithm>

namespace tessmark {

namespace {

constexpr std::string_view segment_mark = "Seg=B-Seg";
constexpr std::string_view text_comment = "# text = ";

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

std::string join(const std::vector<std::string_view>& parts, char separator) {
  std::string out;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += separator;
    out += parts[k];
  }
  return out;
}

bool is_token_line(std::string_view line) { return !line.empty() && line[0] != '#'; }

// "3-4" gives 3 and 4; false for anything else.
bool parse_range(std::string_view id, int& first, int& last) {
  const std::size_t dash = id.find('-');
  if (dash == std::string_view::npos) return false;
  try {
    first = std::stoi(std::string(id.substr(0, dash)));
    last = std::stoi(std::string(id.substr(dash + 1)));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string underscores_for(std::string_view word) {
  std::string out;
  for (char c : word) {
    if (!utf8_continuation(c)) out += '_';
  }
  return out;
}

std::string lower_ascii(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string with_segment_mark(std::string_view misc) {
  std::vector<std::string_view> attributes;
  if (misc != "_" && !misc.empty()) attributes = split(misc, '|');
  attributes.push_back(segment_mark);
  std::sort(attributes.begin(), attributes.end());
  return join(attributes, '|');
}

// The form masked, and the lemma with it where it would give the form away.
void mask_word(std::vector<std::string_view>& fields, std::string& form, std::string& lemma) {
  if (fields.size() < 3) return;
  const std::string_view original = fields[1];
  form = underscores_for(original);
  if (fields[2] == original) {
    lemma = "_";
  } else if (fields[2] == lower_ascii(original)) {
    lemma = "*LOWER*";
  } else {
    lemma = std::string(fields[2]);
  }
  fields[1] = form;
  fields[2] = lemma;
}

}  // namespace

conllu_document read_conllu(std::string_view text) {
  conllu_document document;
  for (std::string_view line : split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    document.lines.emplace_back(line);
  }
  while (!document.lines.empty() && document.lines.back().empty()) document.lines.pop_back();

  bool in_sentence = false;
  int joined_until = 0;  // the last word id of the multiword token being read
  for (std::size_t k = 0; k < document.lines.size(); ++k) {
    const std::string_view line = document.lines[k];
    if (line.empty()) {
      in_sentence = false;
      joined_until = 0;
      continue;
    }
    if (!is_token_line(line)) continue;
    const std::vector<std::string_view> fields = split(line, '\t');
    const std::string_view id = fields[0];
    int first = 0, last = 0;
    if (parse_range(id, first, last)) {
      joined_until = last;
      continue;
    }
    if (id.find('.') != std::string_view::npos) continue;  // an empty node
    if (!in_sentence) {
      document.sentences.push_back({document.words.size(), document.words.size()});
      in_sentence = true;
    }
    conllu_word word;
    word.form = fields.size() > 1 ? std::string(fields[1]) : std::string();
    word.line = k;
    word.sentence = document.sentences.size() - 1;
    int number = 0;
    try {
      number = std::stoi(std::string(id));
    } catch (const std::exception&) {
    }
    word.joined_to_next = number < joined_until;
    document.words.push_back(std::move(word));
    document.sentences.back().last = document.words.size() - 1;
  }
  return document;
}

std::string disrpt_conllu_share(const conllu_document& document, const std::vector<bool>& begins,
                                bool underscore) {
  std::vector<bool> marked(document.lines.size(), false);
  for (std::size_t w = 0; w < document.words.size() && w < begins.size(); ++w) {
    if (begins[w]) marked[document.words[w].line] = true;
  }
  std::string out;
  for (std::size_t k = 0; k < document.lines.size(); ++k) {
    const std::string& line = document.lines[k];
    if (!is_token_line(line)) {
      if (underscore && line.rfind(text_comment, 0) == 0) {
        out += text_comment;
        for (char c : std::string_view(line).substr(text_comment.size())) {
          if (c == ' ') out += ' ';
        }
      } else {
        out += line;
      }
      out += '\n';
      continue;
    }
    std::vector<std::string_view> fields = split(line, '\t');
    std::string form, lemma, misc;
    if (underscore) mask_word(fields, form, lemma);
    if (marked[k] && fields.size() >= 10) {
      misc = with_segment_mark(fields[9]);
      fields[9] = misc;
    }
    out += join(fields, '\t');
    out += '\n';
  }
  out += '\n';
  return out;
}

std::string disrpt_tok_share(const std::string& name, const conllu_document& document,
                             const std::vector<bool>& begins, bool underscore) {
  std::string out = "# newdoc id = " + name + "\n";
  for (std::size_t w = 0; w < document.words.size(); ++w) {
    const std::string& form = document.words[w].form;
    out += std::to_string(w + 1);
    out += '\t';
    out += underscore ? underscores_for(form) : form;
    out += "\t_\t_\t_\t_\t_\t_\t_\t";
    out += w < begins.size() && begins[w] ? "BeginSeg=Yes" : "_";
    out += '\n';
  }
  out += '\n';
  return out;
}

std::string underscored(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.substr(at, 3) == "<*>") {
      out += "<*>";
      at += 2;
    } else if (text[at] == ' ') {
      out += ' ';
    } else if (!utf8_continuation(text[at])) {
      out += '_';
    }
  }
  return out;
}

}  // namespace tessmark
