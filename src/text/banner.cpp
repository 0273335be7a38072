// Banner letters.
#include "text/banner.h"

#include <algorithm>

#include "base/fonts.h"
#include "console/console.h"
#include "console/errors.h"
#include "console/input.h"

namespace textshow {

namespace {

// The row colours of a letter, by the number of its rows printed so far:
// after the first row light red, then yellow, light green, light cyan,
// white, magenta; the last two rows keep magenta.
void RowColor(Machine& m, int rowsPrinted) {
  static constexpr int kNext[] = {0, 12, 14, 10, 11, 15, 5};
  if (rowsPrinted >= 1 && rowsPrinted <= 6) SetColor(m, kNext[rowsPrinted]);
}

int16_t ClampToInt16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

void PrintBanner(Machine& m, const std::string& text, BannerSettings s) {
  if (s.color >= 0 && s.color <= 31)
    SetColor(m, s.color);
  else
    SetColor(m, 4);
  // Kept: a colour above 31 prints in red (BCOL 40 prints red and leaves
  // the setting at 4).
  if (s.color > 31) s.color = 4;

  if (s.character < 0 || s.character > 255 || s.width < 0) Fatal(kIllegalFunctionCall);
  std::string on(static_cast<size_t>(s.width), static_cast<char>(s.character));
  std::string off(static_cast<size_t>(s.width), ' ');

  // Kept: keys pressed before the line was read are dropped here.
  FlushKeys(m);
  int64_t letterColumns = 8 * static_cast<int64_t>(s.width);
  // A banner wider than the screen centres left of column 1, which the
  // first cursor move refuses.
  if (s.column == 0) s.column = ClampToInt16(41 - 4 * static_cast<int64_t>(text.size()) * s.width);
  if (s.row == 0) s.row = 8;

  for (char ch : text) {
    auto glyph = BiosGlyph8x8(static_cast<uint8_t>(ch));
    int rowsPrinted = 0;
    for (int r = 0; r < 8; ++r) {
      // Kept: only the start column of a letter is tested: a letter that
      // starts on the screen but does not fit wraps as the console wraps
      // text.
      if (s.column > kColumns) {
        LocateCursor(m, 24, 2);
        Beep(m);
        PrintText(m, "MESSAGE TOO LONG");
        return;
      }
      LocateCursor(m, s.row + r, s.column);
      ++rowsPrinted;
      for (int bit = 7; bit >= 0; --bit) PrintText(m, (glyph[r] >> bit) & 1 ? on : off);
      if (s.color != -1)
        SetColor(m, s.color);
      else
        RowColor(m, rowsPrinted);
    }
    if (s.color == -1) SetColor(m, 4);
    s.column = ClampToInt16(s.column + letterColumns);
  }
  s.row = 1;
  s.column = 1;
}

}  // namespace textshow
