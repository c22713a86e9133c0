// The tessmark command line as a function, so that a test can run it in its own process (with
// the atomic writer's calls replaced, say).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tessmark {

// Runs tessmark with `arguments` (without the program's name): the conversion log, the check's
// diagnostics and the scores go to `out`, messages to `err`. Returns the exit status: 0 done,
// 1 the run failed, 2 a usage error, 3 a fatal annotation error.
int run_command_line(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

}  // namespace tessmark
