// Reading and writing the text form of a screen.
#include "authoring/screen_text.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <vector>

#include "authoring/utf8.h"

namespace textshow {

namespace {

// Turns the text form of a screen into cells and back. Reading splits the source into numbered
// lines, then three passes share one index i: the head fills the legend and rectangle, the text
// rows fill the characters, the colour rows fill the attributes. Their order matters, because the
// cells can be sized only once the rectangle is known, and each pass leaves i on the directive
// that the next one steps over. The lines are views into the source, which must outlive them.
// Writing gives each attribute a letter and shortens rows only in ways that the reader fills in
// again.
struct Line {
  int number = 0;
  std::string_view text;
};

// Blank lines are kept, since rows are counted by position and an empty line can be a row of
// blanks. A final line feed adds no extra line: "a\nb\n" and "a\nb" both give two.
std::vector<Line> SplitLines(std::string_view source) {
  std::vector<Line> lines;
  size_t start = 0;
  int number = 1;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view text = source.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    lines.push_back({number++, text});
    start = end + 1;
  }
  return lines;
}

std::string At(const Line& line, const std::string& what) { return "line " + std::to_string(line.number) + ": " + what; }

// substr cuts the count to what is there, so a text shorter than the prefix compares unequal and
// is not read past its end.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "top,left,bottom,right" of @rect: four whole numbers.
bool ParseRect(std::string_view text, ScreenArt& art) {
  std::array<int, 4> v{};
  size_t i = 0;
  for (int k = 0; k < 4; ++k) {
    while (i < text.size() && text[i] == ' ') ++i;
    // At most four digits are taken, so n stays at 9999 or below and cannot overflow. A fifth
    // digit is left at i, where the comma or end check refuses it. A minus sign gives no digits
    // and fails too.
    size_t digits = 0;
    int n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 4) {
      n = n * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0) return false;
    v[static_cast<size_t>(k)] = n;
    while (i < text.size() && text[i] == ' ') ++i;
    if (k < 3) {
      if (i >= text.size() || text[i] != ',') return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  // The art is changed only after all four numbers have been read. Whether they fit the screen is
  // for ParseHead to check.
  art.top = v[0];
  art.left = v[1];
  art.bottom = v[2];
  art.right = v[3];
  return true;
}

// One legend line: letter, blank, two hex digits, then a free note.
bool ParseLegendLine(std::string_view text, std::array<int, 128>& legend, std::string& error) {
  if (text.size() < 4 || text[1] != ' ') {
    error = "a legend line is a letter, a blank and two hex digits";
    return false;
  }
  unsigned char letter = static_cast<unsigned char>(text[0]);
  // This bound also keeps the letter below 128, so it can index the legend. The apostrophe and @
  // pass here, but ParseHead has already taken lines that begin with them.
  if (letter <= ' ' || letter >= 127) {
    error = "a legend letter is a printable ASCII character other than the blank";
    return false;
  }
  size_t i = 1;
  while (i < text.size() && text[i] == ' ') ++i;
  int hi = i < text.size() ? HexDigit(text[i]) : -1;
  int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
  // The note must be set off by a blank: "b 1F white" is read, "b 1Fx" is refused. For "b 1F" the
  // digits are 1 and 15, giving 1 * 16 + 15 = 31.
  if (hi < 0 || lo < 0 || (i + 2 < text.size() && text[i + 2] != ' ')) {
    error = "a legend attribute is two hex digits";
    return false;
  }
  if (legend[letter] >= 0) {
    error = std::string("the legend letter ") + static_cast<char>(letter) + " is given twice";
    return false;
  }
  legend[letter] = hi * 16 + lo;
  return true;
}

using Legend = std::array<int, 128>;  // the attribute of each letter; -1: none

// The head, lines[i] on: comments, the legend and the rectangle, up to the
// @text line, where i is left. Sets the legend and the rectangle.
bool ParseHead(const std::vector<Line>& lines, size_t& i, Legend& legend, ScreenArt& art, std::string& error) {
  bool inLegend = false;
  bool anyLegend = false;
  for (; i < lines.size(); ++i) {
    const Line& line = lines[i];
    std::string_view t = line.text;
    // The match is exact, so "@text" with a trailing blank falls through to the unknown directive
    // message.
    if (t == "@text") break;
    if (t.empty() || t[0] == '\'') continue;
    if (t == "@legend") {
      inLegend = true;
      continue;
    }
    if (StartsWith(t, "@rect")) {
      // The rectangle closes the legend; more legend lines after it need another @legend, which
      // adds to the same table.
      inLegend = false;
      // Trim is needed for tabs, as ParseRect itself skips only blanks.
      if (!ParseRect(Trim(t.substr(5)), art)) {
        error = At(line, "@rect wants top,left,bottom,right");
        return false;
      }
      // The later passes size and index the cells from these edges, so a rectangle that is empty
      // or off the screen has to stop here.
      if (art.top < 1 || art.left < 1 || art.bottom > 25 || art.right > 80 || art.top > art.bottom ||
          art.left > art.right) {
        error = At(line, "the rectangle must lie on the 80 x 25 screen, top <= bottom, left <= right");
        return false;
      }
      continue;
    }
    if (t[0] == '@') {
      error = At(line, "unknown directive " + std::string(t));
      return false;
    }
    if (!inLegend) {
      error = At(line, "text before @text must be a comment, @legend, a legend line or @rect");
      return false;
    }
    std::string why;
    if (!ParseLegendLine(t, legend, why)) {
      error = At(line, why);
      return false;
    }
    anyLegend = true;
  }
  // The loop ran out without meeting @text. This test must come before the next one, which uses
  // lines[i].
  if (i == lines.size()) {
    error = "no @text line";
    return false;
  }
  if (!anyLegend) {
    error = At(lines[i], "no legend before @text");
    return false;
  }
  return true;
}

// The text rows after the @text line at lines[i], up to the @colours line,
// where i is left: the characters of the cells.
bool ParseTextRows(const std::vector<Line>& lines, size_t& i, ScreenArt& art, std::string& error) {
  const int rows = art.Rows();
  const int columns = art.Columns();
  // From here lines are taken purely by count: an apostrophe or @ at the start of a row is
  // ordinary text. If one row is missing, the @colours line itself is read as the last row, and
  // the check after the loop then reports the fault.
  ++i;
  for (int r = 0; r < rows; ++r, ++i) {
    if (i >= lines.size()) {
      error = "the file ends after " + std::to_string(r) + " of the " + std::to_string(rows) + " text rows";
      return false;
    }
    const Line& line = lines[i];
    size_t bad = 0;
    auto points = DecodeUtf8(line.text, bad);
    if (!points) {
      error = At(line, "not UTF-8 (byte " + std::to_string(bad + 1) + ")");
      return false;
    }
    // The width is compared in decoded characters, not bytes, as a box character takes several
    // bytes in UTF-8.
    if (points->size() > static_cast<size_t>(columns)) {
      error = At(line, "a text row of " + std::to_string(points->size()) + " characters in a rectangle " +
                           std::to_string(columns) + " wide");
      return false;
    }
    for (size_t c = 0; c < points->size(); ++c) {
      auto code = UnicodeToCp437((*points)[c]);
      if (!code) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>((*points)[c]));
        error = At(line, "column " + std::to_string(c + 1) + ": " + buf + " is no code page 437 glyph");
        return false;
      }
      // Cells lie row by row from the rectangle's top left corner: with 41 columns, r = 2 and c =
      // 3 is cell 85. Cells past the end of a short line keep the character they were created
      // with.
      art.cells[static_cast<size_t>(r * columns) + c].character = *code;
    }
  }
  if (i >= lines.size() || lines[i].text != "@colours") {
    error = i < lines.size() ? At(lines[i], "@colours must follow the " + std::to_string(rows) + " text rows")
                             : "no @colours line after the text rows";
    return false;
  }
  return true;
}

