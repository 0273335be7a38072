// A reference page as plain text for the terminal (textshow help TOPIC).
#pragma once

#include <string>
#include <string_view>

namespace textshow {

// The page with headings in capitals, paragraphs and list items filled to
// `width` columns and indented, code blocks indented and kept as they are,
// and the backticks of `code` dropped.
std::string ReferenceText(std::string_view markdown, int width = 78);

// The words of the text filled into lines of at most `width` columns, the
// first line starting with `first`, the others with `rest`.
std::string Fill(const std::string& text, const std::string& first, const std::string& rest, int width);

}  // namespace textshow
