// Time to read, repair and build the tree of generated documents of growing size, to show the
// normaliser stays close to linear. Not a test: run by hand from a Release build.
//
//   normalise_bench [--benchmark_filter=...]
//
// The documents are made like real annotations: span groups whose nucleus carries one to three
// satellites (so the passes add span nodes), multinuclear groups of two to four members, nested
// at random. An RS3 file numbers its groups after its segments and stores them 5000 higher, so
// segments, groups and added nodes must share 5000 ids: 2000 segments is about the largest
// nested RS3 document that fits. The table benchmarks place the groups from 5001 upwards as
// a reader would declare them and reach 5000 segments; the flat ones are the extremes an RS3
// file can take: one nucleus with 4999 satellites; one list group, whose members, the group
// and the added nodes again share the 5000 ids, so 2400 members.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "converter/normalise/normalise.h"
#include "converter/readers/readers.h"

namespace tessmark {
namespace {

// One segment or group line of an RS3 body, by its raw id.
struct element {
  bool group = false;
  int id = 0;
  std::string type;  // of a group: "span" or "multinuc"
  int parent = -1;
  std::string relation;
};

const std::vector<std::string> rst_relations = {"elaboration", "cause",      "background",
                                                "concession",  "evaluation", "purpose"};
const std::vector<std::string> multinuc_relations = {"joint", "sequence", "contrast"};

// A nested document over segments 1..segments; groups get raw ids after the segments.
class document_generator {
 public:
  explicit document_generator(int segments) : rng_(segments), segments_(segments) {}

