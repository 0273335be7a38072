// The terminal input decoder: tables of key sequences, and a parser that
// takes one sequence at a time from the front of what arrived.
#include "frontends/terminal_input.h"

#include <signal.h>

#include <algorithm>
#include <array>

#include "base/cp437.h"
#include "frontends/pc_keys.h"

namespace textshow {

namespace {

constexpr char kEsc = 0x1B;
// A key sequence or mouse report is never longer than this; anything longer
// is noise and is skipped to its end.
constexpr size_t kMaxSequence = 32;

struct ControlKey {
  uint8_t byte;
  uint8_t ascii;
  uint8_t scan;
};

// Control bytes with their own PC key; other control bytes are the Ctrl
// letters and keep their code.
constexpr ControlKey kControlKeys[] = {
    {0x0D, kCharEnter, kScanEnter},          // Enter
    {0x0A, kCharCtrlEnter, kScanEnter},      // Ctrl+Enter
    {0x09, kCharTab, kScanTab},              // Tab
    {0x7F, kCharBackspace, kScanBackspace},  // Backspace (most terminals)
    {0x08, kCharBackspace, kScanBackspace},  // Backspace (some terminals), Ctrl+H
    {0x00, 0, kScanCtrl2},                   // Ctrl+2 / Ctrl+Space: the PC's extended 0, 3
};

struct FinalKey {
  char final;
  uint8_t scan;
};

// CSI and SS3 sequences that end in a letter: ESC [ A, ESC O A, ESC [ 1 ; 5 A
// (modifiers are not told apart).
constexpr FinalKey kFinalKeys[] = {
    {'A', kScanUp}, {'B', kScanDown}, {'C', kScanRight}, {'D', kScanLeft},
    {'H', kScanHome}, {'F', kScanEnd},
    {'P', kScanF1}, {'Q', kScanF2}, {'R', kScanF3}, {'S', kScanF4},
    {'a', kScanUp}, {'b', kScanDown}, {'c', kScanRight}, {'d', kScanLeft},  // rxvt's shifted and Ctrl arrows
};

struct NumberedKey {
  int number;
  uint8_t scan;
};

// ESC [ n ~ (and rxvt's ^, $ and @ forms with modifiers).
constexpr NumberedKey kNumberedKeys[] = {
    {1, kScanHome},  {2, kScanIns},  {3, kScanDel},  {4, kScanEnd},  {5, kScanPgUp}, {6, kScanPgDn},
    {7, kScanHome},  {8, kScanEnd},  {11, kScanF1},  {12, kScanF2},  {13, kScanF3},  {14, kScanF4},
    {15, kScanF5},   {17, kScanF6},  {18, kScanF7},  {19, kScanF8},  {20, kScanF9},  {21, kScanF10},
};

TermEvent Key(uint8_t ascii, uint8_t scan) {
  TermEvent e;
  e.kind = TermEventKind::Key;
  e.ascii = ascii;
  e.scan = scan;
  return e;
}

TermEvent EscKey() { return Key(kCharEsc, kScanEsc); }

// The PC key of a plain byte below 80h.
bool PlainByteKey(uint8_t b, TermEvent& e) {
  for (const ControlKey& k : kControlKeys) {
    if (k.byte == b) {
      e = Key(k.ascii, k.scan);
      return true;
    }
  }
  if (b == ' ') {
    e = Key(' ', kScanSpace);
    return true;
  }
  if (b < 0x80) {
    e = Key(b, 0);
    return true;
  }
  return false;
}

// Alt and a character: ascii 0 and the PC's scan code for it.
bool AltKey(uint8_t c, TermEvent& e) {
  std::optional<uint8_t> scan = AltScanCode(static_cast<char>(c));
  if (!scan) return false;
  e = Key(0, *scan);
  return true;
}

bool LookUpFinal(char f, TermEvent& e) {
  for (const FinalKey& k : kFinalKeys) {
    if (k.final == f) {
      e = Key(0, k.scan);
      return true;
    }
  }
  return false;
}

bool LookUpNumbered(int n, TermEvent& e) {
  for (const NumberedKey& k : kNumberedKeys) {
    if (k.number == n) {
      e = Key(0, k.scan);
      return true;
    }
  }
  return false;
}

// The numbers of a parameter string ("1;5", "<0;12;7"), sub-parameters
// (after ':') left out, each capped; an empty field is -1.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out;
  int n = -1;
  bool sub = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (!sub) n = std::min((n < 0 ? 0 : n) * 10 + (c - '0'), 1000000);
    } else if (c == ';') {
      out.push_back(n);
      n = -1;
      sub = false;
    } else if (c == ':') {
      sub = true;
    }
  }
  out.push_back(n);
  return out;
}

