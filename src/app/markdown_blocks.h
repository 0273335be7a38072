// The blocks of a reference page's Markdown (the small part of Markdown
// that reference.h describes), for the renderers of the help text and of
// the manual pages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace textshow {

enum class BlockKind { Title, Heading, Paragraph, Item, Code };

struct MarkdownBlock {
  BlockKind kind = BlockKind::Paragraph;
  std::string text;  // the lines of a paragraph or item joined by blanks; a code block's lines as they are
};

// The page's blocks in order. A table (lines that open with "|") becomes a
// code block of its rows with the columns lined up.
std::vector<MarkdownBlock> MarkdownBlocks(std::string_view markdown);

// The pieces of a line of text: plain text and `code`, in turn, starting
// with plain text (which may be empty).
std::vector<std::string> InlinePieces(std::string_view text);

}  // namespace textshow
