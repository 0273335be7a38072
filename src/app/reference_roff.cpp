// Reference pages as roff.
#include "app/reference_roff.h"

#include "app/markdown_blocks.h"

namespace textshow {

namespace {

// Leaves a leading dot or quote alone, since a piece may stand in the middle of a line; the
// callers look at the start of the whole line.
std::string EscapeChars(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// Text with `code` in bold, on lines of its own where it starts with a
// dot or a quote.
std::string InlineRoff(std::string_view text) {
  std::string out;
  std::vector<std::string> pieces = InlinePieces(text);
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Pieces alternate from plain text, so the odd ones are code: "use `-x` now" gives "use
    // \fB\%\-x\fR now".
    if (i % 2 == 1)
      out += "\\fB\\%" + EscapeChars(pieces[i]) + "\\fR";  // \% : never hyphenated
    else
      out += EscapeChars(pieces[i]);
  }
  // Roff would take a line that starts with a dot or a quote as a request; \& prints nothing but
  // keeps it text. A line that opens with code already starts with a backslash.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

}  // namespace

std::string RoffEscape(std::string_view text) {
  std::string out = EscapeChars(text);
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string ReferenceRoff(std::string_view markdown, const char* titleMacro, const char* headingMacro) {
  std::string out;
  for (const MarkdownBlock& b : MarkdownBlocks(markdown)) {
    switch (b.kind) {
      case BlockKind::Title:
        if (titleMacro) out += std::string(titleMacro) + " " + InlineRoff(b.text) + "\n";
        break;
      case BlockKind::Heading:
        if (headingMacro)
          out += std::string(headingMacro) + " " + InlineRoff(b.text) + "\n";
        else
          out += ".PP\n.B " + InlineRoff(b.text) + "\n";
        break;
      case BlockKind::Paragraph:
        out += ".PP\n" + InlineRoff(b.text) + "\n";
        break;
      case BlockKind::Item:
        out += ".IP \\(bu 2\n" + InlineRoff(b.text) + "\n";
        break;
      case BlockKind::Code: {
        // .nf keeps the line breaks as they are, and .RS indents the block; both are undone in
        // reverse order after the last line.
        out += ".PP\n.RS 4\n.nf\n";
        size_t pos = 0;
        while (pos < b.text.size()) {
          size_t end = b.text.find('\n', pos);
          // Escaped line by line, because a leading dot matters on each output line: ".a" becomes
          // "\&.a" wherever it stands in the block.
          out += RoffEscape(b.text.substr(pos, end - pos)) + "\n";
          pos = end + 1;
        }
        out += ".fi\n.RE\n";
        break;
      }
    }
  }
  return out;
}

}  // namespace textshow
