// Decoding what a terminal sends into PC keystrokes and mouse reports: a
// table-driven parser of our own for the keys (ordinary characters, UTF-8
// text that code page 437 holds, control keys, the cursor and editing
// block, F1-F10 in the xterm, VT220, rxvt and Linux console forms, Alt
// combinations, and the keys of the kitty keyboard protocol's CSI u form)
// and the mouse (SGR reports, and the older X10 form). Pure: bytes and
// times in, events out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textshow {

// A lone ESC is the ESC key once this long has passed without the bytes of
// a longer sequence following it.
inline constexpr int64_t kEscapeTimeoutNs = 50000000;

enum class TermEventKind : uint8_t {
  Key,    // ascii and scan as the BIOS stores them (ascii 0: an extended key)
  Mouse,  // the buttons now held and the pointer's terminal cell
};

struct TermEvent {
  TermEventKind kind = TermEventKind::Key;
  uint8_t ascii = 0;
  uint8_t scan = 0;
  uint8_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int column = 0;       // 1-based terminal cell
  int row = 0;
  // A key that stands for a signal (Ctrl+C, Ctrl+Z, Ctrl+\ as a terminal
  // reports them under the kitty keyboard protocol, where the terminal
  // driver no longer turns them into signals): the signal to raise instead
  // of the key; 0 for every other event.
  int signal = 0;
  bool operator==(const TermEvent&) const = default;
};

struct InputDecoder {
  std::string pending;      // the start of a sequence that is not complete yet
  int64_t pendingSinceNs = 0;  // when its last byte arrived
  uint8_t buttons = 0;      // mouse buttons held, as the reports said
  bool skipping = false;    // inside an overlong sequence, dropped to its end
};

// Decodes the bytes that arrived at nowNs, after what is pending. Complete
// sequences become events; an incomplete one stays pending. Bytes that
// mean nothing to the PC are dropped; a sequence too long to be a key or a
// mouse report is dropped whole.
void DecodeInput(InputDecoder& d, std::string_view bytes, int64_t nowNs, std::vector<TermEvent>& out);

// When a pending sequence is to be taken as it stands (kNoPending: nothing
// is pending).
inline constexpr int64_t kNoPending = INT64_MAX;
int64_t PendingDeadline(const InputDecoder& d);

// Takes what is pending as it stands once its time is up: a lone ESC is
// the ESC key, ESC and a character an Alt key; anything else is dropped.
void FlushPendingInput(InputDecoder& d, int64_t nowNs, std::vector<TermEvent>& out);

// The code page 437 byte of a typed Unicode character, 0 when the code page
// has none or only a picture (01h-1Fh, 7Fh) for it.
uint8_t TypedCp437(char32_t cp);

}  // namespace textshow
