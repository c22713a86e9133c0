// The one rule that says whether a node is a nucleus or a satellite of its parent's relation.
// The relation records, the exchange formats and --check all ask it, so that they agree.
#pragma once

#include <string>

#include "converter/model.h"

namespace tessmark {

// How a node stands in the relation that joins it to its parent.
enum class nuclearity_role {
  root,       // no relation: the top of a tree or a node attached to nothing
  span,       // "span": the nucleus that its parent's satellites attach to
  member,     // a multinuclear name under a multinuclear group: one of the group's nuclei
  satellite,  // every other name
};

// The role of a node attached by `relation` to a parent that is (`parent_multinuc`) or is not
// a multinuclear group. A name declared both ways is a member under a multinuclear group and
// a satellite elsewhere; a name declared only multinuclear, or not at all, is a satellite
// under any other parent.
nuclearity_role nuclearity_of(const tessmark_state& state, const std::string& relation,
                              bool parent_multinuc);

// Whether an RS3 header declares `relation` as a mononuclear ("rst") relation. A satellite
// whose name is not so declared is one by the rule alone, which the reader warns about.
bool declared_mononuclear(const tessmark_state& state, const std::string& relation);

}  // namespace tessmark
