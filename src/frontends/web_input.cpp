// Browser keys and pointer positions as the PC's keystrokes and mouse.
#include "frontends/web_input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frontends/headless.h"
#include "frontends/pc_keys.h"
#include "frontends/raster.h"

namespace textshow {

namespace {

struct BrowserKey {
  const char* key;   // KeyboardEvent.key
  const char* name;  // the PC key, by its name in a --keys list
};

// Keys that give no text, by the value the browser gives them in
// KeyboardEvent.key: the keypad's keys without Num Lock report the cursor
// block's values, so they come out the same, as on the PC.
constexpr BrowserKey kNamedKeys[] = {
    {"Escape", "Esc"},     {"Enter", "Enter"},   {"Backspace", "Backspace"}, {"Tab", "Tab"},
    {"Home", "Home"},      {"End", "End"},       {"PageUp", "PgUp"},         {"PageDown", "PgDn"},
    {"ArrowUp", "Up"},     {"ArrowDown", "Down"}, {"ArrowLeft", "Left"},     {"ArrowRight", "Right"},
    {"Insert", "Ins"},     {"Delete", "Del"},    {"F1", "F1"},               {"F2", "F2"},
    {"F3", "F3"},          {"F4", "F4"},         {"F5", "F5"},               {"F6", "F6"},
    {"F7", "F7"},          {"F8", "F8"},         {"F9", "F9"},               {"F10", "F10"},
};

// The one code point of a key value that is a single character, or
// nothing (a named key such as "Shift", or text of several characters).
std::optional<char32_t> SingleCodePoint(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned char c = static_cast<unsigned char>(s[0]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || s.size() != static_cast<size_t>(extra) + 1) return std::nullopt;
  char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int i = 1; i <= extra; ++i) {
    unsigned char d = static_cast<unsigned char>(s[static_cast<size_t>(i)]);
    if ((d & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (d & 0x3F);
  }
  return cp;
}

// The letter 0-25 of a key: from its physical key ("KeyA") when the code
// names one, else from the character it types.
std::optional<int> LetterOf(std::string_view code, std::string_view key) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A';
  if (key.size() == 1) {
    char c = key[0];
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
  }
  return std::nullopt;
}

}  // namespace

std::optional<InputEvent> PcKeyForBrowserKey(std::string_view code, std::string_view key, int modifiers) {
  const bool ctrl = modifiers & kBrowserCtrl;
  const bool alt = modifiers & kBrowserAlt;
  const bool shift = modifiers & kBrowserShift;
  if (key == "Tab" && shift) return PcKeyEvent(0, kScanTab);
  for (const BrowserKey& k : kNamedKeys)
    if (key == k.key) return KeyNameEvent(k.name);
  if (ctrl != alt) {
    // Ctrl with a letter is its control character; Alt with a letter is an
    // extended key with the letter's scan code. Both together are AltGr on
    // many keyboards, which types a character.
    if (auto letter = LetterOf(code, key)) {
      uint8_t scan = LetterScanCode(*letter);
      return ctrl ? PcKeyEvent(static_cast<uint8_t>(*letter + 1), scan) : PcKeyEvent(0, scan);
    }
    return std::nullopt;
  }
  if (auto cp = SingleCodePoint(key)) return PcKeyForText(*cp);
  return std::nullopt;
}

void PicturePointToMouse(double x, double y, int& mouseX, int& mouseY) {
  double px = std::floor(x) - kBorderWidth;
  double py = std::floor(y) - kBorderHeight;
  int column = static_cast<int>(std::clamp(px, 0.0, static_cast<double>(kRasterWidth - 1))) / kCellWidth;
  int row = static_cast<int>(std::clamp(py, 0.0, static_cast<double>(kRasterHeight - 1))) / kCellHeight;
  mouseX = column * 8;
  mouseY = row * 8;
}

}  // namespace textshow
