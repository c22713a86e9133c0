/*
 * Sorts a relation name into a role by tests in a fixed order, and looks names up among the
 * declared relations.
 */
#include "converter/nuclearity.h"

namespace tessmark {

nuclearity_role nuclearity_of(const tessmark_state& state, const std::string& relation,
                              bool parent_multinuc) {
  if (relation.empty()) return nuclearity_role::root;
  // Tested before the multinuclear names, so "span" under a multinuclear group is still a span.
  if (relation == "span") return nuclearity_role::span;
  if (parent_multinuc && is_multinuclear(state, relation)) return nuclearity_role::member;
  return nuclearity_role::satellite;
}

bool declared_mononuclear(const tessmark_state& state, const std::string& relation) {
  for (const relation_declaration& declared : state.declared_relations) {
    if (!declared.multinuc && declared.name == relation) return true;
  }
  return false;
}

}  // namespace tessmark
