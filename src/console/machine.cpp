// The machine after boot, and the frame its display shows.
#include "console/machine.h"

namespace textshow {

void ResetMachine(Machine& m) {
  m.video.fill(MakeCell(' ', 0x07));
  m.activePage = 0;
  m.pageBytes = kBiosPageBytes;
  m.crtStart = 0;
  m.screen = ScreenState{};
  m.console = ConsoleState{};
  m.keyboard = KeyboardBuffer{};
  bool installed = m.mouse.installed;
  m.mouse = MouseDriver{};
  m.mouse.installed = installed;
  m.clock = ClockState{};
  m.speakerPorts = SpeakerPorts{};
  m.music = MusicState{};
  bool everyWait = m.present.everyWait;
  m.present = PresentState{};
  m.present.everyWait = everyWait;
}

Frame CaptureFrame(const Machine& m) {
  Frame f;
  for (int i = 0; i < kScreenCells; ++i) f.cells[i] = m.video[(m.crtStart + i) % kVideoCells];
  f.cursorRow = m.console.row;
  f.cursorColumn = m.console.column;
  f.cursorVisible = m.console.cursorVisible;
  f.border = static_cast<uint8_t>(m.console.border & 15);
  f.mouseX = m.mouse.x;
  f.mouseY = m.mouse.y;
  f.mouseVisible = m.mouse.present && m.mouse.visibility >= 0;
  f.mono = m.crtPortByte == kCrtMono;
  return f;
}

}  // namespace textshow
