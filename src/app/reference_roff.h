// Reference pages and other text as roff for the manual pages (the man
// macros).
#pragma once

#include <string>
#include <string_view>

namespace textshow {

// Text escaped for roff: backslashes, dashes (as \-, so that options can
// be searched and copied), and a leading dot or quote.
std::string RoffEscape(std::string_view text);

// A page's Markdown as roff. The title becomes a heading with titleMacro
// (".SH", ".SS"; nullptr leaves it out), the headings headings with
// headingMacro (nullptr: bold paragraph heads); `code` becomes bold.
std::string ReferenceRoff(std::string_view markdown, const char* titleMacro, const char* headingMacro = nullptr);

}  // namespace textshow
