// The ANSI art reader and writer.
#include "authoring/ansi_art.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>

namespace textshow {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
// How far down a file may move the cursor before it is refused: enough for
// art that ends with a few empty lines, bounded so that a cursor move
// cannot ask for unbounded memory.
constexpr int kMaxRows = 4096;
constexpr uint8_t kEsc = 0x1B;
// ANSI colour numbers (red is bit 0) to the PC's (blue is bit 0).
constexpr uint8_t kAnsiToVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Changing between the two orders swaps bits 0 and 2, which undoes itself, so both tables hold the
// same values: red is 1 in ANSI, 4 on the PC, and 1 again on the way back.
constexpr uint8_t kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Colours are kept in the PC's numbering, and inverse is resolved only in Attribute, so turning it
// off brings the old colours back. The swap leaves bold and blink in place: bold red on black,
// inverted, gives 0x48.
struct Pen {
  int fg = 7;  // 0-7
  int bg = 0;  // 0-7
  bool bold = false;
  bool blink = false;
  bool inverse = false;

  uint8_t Attribute() const {
    int f = fg, b = bg;
    if (inverse) std::swap(f, b);
    return static_cast<uint8_t>((f | (bold ? 8 : 0)) | (b << 4) | (blink ? 0x80 : 0));
  }
};

// The width sets where text wraps and where cursor moves stop, while the cells always lie kColumns
// to a row. Art 40 columns wide therefore fills the left half of the screen.
struct Canvas {
  int width = kColumns;
  int row = 0, column = 0;
  int savedRow = 0, savedColumn = 0;
  int usedRows = 0;  // rows with a drawn cell
  // kColumns a row: the screen's rows from the start, grown as rows below
  // them are drawn.
  std::vector<ArtCell> cells = std::vector<ArtCell>(kRows * kColumns, ArtCell{' ', 0x07});

