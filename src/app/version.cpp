// The version line.
#include "app/version.h"

namespace textshow {

// Defined by the source that the build writes from `git describe`.
extern const char kGitRevision[];

std::string VersionText() { return std::string("textshow ") + TEXTSHOW_VERSION + " (git " + kGitRevision + ")"; }

}  // namespace textshow
