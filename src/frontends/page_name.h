// The name of a page as a viewer writes it: the page's label line without
// its colon and trailing blanks, in UTF-8 (the markers of a recording, the
// pages asked for on the command line).
#pragma once

#include <string>

namespace textshow {

// The label line's name: without the leading colon and the trailing
// blanks, its code page 437 characters in UTF-8.
std::string PageName(const std::string& label);

// Whether a label line (code page 437) is the page a viewer names (UTF-8,
// with or without the colon): the same names, ASCII letters in either case.
bool SamePage(const std::string& label, const std::string& wanted);

}  // namespace textshow
