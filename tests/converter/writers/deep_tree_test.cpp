// A chain of 5000 segments walked on a small stack: the writers must not recurse per level.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

#include "converter/writers/writers.h"
#include "tree_builders.h"

namespace {

using namespace writers_test;

constexpr int chain_length = 5000;

// Each segment is a satellite before the chain of all later segments.
std::unique_ptr<node_tree> chain() {
  auto tail = leaf(chain_length, "");
  for (int id = chain_length - 1; id >= 1; --id)
    tail = relation("elaboration", "sn", leaf(id, ""), std::move(tail));
  return tail;
}

// Runs `work` on a thread whose stack is far too small for one frame per tree level.
void on_small_stack(std::function<void()> work) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(DeepTree, AllWritersWalkAChainOfFiveThousandSegments) {
  temp_dir dir("deep");
  const std::string input = dir.file("t.rs3");
  tessmark::tessmark_state state;
  state.root = chain();
  std::string term, xml;
  tessmark::shape_tally tally;
  on_small_stack([&] {
    term = tessmark::logical_term(state.root.get(), false);
    xml = tessmark::xml_element(2, state.root.get());
    tessmark::tally_tree_shapes(tally, state.root.get());
    tessmark::write_relation_records(input, state.root.get(), true);
    tessmark::write_logical_structure(state, input, true);
    tessmark::write_xml_tree(input, state.root.get());
    state.root.reset();
  });
  EXPECT_EQ(term.substr(0, 30), "elaboration(s(1), n(elaboratio");
  const std::string tail = "s(4999), n(5000))" + std::string(2 * (chain_length - 2), ')');
  ASSERT_GT(term.size(), tail.size());
  EXPECT_EQ(term.substr(term.size() - tail.size()), tail);
  EXPECT_EQ(std::count(xml.begin(), xml.end(), '\n'), 2 * (chain_length - 1) + chain_length);
  ASSERT_EQ(tally.entries.size(), 2u);
  EXPECT_EQ(tally.entries[0].count, chain_length - 2);
  const std::string records = read_file(input + ".lorvan");
  EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), chain_length - 1);
  // Each record holds the texts of its spans: the first, the text of segments 2 to 5000.
  EXPECT_EQ(records.substr(0, 46), "elaboration#True#False#---#SN#<1> #1#1#<2>  <3");
}

}  // namespace
