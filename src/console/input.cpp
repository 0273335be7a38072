// Keyboard buffer and mouse driver.
#include "console/input.h"

#include <algorithm>

#include "frontends/pc_keys.h"

namespace textshow {

namespace {

// Input that reached the frontend since the last wait (a key pressed while
// the show draws) is taken whenever the show looks at a device.
void PollFrontend(Machine& m) {
  WaitOutcome out = FrontendPoll(*m.frontend);
  ApplyInput(m, out.events);
}

}  // namespace

void PushKey(Machine& m, Keystroke k) {
  KeyboardBuffer& kb = m.keyboard;
  if (kb.count == KeyboardBuffer::kCapacity) return;
  // The ring wraps without moving stored keys: with head 13 and count 4 the new key goes to slot
  // 17 % 15 = 2.
  kb.keys[(kb.head + kb.count) % KeyboardBuffer::kCapacity] = k;
  ++kb.count;
}

void ApplyInput(Machine& m, const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputKind::Key:
        PushKey(m, Keystroke{e.ascii, e.scan});
        break;
      case InputKind::MouseClick:
        if (m.mouse.installed) m.mouse.clicked |= e.buttons & 7;
        break;
      case InputKind::MouseButtons:
        if (m.mouse.installed) {
          // Must run before held is overwritten, since only buttons that were up before count as
          // new: held 1 and buttons 3 add just 2 to clicked.
          m.mouse.clicked |= e.buttons & 7 & ~m.mouse.held;  // a press shorter than a poll still counts
          m.mouse.held = e.buttons & 7;
        }
        break;
      case InputKind::MouseMove:
        if (m.mouse.installed) {
          // The limits are the origin of the last cell, 632 across and 192 down, so x / 8 and y /
          // 8 stay on the screen.
          m.mouse.x = std::clamp(e.x, 0, kColumns * 8 - 8);
          m.mouse.y = std::clamp(e.y, 0, kRows * 8 - 8);
        }
        break;
      case InputKind::Close:
        PushKey(m, Keystroke{kCharEsc, kScanEsc});
        break;
    }
  }
}

// Looks at the buffer alone; unlike ReadKey it does not poll, so input still held by the frontend
// is not counted.
bool KeyboardEmpty(const Machine& m) { return m.keyboard.count == 0; }

std::string ReadKey(Machine& m) {
  PollFrontend(m);
  KeyboardBuffer& kb = m.keyboard;
  if (kb.count == 0) return "";
  Keystroke k = kb.keys[kb.head];
  kb.head = (kb.head + 1) % KeyboardBuffer::kCapacity;
  --kb.count;
  // Built from a character list because a C string would end at the leading zero. Both prefixes, 0
  // and E0h, come out as 0.
  if (k.ascii == 0 || k.ascii == 0xE0) return std::string{'\0', static_cast<char>(k.scan)};
  return std::string(1, static_cast<char>(k.ascii));
}

void FlushKeys(Machine& m) {
  // Polling first brings keys still waiting in the frontend into the buffer, so they are discarded
  // too instead of turning up at the next ReadKey.
  PollFrontend(m);
  m.keyboard.head = 0;
  m.keyboard.count = 0;
}

int MouseReset(Machine& m) {
  m.mouse.present = m.mouse.installed;
  if (!m.mouse.installed) return 0;
  // The driver's reset: pointer hidden in the middle of the screen, no
  // buttons.
  m.mouse.visibility = -1;
  m.mouse.x = 320;
  m.mouse.y = 96;
  m.mouse.clicked = 0;
  return -1;
}

void MouseShowDirect(Machine& m) {
  // The counter stops at 0, so extra shows are not saved up, while hides nest: after two hides
  // from 0 it takes two shows to reach 0 again.
  if (m.mouse.installed && m.mouse.visibility < 0) ++m.mouse.visibility;
}

void MouseHideDirect(Machine& m) {
  if (m.mouse.installed) --m.mouse.visibility;
}

void MouseShow(Machine& m) {
  if (m.mouse.present) MouseShowDirect(m);
}

void MouseHide(Machine& m) {
  if (m.mouse.present) MouseHideDirect(m);
}

void MouseState(Machine& m, int& x, int& y, int& buttons) {
  if (!m.mouse.present) {
    x = y = buttons = 0;
    return;
  }
  PollFrontend(m);
  x = m.mouse.x;
  y = m.mouse.y;
  // A click already released is reported once, as clicked is cleared below; a held button is
  // reported until its release.
  buttons = (m.mouse.held | m.mouse.clicked) & 7;
  m.mouse.clicked = 0;
}

void MouseMoveTo(Machine& m, int x, int y) {
  if (!m.mouse.present) return;
  m.mouse.x = std::clamp(x, 0, kColumns * 8 - 8);
  m.mouse.y = std::clamp(y, 0, kRows * 8 - 8);
}

}  // namespace textshow
