// Reference pages as terminal text.
#include "app/reference_text.h"

#include "app/markdown_blocks.h"

namespace textshow {

namespace {

// Turns a Markdown reference page into terminal text, block by block. ReferenceText takes the
// blocks in order and writes each by its kind; Plain joins a block's inline pieces into one
// string, and Fill then wraps paragraphs and list items. Blocks bring their own blank line in
// front, so the output needs no trimming between them.
std::string Plain(std::string_view text) {
  std::string out;
  for (const std::string& piece : InlinePieces(text)) out += piece;
  return out;
}

}  // namespace

std::string Fill(const std::string& text, const std::string& first, const std::string& rest, int width) {
  std::string out, line = first;
  bool empty = true;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    // Blanks beyond the first between two words stay (the two blanks
    // inside a show's message).
    std::string word = (pos > 0 && start - pos > 1 ? std::string(start - pos - 1, ' ') : "") + text.substr(start, end - start);
    pos = end;
    // With width 10, "  - ab" (6) plus a blank and "cdef" makes 11, so "cdef" moves to a new line.
    // The empty flag prevents a break before a line's first word, so an overlong word stays whole.
    if (!empty && static_cast<int>(line.size() + 1 + word.size()) > width) {
      out += line + "\n";
      line = rest;
      empty = true;
    }
    line += (empty ? "" : " ") + word;
    empty = false;
  }
  return out + line + "\n";
}

namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

}  // namespace

std::string ReferenceText(std::string_view markdown, int width) {
  std::string out;
  BlockKind previous = BlockKind::Title;
  for (const MarkdownBlock& b : MarkdownBlocks(markdown)) {
    // Items write no blank line themselves, so a list gets one before its first item and stays
    // closed up after that.
    if (b.kind == BlockKind::Item && previous != BlockKind::Item) out += "\n";
    previous = b.kind;
    switch (b.kind) {
      case BlockKind::Title:
        out += Plain(b.text) + "\n";
        break;
      case BlockKind::Heading:
        out += "\n" + Upper(Plain(b.text)) + "\n";
        break;
      case BlockKind::Paragraph:
        out += "\n" + Fill(Plain(b.text), "  ", "  ", width);
        break;
      case BlockKind::Item:
        out += Fill(Plain(b.text), "  - ", "    ", width);
        break;
      case BlockKind::Code: {
        out += "\n";
        size_t pos = 0;
        while (pos < b.text.size()) {
          size_t end = b.text.find('\n', pos);
          out += "    " + b.text.substr(pos, end - pos) + "\n";
          pos = end + 1;
        }
        break;
      }
    }
  }
  return out;
}

}  // namespace textshow
