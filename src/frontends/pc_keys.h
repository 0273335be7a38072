// Keystrokes as the PC's BIOS reports them, shared by the frontends that
// turn a real keyboard into them: the scan codes of the letter keys and the
// keystroke of a typed character.
#pragma once

#include <cstdint>
#include <optional>

#include "frontends/frame.h"

namespace textshow {

// A keystroke event: the character (0 for an extended key) and scan code.
InputEvent PcKeyEvent(uint8_t ascii, uint8_t scan);

// The scan code of the letter key A-Z (letter 0-25).
uint8_t LetterScanCode(int letter);

// The PC keystroke for a character of text input: printable ASCII as is,
// other characters through code page 437; nothing for a character the code
// page lacks.
std::optional<InputEvent> PcKeyForText(char32_t codePoint);

}  // namespace textshow
