// The program's version and the git revision it was built from.
#pragma once

#include <string>

namespace textshow {

// "textshow 0.1.0 (git 9bf58b3)"; the revision is "unknown" for a build
// made outside a git checkout.
std::string VersionText();

}  // namespace textshow
