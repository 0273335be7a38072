// The host command line of a RUN line: what textshow hands to the shell,
// and shows in its question, for the command a show asks to run.
#pragma once

#include <string>
#include <string_view>

#include "console/machine.h"

namespace textshow {

// The text quoted for the POSIX shell as one word: in single quotes, each
// single quote written as '\''.
std::string ShellQuote(std::string_view text);

// The show's command made into a host command line. When its first word
// names a regular file of the carrier's folder through the DOS name
// resolution (any case, the 8.3 cut; without an extension .COM, .EXE and
// .BAT are tried, in DOS's order), that word becomes the file's path,
// quoted. With a template (--run-with), the result is the template with
// every {} replaced by that command quoted as one word (appended after a
// blank when the template has no {}), so that nothing in the script can
// change what runs beyond that one word; without one it is the command as
// it stands, for /bin/sh -c.
std::string HostCommandLine(const FileSystemView& view, std::string_view runTemplate, std::string_view command);

}  // namespace textshow
