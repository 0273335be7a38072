// The PC's keyboard: letter and Alt scan codes, typed characters, mouse
// clicks and the RUN question's answer keys.
#include "frontends/pc_keys.h"

#include "base/cp437.h"

namespace textshow {

namespace {

// Scan codes of the letter keys A-Z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt with the digits 1-9 gives 78h ... 80h, then Alt+0, Alt+- and Alt+=.
constexpr uint8_t kScanAlt1 = 0x78;
constexpr uint8_t kScanAlt0 = 0x81;
constexpr uint8_t kScanAltMinus = 0x82;
constexpr uint8_t kScanAltEquals = 0x83;

}  // namespace

InputEvent PcKeyEvent(uint8_t ascii, uint8_t scan) {
  InputEvent e;
  e.kind = InputKind::Key;
  e.ascii = ascii;
  e.scan = scan;
  return e;
}

// Checks the range before indexing the table, so any int may be passed.
uint8_t LetterScanCode(int letter) { return letter >= 0 && letter < 26 ? kLetterScan[letter] : 0; }

std::optional<uint8_t> AltScanCode(char c) {
  if (c >= 'A' && c <= 'Z') return kLetterScan[c - 'A'];
  if (c >= 'a' && c <= 'z') return kLetterScan[c - 'a'];
  // '9' gives 78h + 8 = 80h, the last code before Alt+0.
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(kScanAlt1 + (c - '1'));
  if (c == '0') return kScanAlt0;
  if (c == '-') return kScanAltMinus;
  if (c == '=') return kScanAltEquals;
  return std::nullopt;
}

std::optional<InputEvent> PcKeyForText(char32_t codePoint) {
  if (codePoint == U' ') return PcKeyEvent(' ', kScanSpace);
  if (codePoint > 0x20 && codePoint < 0x7F) return PcKeyEvent(static_cast<uint8_t>(codePoint), 0);
  // What is left below 80h are control characters and DEL, which are not text.
  if (codePoint < 0x80) return std::nullopt;
  // A code below 80h is refused, because as a keystroke it would pass for an ASCII or control
  // character.
  if (auto code = UnicodeToCp437(codePoint); code && *code >= 0x80) return PcKeyEvent(*code, 0);
  return std::nullopt;
}

InputEvent PcMouseClick(uint8_t buttons) {
  InputEvent e;
  e.kind = InputKind::MouseClick;
  e.buttons = buttons;
  return e;
}

// With button 1 held and 1 and 2 now down, 3 & ~1 gives 2, the new press alone. A button let go
// gives nothing.
uint8_t PressedButtons(uint8_t held, uint8_t now) { return static_cast<uint8_t>(now & ~held); }

std::optional<RunAnswer> RunAnswerForKey(const InputEvent& key) {
  // Tested first, so that a mouse click never counts as an answer.
  if (key.kind != InputKind::Key) return std::nullopt;
  // Goes by the character and not the scan code, so an extended key such as Alt+R, whose character
  // is 0, answers nothing.
  switch (key.ascii) {
    case 'r':
    case 'R':
      return RunAnswer::Run;
    case 'a':
    case 'A':
      return RunAnswer::Always;
    case 's':
    case 'S':
    case kCharEsc:
      return RunAnswer::Skip;
    default:
      return std::nullopt;
  }
}

}  // namespace textshow
