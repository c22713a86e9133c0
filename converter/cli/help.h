// What `tessmark --help` prints: the options, the sources and outputs of the formats table with
// the sub-options of each output, and the exit statuses.
#pragma once

#include <string>

namespace tessmark {

std::string help_text();

}  // namespace tessmark
