#include "converter/readers/rs3_signals.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "converter/readers/byte_source.h"
#include "converter/readers/reader_support.h"

namespace tessmark {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of attribute `name` in an element line, found by name wherever it stands.
std::optional<std::string_view> attribute(std::string_view line, std::string_view name) {
  std::size_t from = 0;
  while (true) {
    std::size_t at = line.find(name, from);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t after = at + name.size();
    from = at + 1;
    if (at == 0 || !is_space(line[at - 1])) continue;
    if (after + 1 >= line.size() || line[after] != '=' || line[after + 1] != '"') continue;
    std::size_t open = after + 2;
    std::size_t close = line.find('"', open);
    if (close == std::string_view::npos) return std::nullopt;
    return line.substr(open, close - open);
  }
}

// Numbers the tokens of every declared segment, in increasing id.
void number_tokens(const tessmark_state& state, rs3_signal_set& set) {
  set.first_token.assign(static_cast<std::size_t>(state.leaf_limit) + 1, 0);
  set.token_count.assign(static_cast<std::size_t>(state.leaf_limit) + 1, 0);
  for (int id = 1; id <= state.leaf_limit; ++id) {
    const node_vector& entry = state.nodes[id];
    if (!entry.declared) continue;
    const std::string& text = entry.text;
    set.first_token[id] = static_cast<int>(set.token_words.size()) + 1;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      if (end > at) {
        set.token_words.emplace_back(text, at, end - at);
        set.token_segment.push_back(id);
      }
      at = end + 1;
    }
    set.token_count[id] = static_cast<int>(set.token_words.size()) + 1 - set.first_token[id];
  }
}

// How many lines end in `text`: CR LF, LF and a lone CR each end one.
std::size_t line_ends(std::string_view text) {
  std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (text.find('\r') != std::string_view::npos) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++count;
    }
  }
  return count;
}

// The element that starts at `at`: up to the next element or the end of its line, so that
// elements written on one line are each read.
std::string_view element_at(std::string_view text, std::size_t at) {
  std::size_t end = text.find_first_of("<\r\n", at + 1);
  if (end == std::string_view::npos) end = text.size();
  return text.substr(at, end - at);
}

