// textshow screen convert|show: the command line of the screen tools.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace textshow {

int RunScreen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool stdoutIsTerminal);

}  // namespace textshow
