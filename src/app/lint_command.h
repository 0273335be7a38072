// textshow lint: the command line of the script checker.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace textshow {

// Exit status 0 without errors, 1 with errors, 2 for a bad command line or
// a file that cannot be read.
int RunLint(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace textshow
