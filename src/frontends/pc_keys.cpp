// The letter keys' scan codes and typed characters as PC keystrokes.
#include "frontends/pc_keys.h"

#include "base/cp437.h"

namespace textshow {

namespace {

// Scan codes of the letter keys A-Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

InputEvent PcKeyEvent(uint8_t ascii, uint8_t scan) {
  InputEvent e;
  e.kind = InputKind::Key;
  e.ascii = ascii;
  e.scan = scan;
  return e;
}

uint8_t LetterScanCode(int letter) { return letter >= 0 && letter < 26 ? kLetterScan[letter] : 0; }

std::optional<InputEvent> PcKeyForText(char32_t codePoint) {
  if (codePoint == U' ') return PcKeyEvent(32, 0x39);
  if (codePoint > 0x20 && codePoint < 0x7F) return PcKeyEvent(static_cast<uint8_t>(codePoint), 0);
  if (codePoint < 0x80) return std::nullopt;
  if (auto code = UnicodeToCp437(codePoint); code && *code >= 0x80) return PcKeyEvent(*code, 0);
  return std::nullopt;
}

}  // namespace textshow