  std::vector<element> generate() {
    elements_.clear();
    for (int id = 1; id <= segments_; ++id) elements_.push_back({false, id, "", -1, ""});
    next_group_ = segments_ + 1;
    build(1, segments_);
    return elements_;
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  element& at(int id) { return elements_[id - 1]; }
  int new_group(const std::string& type) {
    elements_.push_back({true, next_group_, type, -1, ""});
    return next_group_++;
  }

  // Returns the raw id that stands for segments lo..hi towards its parent.
  int build(int lo, int hi) {
    if (lo == hi) return lo;
    const int parts = 2 + pick(std::min(3, hi - lo));
    std::vector<int> heads;
    int start = lo;
    for (int i = 0; i < parts; ++i) {
      const int left = parts - i - 1;
      const int end = i == parts - 1 ? hi : start + pick(std::max(1, (hi - start - left + 1)));
      heads.push_back(build(start, end));
      start = end + 1;
    }
    if (pick(4) == 0) {
      const int group = new_group("multinuc");
      const std::string& name = multinuc_relations[pick(3)];
      for (int h : heads) at(h).parent = group, at(h).relation = name;
      return group;
    }
    const int nucleus = heads[pick(static_cast<int>(heads.size()))];
    for (int h : heads) {
      if (h != nucleus) at(h).parent = nucleus, at(h).relation = rst_relations[pick(6)];
    }
    const int group = new_group("span");
    at(nucleus).parent = group;
    at(nucleus).relation = "span";
    return group;
  }

  std::mt19937 rng_;
  int segments_;
  int next_group_ = 0;
  std::vector<element> elements_;
};

// One nucleus with segments - 1 satellites, or one list group of segments - 1 members.
std::vector<element> flat_document(int segments, bool list) {
  std::vector<element> elements;
  for (int id = 1; id <= segments; ++id) {
    if (list) {
      elements.push_back({false, id, "", segments, "joint"});
    } else {
      elements.push_back({false, id, "", id == 1 ? -1 : 1, id == 1 ? "" : rst_relations[id % 6]});
    }
  }
  if (list) elements.back() = {true, segments, "multinuc", -1, ""};
  return elements;
}

std::filesystem::path write_rs3(const std::vector<element>& elements, const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() / ("normalise_bench_" + name + ".rs3");
  std::ofstream out(path, std::ios::binary);
  out << "<rst>\n\t<header>\n\t\t<relations>\n";
  for (const auto& r : rst_relations) out << "\t\t\t<rel name=\"" << r << "\" type=\"rst\"/>\n";
  for (const auto& r : multinuc_relations) {
    out << "\t\t\t<rel name=\"" << r << "\" type=\"multinuc\"/>\n";
  }
  out << "\t\t</relations>\n\t</header>\n\t<body>\n";
  for (const element& e : elements) {
    if (e.group) {
      out << "\t\t<group id=\"" << e.id << "\" type=\"" << e.type << "\"";
    } else {
      out << "\t\t<segment id=\"" << e.id << "\"";
    }
    if (e.parent != -1) out << " parent=\"" << e.parent << "\" relname=\"" << e.relation << "\"";
    if (e.group) {
      out << "/>\n";
    } else {
      out << ">Segment " << e.id
          << " of the generated text says something about its topic.</segment>\n";
    }
  }
  out << "\t</body>\n</rst>\n";
  return path;
}

// The table a reader would declare, with groups stored from 5001 upwards.
std::vector<std::pair<int, node_vector>> table_of(const std::vector<element>& elements,
                                                  int segments) {
  auto stored = [&](int raw) { return raw <= segments ? raw : raw - segments + 5000; };
  std::vector<std::pair<int, node_vector>> table;
  for (const element& e : elements) {
    node_vector node{true, e.parent == -1 ? -1 : stored(e.parent), "", e.relation,
                     e.type == "multinuc"};
    if (!e.group) node.text = "Segment " + std::to_string(e.id) + " of the generated text.";
    table.emplace_back(stored(e.id), node);
  }
  return table;
}

void set_counters(benchmark::State& bench, int segments) {
  bench.counters["segments"] = segments;
  bench.counters["per_segment"] = benchmark::Counter(
      segments, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void run_rs3(benchmark::State& bench, const std::vector<element>& elements, int segments,
             const std::string& name) {
  const auto path = write_rs3(elements, name);
  silent_ui ui;
  conversion_log log(ui);
  tessmark_state state;
  for (auto _ : bench) {
    reset_for_file(state);
    read_rs3(state, log, path.string());
    normalise_tree(state, log);
    if (!state.root) bench.SkipWithError("no tree");
    free_tree(state);
    log.clear();
  }
  set_counters(bench, segments);
  std::filesystem::remove(path);
}

void BM_rs3_nested(benchmark::State& bench) {
  const int segments = static_cast<int>(bench.range(0));
  run_rs3(bench, document_generator(segments).generate(), segments,
          "nested_" + std::to_string(segments));
}
BENCHMARK(BM_rs3_nested)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_rs3_flat(benchmark::State& bench) {
  const int segments = static_cast<int>(bench.range(0));
  const bool list = bench.range(1) != 0;
  run_rs3(bench, flat_document(segments, list), segments, list ? "list" : "satellites");
}
BENCHMARK(BM_rs3_flat)
    ->ArgNames({"segments", "list"})
    ->Args({100, 0})
    ->Args({5000, 0})
    ->Args({100, 1})
    ->Args({2400, 1})
    ->Unit(benchmark::kMillisecond);

// A .dis tree whose root holds one nucleus and leaves - 1 satellites: the flattest tree the
// reader takes, where anything it does per child of a node for every child grows squared.
std::filesystem::path write_flat_dis(int leaves) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("normalise_bench_flat_" + std::to_string(leaves) + ".dis");
  std::ofstream out(path, std::ios::binary);
  out << "( Root (span 1 " << leaves << ")\n";
  for (int leaf = 1; leaf <= leaves; ++leaf) {
    out << "  ( " << (leaf == 1 ? "Nucleus" : "Satellite") << " (leaf " << leaf << ") (rel2par "
        << (leaf == 1 ? std::string("span") : rst_relations[leaf % 6]) << ") (text _!Segment "
        << leaf << " of the generated text._!) )\n";
  }
  out << ")\n";
  return path;
}

void BM_dis_flat_read(benchmark::State& bench) {
  const int leaves = static_cast<int>(bench.range(0));
  const auto path = write_flat_dis(leaves);
  silent_ui ui;
  conversion_log log(ui);
  tessmark_state state;
  for (auto _ : bench) {
    reset_for_file(state);
    read_dis(state, log, path.string());
  }
  set_counters(bench, leaves);
  std::filesystem::remove(path);
}
BENCHMARK(BM_dis_flat_read)->Arg(100)->Arg(1000)->Arg(4999)->Unit(benchmark::kMillisecond);

void BM_table_nested(benchmark::State& bench) {
  const int segments = static_cast<int>(bench.range(0));
  const auto table = table_of(document_generator(segments).generate(), segments);
  silent_ui ui;
  conversion_log log(ui);
  tessmark_state state;
  for (auto _ : bench) {
    reset_for_file(state);
    for (const auto& [id, node] : table) {
      state.nodes[id] = node;
      ++state.node_count;
    }
    state.multinuc_relations = multinuc_relations;
    normalise_tree(state, log);
    if (!state.root) bench.SkipWithError("no tree");
    free_tree(state);
    log.clear();
  }
  set_counters(bench, segments);
}
BENCHMARK(BM_table_nested)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessmark

BENCHMARK_MAIN();