// The PC button bit of a terminal button number (0 left, 1 middle, 2 right).
uint8_t ButtonBit(int button) {
  switch (button) {
    case 0:
      return 1;
    case 1:
      return 4;
    case 2:
      return 2;
    default:
      return 0;
  }
}

// One mouse report: button code as the terminal sends it, 1-based cell,
// whether it is a release.
void MouseReport(InputDecoder& d, int code, int column, int row, bool release, std::vector<TermEvent>& out) {
  if (code < 0 || column < 1 || row < 1) return;
  if (code & (64 | 128)) return;  // the wheel and the extra buttons mean nothing to the PC
  int button = code & 3;
  bool motion = (code & 32) != 0;
  uint8_t bit = ButtonBit(button);
  if (release) {
    d.buttons = button == 3 ? 0 : static_cast<uint8_t>(d.buttons & ~bit);
  } else if (motion) {
    // A motion report says which button is held: it mends a lost release.
    d.buttons = button == 3 ? 0 : static_cast<uint8_t>(d.buttons | bit);
  } else if (button == 3) {
    d.buttons = 0;  // the X10 form's release
  } else {
    d.buttons |= bit;
  }
  TermEvent e;
  e.kind = TermEventKind::Mouse;
  e.buttons = d.buttons;
  e.column = std::min(column, 100000);
  e.row = std::min(row, 100000);
  out.push_back(e);
}

struct KeypadKey {
  int code;
  uint8_t ascii;
  uint8_t scan;
};

// The kitty keyboard protocol's numbers for the keypad (KP_0 ... KP_DELETE),
// which it reports apart from the main keys.
constexpr KeypadKey kKeypadKeys[] = {
    {57399, '0', 0},          {57400, '1', 0},         {57401, '2', 0},       {57402, '3', 0},
    {57403, '4', 0},          {57404, '5', 0},         {57405, '6', 0},       {57406, '7', 0},
    {57407, '8', 0},          {57408, '9', 0},         {57409, '.', 0},       {57410, '/', 0},
    {57411, '*', 0},          {57412, '-', 0},         {57413, '+', 0},       {57414, kCharEnter, kScanEnter},
    {57415, '=', 0},          {57416, ',', 0},         {57417, 0, kScanLeft}, {57418, 0, kScanRight},
    {57419, 0, kScanUp},      {57420, 0, kScanDown},   {57421, 0, kScanPgUp}, {57422, 0, kScanPgDn},
    {57423, 0, kScanHome},    {57424, 0, kScanEnd},    {57425, 0, kScanIns},  {57426, 0, kScanDel},
};

// The fields of a kitty keyboard protocol key, CSI code ; modifiers[:event]
// u. Modifiers are 1 + shift 1, alt 2, ctrl 4; the event is 1 press, 2
// repeat, 3 release.
struct KittyFields {
  int code = -1;  // the key's unshifted character or one of the protocol's numbers; -1: none
  int modifiers = 1;
  int event = 1;
};

// Reads the fields of the parameter string; numbers are capped.
// Sub-fields are the alternate keys after the code (left out) and the event
// type after the modifiers.
KittyFields ReadKittyFields(std::string_view params) {
  KittyFields k;
  int field = 0;
  bool sub = false;
  int* target = &k.code;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (target) *target = std::min((*target < 0 ? 0 : *target) * 10 + (c - '0'), 1000000);
    } else if (c == ';') {
      ++field;
      sub = false;
      if (field == 1) {
        k.modifiers = -1;
        target = &k.modifiers;
      } else {
        target = nullptr;
      }
    } else if (c == ':') {
      target = !sub && field == 1 ? &k.event : nullptr;
      if (target) *target = -1;
      sub = true;
    }
  }
  if (k.modifiers < 1) k.modifiers = 1;
  return k;
}

