// textshow new DIR: the command line that writes a starter show.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace textshow {

int RunNew(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace textshow
