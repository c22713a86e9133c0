// Placeholder until the normaliser lands.
#include "converter/normalise/normalise.h"

namespace tessmark {
// Ends a run that asks for normalising or a binary tree with run_failure; make_tree returns null
// and order_tree leaves its argument untouched.
void normalise_tree(tessmark_state&, conversion_log&) { throw run_failure("not built yet"); }
void build_binary_tree(tessmark_state&, conversion_log&) { throw run_failure("not built yet"); }
std::unique_ptr<node_tree> make_tree(const tessmark_state&, int) { return nullptr; }
void order_tree(node_tree*) {}
}  // namespace tessmark
