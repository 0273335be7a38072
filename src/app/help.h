// textshow help: the reference of the show language in the terminal.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace textshow {

// With no topic: the list of the commands (in the order the player tests
// them), the effects and the file formats, each with its one-line summary.
// With a topic: that page (0), or a message naming the nearest topics (2).
int RunHelp(const std::vector<std::string>& topic, std::ostream& out, std::ostream& err);

}  // namespace textshow