// The colour rows after the @colours line at lines[i], and after them
// only blank lines and comments: the attributes of the cells, by legend
// letter (a short row repeats its last letter).
bool ParseColourRows(const std::vector<Line>& lines, size_t& i, const Legend& legend, ScreenArt& art,
                     std::string& error) {
  const int rows = art.Rows();
  const int columns = art.Columns();
  ++i;
  for (int r = 0; r < rows; ++r, ++i) {
    if (i >= lines.size()) {
      error = "the file ends after " + std::to_string(r) + " of the " + std::to_string(rows) + " colour rows";
      return false;
    }
    const Line& line = lines[i];
    std::string_view t = line.text;
    // A short row goes on with its last letter, and an empty one has none to go on with.
    if (t.empty()) {
      error = At(line, "a colour row needs at least one legend letter");
      return false;
    }
    if (t.size() > static_cast<size_t>(columns)) {
      error = At(line, "a colour row longer than the rectangle is wide");
      return false;
    }
    // Holds the last letter's attribute across the rest of the row: "bby" in a rectangle 5 wide
    // paints b b y y y. Since an empty row is refused, column 0 always sets it.
    int attribute = 0;
    for (int c = 0; c < columns; ++c) {
      if (static_cast<size_t>(c) < t.size()) {
        unsigned char letter = static_cast<unsigned char>(t[static_cast<size_t>(c)]);
        // Bytes from 128 up lie outside the table and count as unknown. A blank is never in the
        // legend, so a trailing blank in a colour row is a fault.
        attribute = letter < 128 ? legend[letter] : -1;
        if (attribute < 0) {
          error = At(line, "column " + std::to_string(c + 1) + ": '" + std::string(1, static_cast<char>(letter)) +
                               "' is not in the legend");
          return false;
        }
      }
      art.cells[static_cast<size_t>(r * columns + c)].attribute = static_cast<uint8_t>(attribute);
    }
  }
  for (; i < lines.size(); ++i) {
    if (!lines[i].text.empty() && lines[i].text[0] != '\'') {
      error = At(lines[i], "text after the last colour row");
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<ScreenArt> ParseScreenText(std::string_view source, std::string& error) {
  std::vector<Line> lines = SplitLines(source);
  Legend legend;
  // The marker for an unused letter is -1 because 0 is a valid attribute, black on black.
  legend.fill(-1);
  ScreenArt art;
  size_t i = 0;
  if (!ParseHead(lines, i, legend, art, error)) return std::nullopt;
  // This waits for ParseHead, as @rect may have changed the size, and precedes both row passes,
  // which write into the cells by index.
  art.cells.assign(static_cast<size_t>(art.Rows() * art.Columns()), ArtCell{});
  if (!ParseTextRows(lines, i, art, error) || !ParseColourRows(lines, i, legend, art, error)) return std::nullopt;
  return art;
}

namespace {

// The index is a colour number. A foreground uses all 16 names, a background only the first eight,
// because bit 7 is written as blinking.
constexpr const char* kColourNames[16] = {"black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey",
                                          "dark grey", "light blue", "light green", "light cyan", "light red",
                                          "light magenta", "yellow", "white"};

// The legend letters in the order they are handed out.
std::string LegendLetters() {
  std::string s = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Not @ (a directive) nor ' (a comment) at the start of a legend line.
  for (char c = '!'; c <= '~'; ++c)
    if (s.find(c) == std::string::npos && c != '@' && c != '\'') s += c;
  return s;
}

}  // namespace

// The cells must number rows times columns, since each row is reached by its offset. The legend is
// gathered in a first pass over all cells, as it has to stand before the rows that use it.
std::optional<std::string> WriteScreenText(const ScreenArt& art, int& nulCells) {
  nulCells = 0;
  const std::string letters = LegendLetters();
  // Maps an attribute to its place in both order and letters, with -1 for one not yet met.
  std::array<int, 256> letterOf;
  letterOf.fill(-1);
  std::vector<uint8_t> order;
  for (const ArtCell& c : art.cells) {
    if (letterOf[c.attribute] >= 0) continue;
    if (order.size() == letters.size()) return std::nullopt;
    letterOf[c.attribute] = static_cast<int>(order.size());
    order.push_back(c.attribute);
  }
  std::string out = "@legend\n";
  for (uint8_t a : order) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", a);
    // For 9E the foreground is 14, the background 9 & 7 = 1 and bit 7 is set, so the note reads
    // "yellow on blue, blinking".
    out += std::string(1, letters[static_cast<size_t>(letterOf[a])]) + " " + hex + "  " + kColourNames[a & 15] +
           " on " + kColourNames[(a >> 4) & 7] + ((a & 0x80) ? ", blinking" : "") + "\n";
  }
  if (!art.IsFullScreen())
    out += "@rect " + std::to_string(art.top) + "," + std::to_string(art.left) + "," + std::to_string(art.bottom) +
           "," + std::to_string(art.right) + "\n";
  out += "@text\n";
  const int rows = art.Rows(), columns = art.Columns();
  for (int r = 0; r < rows; ++r) {
    const ArtCell* row = &art.cells[static_cast<size_t>(r * columns)];
    // An entirely blank row shrinks to an empty line, which the reader accepts as a text row.
    int last = columns;
    while (last > 0 && (row[last - 1].character == ' ' || row[last - 1].character == 0)) --last;
    // Counts over the full width, so zeros among the trimmed cells are reported as well.
    for (int c = 0; c < columns; ++c) nulCells += row[c].character == 0 ? 1 : 0;
    for (int c = 0; c < last; ++c) AppendUtf8(out, Cp437ToUnicode(row[c].character));
    out += "\n";
  }
  out += "@colours\n";
  for (int r = 0; r < rows; ++r) {
    const ArtCell* row = &art.cells[static_cast<size_t>(r * columns)];
    // At least one letter stays, because the reader refuses an empty colour row. Attributes 1F 1F
    // 1E 1E 1E, with letters a and b, come out as "aab".
    int last = columns;
    while (last > 1 && row[last - 1].attribute == row[last - 2].attribute) --last;
    for (int c = 0; c < last; ++c) out += letters[static_cast<size_t>(letterOf[row[c].attribute])];
    out += "\n";
  }
  return out;
}

}  // namespace textshow
