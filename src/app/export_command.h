// textshow export: a show played on the virtual clock and written to a
// file (GIF, PNG, asciicast, WAV, ...).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace textshow {

// Runs `textshow export [OPTIONS] CARRIER -o OUT` (args without the word
// "export"); returns the exit status. stderrIsTerminal turns the progress
// line on.
int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool stderrIsTerminal);

}  // namespace textshow
