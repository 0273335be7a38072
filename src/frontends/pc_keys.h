// The PC's keyboard as the BIOS reports it, shared by every frontend that
// turns a real keyboard and mouse into PC input: the scan codes by name,
// the scan codes of the letter and Alt keys, the keystroke of a typed
// character, the click a mouse press makes, and the keys that answer the
// RUN question.
#pragma once

#include <cstdint>
#include <optional>

#include "frontends/frame.h"

namespace textshow {

// Scan codes as the BIOS stores them beside the character. An extended key
// (cursor block, function keys, Alt with a key) has the character 0.
inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanCtrl2 = 0x03;  // Ctrl+2 / Ctrl+Space: the extended 0, 3
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanTab = 0x0F;  // with character 0: Shift+Tab
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanComma = 0x33;
inline constexpr uint8_t kScanSpace = 0x39;
inline constexpr uint8_t kScanF1 = 0x3B;  // F1-F10 are kScanF1 + 0 ... 9
inline constexpr uint8_t kScanF2 = kScanF1 + 1;
inline constexpr uint8_t kScanF3 = kScanF1 + 2;
inline constexpr uint8_t kScanF4 = kScanF1 + 3;
inline constexpr uint8_t kScanF5 = kScanF1 + 4;
inline constexpr uint8_t kScanF6 = kScanF1 + 5;
inline constexpr uint8_t kScanF7 = kScanF1 + 6;
inline constexpr uint8_t kScanF8 = kScanF1 + 7;
inline constexpr uint8_t kScanF9 = kScanF1 + 8;
inline constexpr uint8_t kScanF10 = kScanF1 + 9;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPgDn = 0x51;
inline constexpr uint8_t kScanIns = 0x52;
inline constexpr uint8_t kScanDel = 0x53;

// Characters of the keys above that have one.
inline constexpr uint8_t kCharEsc = 27;
inline constexpr uint8_t kCharEnter = 13;
inline constexpr uint8_t kCharCtrlEnter = 10;
inline constexpr uint8_t kCharBackspace = 8;
inline constexpr uint8_t kCharTab = 9;

// A keystroke event: the character (0 for an extended key) and scan code.
InputEvent PcKeyEvent(uint8_t ascii, uint8_t scan);

// The scan code of the letter key A-Z (letter 0-25); 0 for any other.
uint8_t LetterScanCode(int letter);

// The scan code of Alt with a character: a letter (either case), a digit,
// '-' or '='. Nothing for other characters, which Alt does not make a key.
std::optional<uint8_t> AltScanCode(char c);

// The PC keystroke for a character of text input: printable ASCII as is,
// other characters through code page 437; nothing for a character the code
// page lacks.
std::optional<InputEvent> PcKeyForText(char32_t codePoint);

// The click that a mouse press gives the emulated mouse driver: the buttons
// go down for the driver's next poll, then up. The show polls the buttons
// between pages in microseconds, so a button reported as held for the
// tenth of a second a viewer's click lasts would turn many pages; one
// press is one page, as with the headless MouseRight. Every frontend that
// reads a real mouse reports its presses so.
InputEvent PcMouseClick(uint8_t buttons);

// The buttons of `now` that `held` did not hold: the presses of a mouse
// report that gives the buttons held.
uint8_t PressedButtons(uint8_t held, uint8_t now);

// The answer a keystroke gives to the RUN question: r runs the command
// once, a runs it and every later line with the same command, s or ESC
// skips it. Any other key, Enter and Space among them, answers nothing: a
// key meant for paging never lets a command run.
std::optional<RunAnswer> RunAnswerForKey(const InputEvent& key);

}  // namespace textshow