// A key of the kitty keyboard protocol as PC keys: the keypad's own
// numbers, the control keys, Alt and Ctrl with a character, and the other
// characters as typed. Releases are not keys.
void KittyKey(std::string_view params, std::vector<TermEvent>& out) {
  const KittyFields k = ReadKittyFields(params);
  const int code = k.code, modifiers = k.modifiers;
  if (code < 0 || k.event == 3) return;
  bool shift = ((modifiers - 1) & 1) != 0, alt = ((modifiers - 1) & 2) != 0, ctrl = ((modifiers - 1) & 4) != 0;
  TermEvent e;
  for (const KeypadKey& pad : kKeypadKeys) {
    if (pad.code == code) {
      out.push_back(Key(pad.ascii, pad.scan));
      return;
    }
  }
  switch (code) {
    case 27:
      out.push_back(EscKey());
      return;
    case 13:
      out.push_back(ctrl ? Key(kCharCtrlEnter, kScanEnter) : Key(kCharEnter, kScanEnter));
      return;
    case 9:
      out.push_back(shift ? Key(0, kScanTab) : Key(kCharTab, kScanTab));
      return;
    case 127:
      out.push_back(Key(kCharBackspace, kScanBackspace));
      return;
    default:
      break;
  }
  if (code >= 0x20 && code < 0x7F) {
    char c = static_cast<char>(code);
    if (alt) {
      if (AltKey(static_cast<uint8_t>(c), e)) out.push_back(e);
      return;
    }
    if (ctrl) {
      if (c >= 'a' && c <= 'z') {
        e = Key(static_cast<uint8_t>(c - 'a' + 1), 0);
        // The terminal driver's signal keys, which the protocol hands over
        // as keys: they keep their meaning.
        if (c == 'c') e.signal = SIGINT;
        if (c == 'z') e.signal = SIGTSTP;
        out.push_back(e);
      } else if (c == ' ' || c == '2' || c == '@') {
        out.push_back(Key(0, kScanCtrl2));
      } else if (c == '[') {
        out.push_back(EscKey());
      } else if (c == '\\' || c == ']' || c == '^') {
        e = Key(static_cast<uint8_t>(c - 0x40), 0);
        if (c == '\\') e.signal = SIGQUIT;
        out.push_back(e);
      }
      return;
    }
    if (shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (PlainByteKey(static_cast<uint8_t>(c), e)) out.push_back(e);
    return;
  }
  // Other characters (and not the protocol's private-use numbers): as typed.
  if (code >= 0x80 && code < 57344 && !ctrl && !alt) {
    uint8_t typed = TypedCp437(static_cast<char32_t>(code));
    if (typed != 0) out.push_back(Key(typed, 0));
  }
}

// A complete CSI sequence: parameters, intermediates, final byte.
void HandleCsi(InputDecoder& d, std::string_view params, std::string_view intermediates, char f,
               std::vector<TermEvent>& out) {
  if (!params.empty() && params[0] == '<') {
    if ((f == 'M' || f == 'm') && intermediates.empty()) {
      std::vector<int> n = Numbers(params.substr(1));
      if (n.size() == 3) MouseReport(d, n[0], n[1], n[2], f == 'm', out);
    }
    return;
  }
  if (!params.empty() && (params[0] == '=' || params[0] == '>' || params[0] == '?')) return;
  if (!intermediates.empty()) return;
  if (f == 'u') {
    KittyKey(params, out);
    return;
  }
  std::vector<int> n = Numbers(params);
  TermEvent e;
  if (f == '~' || f == '^' || f == '$' || f == '@') {
    if (n[0] >= 0 && LookUpNumbered(n[0], e)) out.push_back(e);
    return;
  }
  if (f == 'Z') {
    out.push_back(Key(0, kScanTab));  // Shift+Tab
    return;
  }
  if ((n[0] == -1 || n[0] == 1) && LookUpFinal(f, e)) out.push_back(e);
}

enum class Parse : uint8_t { Complete, Incomplete };

struct Step {
  Parse parse = Parse::Complete;
  size_t used = 0;
};

// ESC [ at s[0], s[1].
Step ParseCsi(InputDecoder& d, std::string_view s, std::vector<TermEvent>& out) {
  size_t j = 2;
  if (j >= s.size()) return {Parse::Incomplete, 0};
  if (s[j] == 'M') {
    // X10 mouse: three bytes, each 32 more than its value.
    if (s.size() < j + 4) return {Parse::Incomplete, 0};
    auto v = [&](size_t k) { return static_cast<int>(static_cast<unsigned char>(s[k])) - 32; };
    int code = v(j + 1);
    MouseReport(d, code, v(j + 2), v(j + 3), false, out);
    return {Parse::Complete, j + 4};
  }
  if (s[j] == '[') {
    // The Linux console's F1-F5: ESC [ [ A ... ESC [ [ E.
    if (s.size() < j + 2) return {Parse::Incomplete, 0};
    char f = s[j + 1];
    if (f >= 'A' && f <= 'E') out.push_back(Key(0, static_cast<uint8_t>(kScanF1 + (f - 'A'))));
    bool final = f >= 0x40 && f <= 0x7E;
    return {Parse::Complete, final ? j + 2 : j + 1};
  }
  size_t k = j;
  while (k < s.size() && s[k] >= 0x30 && s[k] <= 0x3F) ++k;
  size_t paramEnd = k;
  while (k < s.size() && s[k] >= 0x20 && s[k] <= 0x2F) ++k;
  if (k >= s.size()) {
    if (k > kMaxSequence) {
      d.skipping = true;
      return {Parse::Complete, s.size()};
    }
    return {Parse::Incomplete, 0};
  }
  char f = s[k];
  if (f < 0x40 || f > 0x7E) return {Parse::Complete, k};  // broken off: drop what came so far
  HandleCsi(d, s.substr(j, paramEnd - j), s.substr(paramEnd, k - paramEnd), f, out);
  return {Parse::Complete, k + 1};
}

// One sequence from the front of s.
Step ParseOne(InputDecoder& d, std::string_view s, std::vector<TermEvent>& out) {
  uint8_t b = static_cast<uint8_t>(s[0]);
  TermEvent e;
  if (b == static_cast<uint8_t>(kEsc)) {
    if (s.size() < 2) return {Parse::Incomplete, 0};
    uint8_t c = static_cast<uint8_t>(s[1]);
    if (c == '[') return ParseCsi(d, s, out);
    if (c == 'O') {
      if (s.size() < 3) return {Parse::Incomplete, 0};
      char f = s[2];
      if (f >= 0x40 && f <= 0x7E) {
        if (LookUpFinal(f, e)) out.push_back(e);
        return {Parse::Complete, 3};
      }
      if (AltKey('O', e)) out.push_back(e);
      return {Parse::Complete, 2};
    }
    if (c >= 0x20 && c <= 0x7E) {
      if (AltKey(c, e)) out.push_back(e);
      return {Parse::Complete, 2};
    }
    out.push_back(EscKey());  // ESC, then whatever follows on its own
    return {Parse::Complete, 1};
  }
  if (b < 0x80) {
    if (PlainByteKey(b, e)) out.push_back(e);
    return {Parse::Complete, 1};
  }
  // UTF-8: a character that code page 437 holds becomes its byte.
  size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (length == 0) return {Parse::Complete, 1};
  char32_t cp = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return {Parse::Incomplete, 0};
    uint8_t cont = static_cast<uint8_t>(s[i]);
    if ((cont & 0xC0) != 0x80) return {Parse::Complete, i};  // broken: drop the start
    cp = (cp << 6) | (cont & 0x3F);
  }
  uint8_t code = TypedCp437(cp);
  if (code != 0) out.push_back(Key(code, 0));
  return {Parse::Complete, length};
}

}  // namespace

