// textshow lib list|extract|build: the command line of the library tools.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace textshow {

int RunLib(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace textshow