// "38-39": the two nodes of a secondary edge. "-1" is a number, however wrong.
bool is_secondary_edge(std::string_view source) {
  const std::size_t dash = source.find('-');
  auto digits = [](std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dash != std::string_view::npos && digits(source.substr(0, dash)) &&
         digits(source.substr(dash + 1));
}

class signal_scanner {
 public:
  signal_scanner(const tessmark_state& state, conversion_log& log, const std::string& path,
                 const std::vector<std::string>& types, std::vector<finding>* problems)
      : state_(state), log_(log), source_(path), types_(types), problems_(problems) {}

  rs3_signal_set read() {
    number_tokens(state_, set_);
    std::string_view text = source_.text();
    // Only signals matter: jump from one to the next, counting the line ends passed for
    // messages.
    std::size_t counted_to = 0;
    std::size_t line_number = 1;
    for (std::size_t at = text.find("<signal "); at != std::string_view::npos;
         at = text.find("<signal ", at + 1)) {
      line_number += line_ends(text.substr(counted_to, at - counted_to));
      counted_to = at;
      const std::string_view element = element_at(text, at);
      if (problems_ == nullptr) {
        read_signal(element, at, line_number);
      } else {
        // A check goes on past an error, to tell every one.
        try {
          read_signal(element, at, line_number);
        } catch (const run_failure& failure) {
          problems_->push_back(failure.found());
        }
      }
    }
    return std::move(set_);
  }

 private:
  void read_signal(std::string_view line, std::size_t line_offset, std::size_t line_number) {
    std::optional<std::string_view> type = attribute(line, "type");
    if (!type || std::find(types_.begin(), types_.end(), *type) == types_.end()) return;
    std::optional<std::string_view> source = attribute(line, "source");
    std::optional<std::string_view> tokens = attribute(line, "tokens");
    rs3_signal signal;
    signal.line = line_number;
    signal.source = source ? std::string(*source) : std::string("?");
    signal.type = std::string(*type);
    signal.token_list = tokens ? std::string(*tokens) : std::string();
    // A quote left open takes the rest of the line into one value: nothing on it can be
    // trusted.
    if (std::count(line.begin(), line.end(), '"') % 2 != 0) {
      warn(signal, "has a quote that is not closed; it is skipped");
      return;
    }
    if (!source) fail(line_offset, "a signal needs a source");
    if (!tokens || tokens->empty()) {
      warn(signal, "has no tokens; it is skipped");
      return;
    }
    if (is_secondary_edge(*source)) {
      // A secondary edge carries no relation record of the tree.
      warn(signal, "names a secondary edge; it is skipped");
      return;
    }
    const std::size_t source_at =
        line_offset + static_cast<std::size_t>(source->data() - line.data());
    int raw = parse_id_value(source_, *source, source_at);
    if (!state_.rs3_ids.renumbered) {
      check_id_range(source_, source_at, "signal source", raw, 1, state_.leaf_limit);
    }
    // Mapped as the reader maps parents: a raw id that names no segment names a group.
    int id = rs3_table_id(state_, raw);
    if (id == -1) fail(source_at, "signal source " + std::to_string(raw) + " names no node");
    std::size_t token_at = line_offset + static_cast<std::size_t>(tokens->data() - line.data());
    std::size_t from = 0;
    while (from <= tokens->size()) {
      std::size_t comma = tokens->find(',', from);
      if (comma == std::string_view::npos) comma = tokens->size();
      signal.tokens.push_back(
          parse_id_value(source_, tokens->substr(from, comma - from), token_at + from));
      from = comma + 1;
    }
    // The same signal written twice (an editor's copy) is one signal: it must not count as
    // a second marker of its side.
    std::vector<int> sorted_tokens = signal.tokens;
    std::sort(sorted_tokens.begin(), sorted_tokens.end());
    const std::string subtype(attribute(line, "subtype").value_or(std::string_view()));
    auto [first, added] = seen_.try_emplace(
        std::make_tuple(id, signal.type + '\0' + subtype, sorted_tokens), line_number);
    if (!added) {
      warn(signal,
           "repeats the signal of line " + std::to_string(first->second) + "; it counts once");
      return;
    }
    if (state_.nodes[id].declared) {
      signal.relation = state_.nodes[id].relation;
      signal.subtree = subtree_segments(id);
    }
    set_.signals.push_back(std::move(signal));
  }

  // The segments among `top` and every node whose parent chain reaches it.
  std::vector<int> subtree_segments(int top) {
    if (children_.empty()) {
      children_.resize(max_nodes + 1);
      for (int id = 1; id <= max_nodes; ++id) {
        const node_vector& entry = state_.nodes[id];
        if (entry.declared && entry.parent >= 1 && entry.parent <= max_nodes)
          children_[entry.parent].push_back(id);
      }
    }
    // Every node has one parent, so the walk down meets a node twice only where the parent
    // chain of `top` loops back to it.
    std::vector<int> segments;
    std::vector<int> stack{top};
    while (!stack.empty()) {
      int id = stack.back();
      stack.pop_back();
      if (id <= state_.leaf_limit) segments.push_back(id);
      for (int child : children_[id]) {
        if (child != top) stack.push_back(child);
      }
    }
    std::sort(segments.begin(), segments.end());
    return segments;
  }

  void warn(const rs3_signal& signal, const std::string& what) {
    finding found =
        make_finding(finding::level::warning, source_.path(), static_cast<int>(signal.line),
                     signal.type + " signal of source " + signal.source + " (tokens " +
                         signal.token_list + ") " + what);
    if (problems_ != nullptr) {
      problems_->push_back(std::move(found));
      return;
    }
    log_.warning(std::move(found), state_.warnings_enabled);
  }

  [[noreturn]] void fail(std::size_t offset, const std::string& what) {
    throw source_.failure(offset, what);
  }

  const tessmark_state& state_;
  conversion_log& log_;
  byte_source source_;
  const std::vector<std::string>& types_;
  std::vector<finding>* problems_;
  rs3_signal_set set_;
  std::vector<std::vector<int>> children_;  // built at the first signal that needs it
  // Signals read so far, by node, type and subtype, and tokens, with their lines.
  std::map<std::tuple<int, std::string, std::vector<int>>, std::size_t> seen_;
};

// Reads the signals and secondary edges of a file whole, for the outputs that print them.
class relation_notes_scanner {
 public:
  relation_notes_scanner(const tessmark_state& state, const std::string& path)
      : state_(state), source_(path) {}

  rs3_relation_notes read() {
    rs3_signal_set tokens;
    number_tokens(state_, tokens);
    notes_.token_words = std::move(tokens.token_words);
    std::string_view text = source_.text();
    for (std::size_t at = text.find("<s"); at != std::string_view::npos;
         at = text.find("<s", at + 1)) {
      const std::string_view rest = text.substr(at);
      const bool signal = rest.substr(0, 8) == "<signal ";
      if (rest.substr(0, 5) == "<sig ") {
        std::string_view element = element_at(text, at);
        while (!element.empty() && is_space(element.back())) element.remove_suffix(1);
        notes_.signal_types.emplace_back(element);
        continue;
      }
      if (!signal && rest.substr(0, 9) != "<secedge ") continue;
      const std::string_view element = element_at(text, at);
      if (signal) {
        read_signal(element, at);
      } else {
        read_secondary_edge(element, at);
      }
    }
    return std::move(notes_);
  }

 private:
  void read_signal(std::string_view element, std::size_t offset) {
    rs3_signal_element signal;
    signal.source = std::string(attribute(element, "source").value_or(""));
    signal.type = std::string(attribute(element, "type").value_or(""));
    signal.subtype = std::string(attribute(element, "subtype").value_or(""));
    signal.status = std::string(attribute(element, "status").value_or(""));
    if (signal.source.find('-') == std::string::npos) {
      signal.node = node_of(element, offset, "source");
    }
    if (std::optional<std::string_view> tokens = attribute(element, "tokens")) {
      const std::size_t token_at =
          offset + static_cast<std::size_t>(tokens->data() - element.data());
      std::size_t from = 0;
      while (from < tokens->size()) {
        std::size_t comma = tokens->find(',', from);
        if (comma == std::string_view::npos) comma = tokens->size();
        signal.tokens.push_back(
            parse_id_value(source_, tokens->substr(from, comma - from), token_at + from));
        from = comma + 1;
      }
    }
    notes_.signals.push_back(std::move(signal));
  }

  void read_secondary_edge(std::string_view element, std::size_t offset) {
    rs3_secondary_edge edge;
    edge.id = std::string(attribute(element, "id").value_or(""));
    edge.relation = std::string(attribute(element, "relname").value_or(""));
    edge.source = node_of(element, offset, "source");
    edge.target = node_of(element, offset, "target");
    notes_.secondary_edges.push_back(std::move(edge));
  }

  // The node that attribute `name` names, mapped as the reader maps parents (a raw id that
  // names no segment names a group); -1 when it names neither.
  int node_of(std::string_view element, std::size_t offset, std::string_view name) {
    std::optional<std::string_view> value = attribute(element, name);
    if (!value) return -1;
    const std::size_t at = offset + static_cast<std::size_t>(value->data() - element.data());
    const int id = rs3_table_id(state_, parse_id_value(source_, *value, at));
    return id != -1 && state_.nodes[id].declared ? id : -1;
  }

  const tessmark_state& state_;
  byte_source source_;
  rs3_relation_notes notes_;
};

}  // namespace

std::vector<std::string> split_signal_types(std::string_view list) {
  std::vector<std::string> types;
  std::size_t from = 0;
  while (from <= list.size()) {
    std::size_t comma = list.find(',', from);
    if (comma == std::string_view::npos) comma = list.size();
    if (comma > from) types.emplace_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  return types;
}

rs3_signal_set read_rs3_signals(const tessmark_state& state, conversion_log& log,
                                const std::string& path, const std::vector<std::string>& types,
                                std::vector<finding>* problems) {
  return signal_scanner(state, log, path, types, problems).read();
}

rs3_relation_notes read_rs3_relation_notes(const tessmark_state& state, const std::string& path) {
  return relation_notes_scanner(state, path).read();
}

}  // namespace tessmark
