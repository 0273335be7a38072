// What standard error adds to a show's own message or a fatal error, for
// someone new to shows: the script line, the folder where a missing file
// was looked for, and a hint for a text command without a position. The
// message itself stays exactly as the show shows it.
#pragma once

#include <string>

#include "engine/show.h"

namespace textshow {

// The lines (each ending in a newline) that follow the message of a run
// that ended with status 1 (a show message) or 3 (a fatal error); "" for
// other statuses.
std::string MessageDetails(const Show& show, int status, const std::string& message);

// The folder in which a file the script names is looked for: the folder
// its DOS name leads to (the carrier's folder, a subfolder, a mapped
// drive; "the show's folder" when it is held in memory), or "" when its
// folder part leads nowhere.
std::string SearchedFolder(const FileSystemView& files, const std::string& dosName);

}  // namespace textshow
