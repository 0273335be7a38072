// The browser's keys and pointer as the PC's keystrokes and mouse
// positions, as the web frontend maps them.
#include <gtest/gtest.h>

#include "frontends/web_input.h"

namespace textshow {
namespace {

// Each row feeds one browser key event, given as its code, key and modifier bits, through
// PcKeyForBrowserKey and compares the ASCII and scan pair. Rows for plain typed characters expect
// scan 0, while space, Enter, Tab and the control and Alt combinations carry a scan code.
TEST(PcKeyForBrowserKey, GivesTheBiosKeystrokes) {
  struct Case {
    const char* name;
    const char* code;
    const char* key;
    int modifiers;
    // When false, no keystroke may come back, and the ascii and scan of the row are not looked at.
    bool gives;
    uint8_t ascii;
    uint8_t scan;
  };
  const int shift = kBrowserShift, ctrl = kBrowserCtrl, alt = kBrowserAlt;
  // Control keys follow the physical code and typed text follows key: KeyY with key "z" and Ctrl
  // must give 25, the control code of Y, with Y's scan 0x15. Ctrl and Alt together count as AltGr,
  // so the character in key is taken, here '@'. Non-ASCII characters arrive as UTF-8 and must
  // exist in code page 437, as e acute does at 0x82; the euro sign does not and gives nothing.
  const Case cases[] = {
      {"Escape", "Escape", "Escape", 0, true, 27, 0x01},
      {"Enter", "Enter", "Enter", 0, true, 13, 0x1C},
      {"keypad Enter", "NumpadEnter", "Enter", 0, true, 13, 0x1C},
      {"Backspace", "Backspace", "Backspace", 0, true, 8, 0x0E},
      {"Tab", "Tab", "Tab", 0, true, 9, 0x0F},
      {"Shift+Tab", "Tab", "Tab", shift, true, 0, 0x0F},
      {"Up", "ArrowUp", "ArrowUp", 0, true, 0, 72},
      {"PgDn", "PageDown", "PageDown", 0, true, 0, 81},
      {"keypad 7 without Num Lock", "Numpad7", "Home", 0, true, 0, 71},
      {"keypad 7 with Num Lock", "Numpad7", "7", 0, true, '7', 0},
      {"Delete", "Delete", "Delete", 0, true, 0, 83},
      {"F1", "F1", "F1", 0, true, 0, 59},
      {"F10", "F10", "F10", 0, true, 0, 68},
      {"F11 stays the browser's", "F11", "F11", 0, false, 0, 0},
      {"a", "KeyA", "a", 0, true, 'a', 0},
      {"Shift+a", "KeyA", "A", shift, true, 'A', 0},
      {"space", "Space", " ", 0, true, 32, 0x39},
      {"Ctrl+C", "KeyC", "c", ctrl, true, 3, 0x2E},
      {"Ctrl+Z on a layout with Z elsewhere", "KeyY", "z", ctrl, true, 25, 0x15},
      {"Alt+X", "KeyX", "x", alt, true, 0, 0x2D},
      {"Ctrl+1 gives nothing", "Digit1", "1", ctrl, false, 0, 0},
      {"AltGr+Q types @", "KeyQ", "@", ctrl | alt, true, '@', 0},
      {"e acute through code page 437", "Quote", "\xC3\xA9", 0, true, 0x82, 0},
      {"pound sign", "Digit3", "\xC2\xA3", shift, true, 0x9C, 0},
      {"euro sign is not on the PC", "KeyE", "\xE2\x82\xAC", ctrl | alt, false, 0, 0},
      {"Shift alone", "ShiftLeft", "Shift", shift, false, 0, 0},
      {"a dead key", "BracketLeft", "Dead", 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    auto e = PcKeyForBrowserKey(c.code, c.key, c.modifiers);
    // This has to be an ASSERT: the lines below dereference e, which is undefined when it is
    // empty.
    ASSERT_EQ(e.has_value(), c.gives) << c.name;
    if (!e) continue;
    EXPECT_EQ(e->kind, InputKind::Key) << c.name;
    EXPECT_EQ(e->ascii, c.ascii) << c.name;
    EXPECT_EQ(e->scan, c.scan) << c.name;
  }
}

TEST(PicturePointToMouse, GivesWholeCellsOfThePage) {
  struct Case {
    const char* name;
    double x, y;
    int mouseX, mouseY;
  };
  // The page starts at 36, 20 and a cell is 9 by 16 picture pixels, but 8 by 8 mouse units. So x
  // 45 gives (45 - 36) / 9 = 1 and mouse x 8, and x 755 gives cell 79 and 632. Points beyond the
  // page are clamped to 0..632 and 0..192.
  const Case cases[] = {
      {"top left of the page", 36, 20, 0, 0},
      {"last pixel of the first cell", 44.9, 35.9, 0, 0},
      {"second cell", 45, 36, 8, 8},
      {"bottom right cell", 36 + 719, 20 + 399, 632, 192},
      {"in the margin above and left", 3, 2, 0, 0},
      {"in the margin below and right", 791, 439, 632, 192},
      {"outside the picture", -50, 1000, 0, 192},
  };
  for (const Case& c : cases) {
    // No case expects -1, so an output left unset fails.
    int mx = -1, my = -1;
    PicturePointToMouse(c.x, c.y, mx, my);
    EXPECT_EQ(mx, c.mouseX) << c.name;
    EXPECT_EQ(my, c.mouseY) << c.name;
  }
}

}  // namespace
}  // namespace textshow