uint8_t TypedCp437(char32_t cp) {
  std::optional<uint8_t> code = UnicodeToCp437(cp);
  // The pictures of 01h-1Fh and 7Fh are not characters anyone types.
  if (!code || *code < 0x20 || *code == 0x7F) return 0;
  return *code;
}

void DecodeInput(InputDecoder& d, std::string_view bytes, int64_t nowNs, std::vector<TermEvent>& out) {
  std::string s = d.pending;
  s.append(bytes.data(), bytes.size());
  d.pending.clear();
  size_t i = 0;
  while (i < s.size()) {
    std::string_view rest(s.data() + i, s.size() - i);
    if (d.skipping) {
      // The rest of an overlong sequence: up to and with its final byte.
      uint8_t b = static_cast<uint8_t>(rest[0]);
      if (b >= 0x20 && b <= 0x3F) {
        ++i;
        continue;
      }
      d.skipping = false;
      if (b >= 0x40 && b <= 0x7E) {
        ++i;
        continue;
      }
    }
    Step step = ParseOne(d, rest, out);
    if (step.parse == Parse::Incomplete) {
      d.pending.assign(rest.data(), rest.size());
      d.pendingSinceNs = nowNs;
      return;
    }
    i += std::max<size_t>(step.used, 1);
  }
}

int64_t PendingDeadline(const InputDecoder& d) {
  return d.pending.empty() ? kNoPending : d.pendingSinceNs + kEscapeTimeoutNs;
}

void FlushPendingInput(InputDecoder& d, int64_t nowNs, std::vector<TermEvent>& out) {
  if (d.pending.empty() || nowNs < PendingDeadline(d)) return;
  if (d.pending.size() == 1 && d.pending[0] == kEsc) {
    out.push_back(EscKey());
  } else if (d.pending.size() == 2 && d.pending[0] == kEsc && d.pending[1] == 'O') {
    TermEvent e;
    if (AltKey('O', e)) out.push_back(e);
  }
  d.pending.clear();
}

}  // namespace textshow