  // Growing the vector can move the cells, so a returned reference must not be kept across another
  // call.
  ArtCell& At(int r, int c) {
    size_t need = static_cast<size_t>(r + 1) * kColumns;
    if (cells.size() < need) cells.resize(need, ArtCell{' ', 0x07});
    return cells[static_cast<size_t>(r) * kColumns + static_cast<size_t>(c)];
  }
  void Put(uint8_t ch, uint8_t attribute) {
    At(row, column) = ArtCell{ch, attribute};
    usedRows = std::max(usedRows, row + 1);
    // The cursor wraps as soon as the last column is filled. After a full row 24 it stands on row
    // 25, but usedRows is still 25, so art that fills the screen is accepted.
    if (++column >= width) {
      column = 0;
      ++row;
    }
  }
};

// Parameters take effect from left to right on the pen as it stands: 0;1;31 resets it, sets bold
// and then red, giving attribute 0x0C. An empty list resets the pen, and unknown numbers are
// passed over.
void ApplySgr(std::span<const int> params, Pen& pen) {
  if (params.empty()) {
    pen = Pen{};
    return;
  }
  for (int p : params) {
    if (p == 0) pen = Pen{};
    else if (p == 1) pen.bold = true;
    else if (p == 22) pen.bold = false;
    else if (p == 5 || p == 6) pen.blink = true;
    else if (p == 25) pen.blink = false;
    else if (p == 7) pen.inverse = true;
    else if (p == 27) pen.inverse = false;
    else if (p >= 30 && p <= 37) pen.fg = kAnsiToVga[p - 30];
    else if (p == 39) pen.fg = 7;
    else if (p >= 40 && p <= 47) pen.bg = kAnsiToVga[p - 40];
    else if (p == 49) pen.bg = 0;
    else if (p >= 90 && p <= 97) {
      // A bright foreground is the base colour with the bold bit: 91 gives colour 4 plus 8, or 12.
      pen.fg = kAnsiToVga[p - 90];
      pen.bold = true;
    } else if (p >= 100 && p <= 107) {
      // Attribute bit 7 means either blinking or a bright background, depending on the display
      // mode, so a bright background is stored through blink.
      pen.bg = kAnsiToVga[p - 100];
      pen.blink = true;
    }
  }
}

// A zero counts as missing, so a cursor move with parameter 0 still goes one step, and the 1-based
// positions of H and f never fall below 1.
int Param(std::span<const int> params, size_t i, int fallback) {
  return i < params.size() && params[i] > 0 ? params[i] : fallback;
}

void Append(std::vector<uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// The SGR sequence that sets an attribute from the default.
void AppendSgr(std::vector<uint8_t>& out, uint8_t attribute) {
  // Starting from a reset means that no bold, blink or colour of the previous attribute has to be
  // switched off. Attribute 0x1E becomes ESC[0;1;33;44m.
  Append(out, "\x1b[0");
  if (attribute & 0x08) Append(out, ";1");
  if (attribute & 0x80) Append(out, ";5");
  const uint8_t colours[] = {';', '3', static_cast<uint8_t>('0' + kVgaToAnsi[attribute & 7]),
                             ';', '4', static_cast<uint8_t>('0' + kVgaToAnsi[(attribute >> 4) & 7]), 'm'};
  out.insert(out.end(), std::begin(colours), std::end(colours));
}

}  // namespace

// The SAUCE record is read first because it sets where the art ends and where rows wrap. The bytes
// then drive the pen and the cursor over the canvas. Only art that is too wide or too tall is
// refused; unknown or cut-off sequences are skipped, and the result is 25 full rows.
std::optional<AnsiArt> ReadAnsiArt(std::span<const uint8_t> file, std::string& error) {
  AnsiArt result;
  size_t end = file.size();
  Canvas canvas;
  if (auto split = ReadSauce(file)) {
    result.sauce = split->sauce;
    // The loop stops before the record, so its bytes are not drawn as text.
    end = split->dataEnd;
    result.iceColours = (split->sauce.flags & 1) != 0;
    // The width is taken as columns only for data type 1; otherwise, or when it is 0, the canvas
    // keeps its 80 columns.
    if (split->sauce.dataType == 1 && split->sauce.width > kColumns) {
      error = "the art is " + std::to_string(split->sauce.width) + " columns wide (SAUCE); a screen holds 80";
      return std::nullopt;
    }
    if (split->sauce.dataType == 1 && split->sauce.width > 0) canvas.width = split->sauce.width;
  }
  Pen pen;
  for (size_t i = 0; i < end; ++i) {
    uint8_t b = file[i];
    if (b == 0x1A) break;
    if (b == kEsc) {
      // An escape without a bracket after it is dropped alone; the byte that follows is handled as
      // ordinary input.
      if (i + 1 >= end || file[i + 1] != '[') continue;
      // CSI: parameters, intermediates, one final byte.
      size_t k = i + 2;
      // More than 64 parameters make the sequence too long: it is ignored,
      // and what they were does not matter.
      std::array<int, 65> values;
      size_t count = 0;
      // Here -1 means that no digit has come since the last semicolon. For 1;31 the semicolon
      // stores 1 and the 31 is stored after the loop; an empty parameter before a semicolon is
      // stored as 0.
      int value = -1;
      bool tooLong = false;
      while (k < end && ((file[k] >= '0' && file[k] <= '9') || file[k] == ';' || file[k] == '?' || file[k] == '=')) {
        if (file[k] >= '0' && file[k] <= '9') {
          // The cap keeps a long run of digits from overflowing the int.
          value = std::min((value < 0 ? 0 : value) * 10 + (file[k] - '0'), 9999);
        } else if (file[k] == ';') {
          if (count < values.size())
            values[count++] = value < 0 ? 0 : value;
          else
            tooLong = true;
          value = -1;
        }
        if (count > 64) tooLong = true;
        ++k;
      }
      if (value >= 0 && count < values.size()) values[count++] = value;
      std::span<const int> params(values.data(), count);
      if (k >= end) break;
      uint8_t final = file[k];
      // This leaves i on the final byte, and the loop's own increment steps past it.
      i = k;
      if (tooLong) continue;
      switch (final) {
        case 'm':
          ApplySgr(params, pen);
          break;
        case 'A':
          canvas.row = std::max(0, canvas.row - Param(params, 0, 1));
          break;
        case 'B':
          // A move below the screen is not an error by itself, as only drawn cells count towards
          // the height. The row may come to rest on kMaxRows, and a character drawn there fails
          // the height check.
          canvas.row = std::min(kMaxRows, canvas.row + Param(params, 0, 1));
          break;
        case 'C':
          canvas.column = std::min(canvas.width - 1, canvas.column + Param(params, 0, 1));
          break;
        case 'D':
          canvas.column = std::max(0, canvas.column - Param(params, 0, 1));
          break;
        case 'H':
        case 'f':
          // Positions in the file count from 1: ESC[5;10H goes to row 4, column 9, and ESC[H goes
          // to the top left.
          canvas.row = std::min(kMaxRows, Param(params, 0, 1) - 1);
          canvas.column = std::min(canvas.width - 1, Param(params, 1, 1) - 1);
          break;
        case 's':
          canvas.savedRow = canvas.row;
          canvas.savedColumn = canvas.column;
          break;
        case 'u':
          canvas.row = canvas.savedRow;
          canvas.column = canvas.savedColumn;
          break;
        case 'J':
          // Only the full clear is acted on. It also forgets the drawn rows and homes the cursor,
          // while the pen and the saved position stay.
          if (Param(params, 0, 0) == 2) {
            canvas.cells.assign(kRows * kColumns, ArtCell{' ', 0x07});
            canvas.usedRows = 0;
            canvas.row = canvas.column = 0;
          }
          break;
        case 'K':
          // Rows below the screen are never kept: erasing there changes nothing.
          if (canvas.row >= kRows) break;
          // Erased cells take the pen's current attribute, so a coloured background fills the rest
          // of the row. The cursor does not move.
          for (int c = canvas.column; c < canvas.width; ++c) canvas.At(canvas.row, c) = ArtCell{' ', pen.Attribute()};
          break;
        default:
          break;
      }
      continue;
    }
    switch (b) {
      case '\r':
        canvas.column = 0;
        break;
      case '\n':
        // A line feed also returns to column 0, so files with bare line feeds read the same as
        // those with CR LF.
        canvas.column = 0;
        ++canvas.row;
        break;
      case '\t':
        // Tabs move to the next multiple of 8 without drawing: column 3 goes to 8, and column 79
        // stays at 79.
        canvas.column = std::min(canvas.width - 1, (canvas.column / 8 + 1) * 8);
        break;
      default:
        canvas.Put(b, pen.Attribute());
        break;
    }
    if (canvas.row >= kMaxRows) break;
    if (canvas.usedRows > kRows) {
      error = "the art is taller than the 25 rows of a screen";
      return std::nullopt;
    }
  }
  // The break on kMaxRows leaves the loop before its own height check, so a character drawn that
  // far down is caught here.
  if (canvas.usedRows > kRows) {
    error = "the art is taller than the 25 rows of a screen";
    return std::nullopt;
  }
  canvas.cells.resize(kRows * kColumns);  // the whole screen, blanks below the art
  result.art.cells = std::move(canvas.cells);
  return result;
}

// The art must hold at least 25 rows of 80 cells. Colours are written only where they change, and
// characters that would act as controls become blanks counted in replaced.
std::vector<uint8_t> WriteAnsiArt(const ScreenArt& art, const Sauce& fields, int& replaced) {
  std::vector<uint8_t> out;
  out.reserve(2 * kRows * kColumns);
  replaced = 0;
  // The reset makes the reader's pen agree with the 0x07 that current starts from.
  Append(out, "\x1b[0m");
  int current = 0x07;
  for (int r = 0; r < kRows; ++r) {
    const ArtCell* row = &art.cells[static_cast<size_t>(r) * kColumns];
    // Only blanks in the default attribute are trimmed, because a reader's empty cells look just
    // like them; a blank with a coloured background has to be written.
    int last = kColumns;
    while (last > 0 && row[last - 1].character == ' ' && row[last - 1].attribute == 0x07) --last;
    for (int c = 0; c < last; ++c) {
      uint8_t ch = row[c].character;
      switch (ch) {
        case 0x09:  // the bytes a reader takes as tabs, line ends, the file's end and escapes
        case 0x0A:
        case 0x0D:
        case 0x1A:
        case 0x1B:
          ch = ' ';
          ++replaced;
          break;
        default:
          break;
      }
      if (row[c].attribute != current) {
        AppendSgr(out, row[c].attribute);
        current = row[c].attribute;
      }
      out.push_back(ch);
    }
    // A full row has already wrapped the cursor, so a line end there would leave an empty row. The
    // last row gets none, which keeps the screen from scrolling.
    if (last < kColumns && r + 1 < kRows) {
      if (current != 0x07) {
        Append(out, "\x1b[0m");
        current = 0x07;
      }
      Append(out, "\r\n");
    }
  }
  Append(out, "\x1b[0m");
  Sauce sauce = fields;
  // The size is taken after the final reset and before the record is appended, so it counts the
  // art's bytes alone. This and the type, size and flag fields replace whatever the caller passed.
  sauce.fileSize = static_cast<uint32_t>(out.size());
  sauce.dataType = 1;
  sauce.fileType = 1;
  sauce.width = kColumns;
  sauce.height = kRows;
  sauce.flags = 0x04;  // blinking, 9-pixel letters
  if (sauce.font.empty()) sauce.font = "IBM VGA";
  std::vector<uint8_t> record = SauceBytes(sauce);
  out.insert(out.end(), record.begin(), record.end());
  return out;
}

}  // namespace textshow
