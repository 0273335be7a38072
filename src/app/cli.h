// The command line: play a show, pack and extract carriers.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace textshow {

// Runs textshow with the arguments (without the program name) and returns
// the exit status. A dump named "-" goes to out; messages go to err.
int RunTextshow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool stdoutIsTerminal);

}  // namespace textshow
