// The browser's keyboard and pointer in PC terms, for the web frontend:
// a key the page reports (KeyboardEvent's code and key with the modifiers
// held) as the keystroke a PC's BIOS gave, and a point of the picture as
// the mouse driver's position. Plain functions, so that they are checked
// without a browser.
#pragma once

#include <optional>
#include <string_view>

#include "frontends/frame.h"

namespace textshow {

// Modifier bits the page reports with a key.
inline constexpr int kBrowserShift = 1;
inline constexpr int kBrowserCtrl = 2;
inline constexpr int kBrowserAlt = 4;

// The PC keystroke for a key pressed in the page: ESC, Enter, Backspace,
// Tab (Shift+Tab as the BIOS gives it), the cursor block and the keypad's
// cursor keys without Num Lock, F1-F10, Ctrl or Alt with a letter, and
// typed characters (through code page 437). Nothing for a key that gives
// a PC nothing (a modifier alone, F11, a character the code page lacks).
std::optional<InputEvent> PcKeyForBrowserKey(std::string_view code, std::string_view key, int modifiers);

// The mouse driver's position (8 units a cell, a whole cell) for a point of
// the picture with its margin (792 x 440 pixels); points outside the page
// give the nearest cell on its edge.
void PicturePointToMouse(double x, double y, int& mouseX, int& mouseY);

}  // namespace textshow
