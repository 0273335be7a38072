// Splitting a reference page into blocks.
#include "app/markdown_blocks.h"

#include <algorithm>

namespace textshow {

namespace {

// Turns the Markdown of a page into a flat list of blocks. MarkdownBlocks walks the text once,
// line by line, with two flags carried between lines: inCode inside a fence, and open while a
// paragraph or item can take more text. Table rows are gathered and leave AlignedTable as a Code
// block that is already lined up. Backquotes stay in the block text; InlinePieces splits at them.
std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// A table's rows ("| a | b |" each) as lines of columns lined up under each
// other, two blanks apart.
std::string AlignedTable(const std::vector<std::string>& rows) {
  std::vector<std::vector<std::string>> cells;
  std::vector<size_t> widths;
  for (const std::string& row : rows) {
    std::vector<std::string> fields;
    // Skips the leading bar. The closing bar ends the last field, so "| a | bb |" gives just a and
    // bb.
    size_t start = 1;
    while (start < row.size()) {
      size_t end = row.find('|', start);
      if (end == std::string::npos) end = row.size();
      fields.push_back(Trim(std::string_view(row).substr(start, end - start)));
      start = end + 1;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
      if (widths.size() <= i) widths.push_back(0);
      widths[i] = std::max(widths[i], fields[i].size());
    }
    cells.push_back(fields);
  }
  std::string out;
  for (const std::vector<std::string>& fields : cells) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
      line += fields[i];
      // In a column 5 wide, a field of 2 gets 3 + 2 = 5 blanks. A row's last field gets none, so
      // no line ends in padding.
      if (i + 1 < fields.size()) line += std::string(widths[i] - fields[i].size() + 2, ' ');
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

std::vector<MarkdownBlock> MarkdownBlocks(std::string_view markdown) {
  std::vector<MarkdownBlock> blocks;
  bool inCode = false;
  bool open = false;  // the last block is a paragraph or item that the next line continues
  size_t pos = 0;
  while (pos < markdown.size()) {
    size_t end = markdown.find('\n', pos);
    if (end == std::string_view::npos) end = markdown.size();
    std::string_view line = markdown.substr(pos, end - pos);
    pos = end + 1;
    // Tested before inCode, or the closing fence would be taken for code. Anything after the three
    // backquotes is dropped.
    if (line.substr(0, 3) == "```") {
      if (!inCode) blocks.push_back({BlockKind::Code, ""});
      inCode = !inCode;
      open = false;
      continue;
    }
    // Inside a fence, blank lines and lines that look like headings or tables are kept as they
    // stand.
    if (inCode) {
      blocks.back().text += std::string(line) + "\n";
      continue;
    }
    if (line.empty()) {
      open = false;
      continue;
    }
    if (line.substr(0, 2) == "# ") {
      blocks.push_back({BlockKind::Title, std::string(line.substr(2))});
      open = false;
    } else if (line.substr(0, 3) == "## ") {
      blocks.push_back({BlockKind::Heading, std::string(line.substr(3))});
      open = false;
    } else if (line.substr(0, 2) == "- ") {
      blocks.push_back({BlockKind::Item, std::string(line.substr(2))});
      open = true;
    } else if (line[0] == '|') {
      // A table: its rows up to the first line that is not one, the row
      // that separates the head from the body left out.
      std::vector<std::string> rows;
      rows.emplace_back(line);
      while (pos < markdown.size() && markdown[pos] == '|') {
        size_t rowEnd = markdown.find('\n', pos);
        if (rowEnd == std::string_view::npos) rowEnd = markdown.size();
        std::string_view row = markdown.substr(pos, rowEnd - pos);
        // A row of nothing but bars, dashes, colons and blanks is left out, such as "|---|:--|".
        if (row.find_first_not_of("|-: ") != std::string_view::npos) rows.emplace_back(row);
        pos = rowEnd + 1;
      }
      blocks.push_back({BlockKind::Code, AlignedTable(rows)});
      open = false;
    } else if (open) {
      size_t first = line.find_first_not_of(' ');
      blocks.back().text += " " + std::string(line.substr(first));
    } else {
      blocks.push_back({BlockKind::Paragraph, std::string(line)});
      open = true;
    }
  }
  return blocks;
}

std::vector<std::string> InlinePieces(std::string_view text) {
  // Starting with one piece keeps the parity fixed: even indexes are plain text, odd ones stood
  // after an opening backquote. A text that begins with a backquote gets an empty first piece.
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == '`')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

}  // namespace textshow
