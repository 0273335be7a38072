// The machine after boot, and the frame its display shows.
#include "console/machine.h"

#include <algorithm>

namespace textshow {

void ResetMachine(Machine& m) {
  // Copied whole from a blank video memory made once: one copy instead of
  // a store per cell.
  static const std::array<Cell, kVideoCells> kBlankVideo = [] {
    std::array<Cell, kVideoCells> blank;
    blank.fill(MakeCell(' ', 0x07));
    return blank;
  }();
  m.video = kBlankVideo;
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

namespace {

// The display's cells lie in video memory from the CRT start address on,
// wrapping at its end: a first run of cells up to the end of video memory,
// then the rest from its start.
struct DisplayRuns {
  int start;
  int first;  // cells in the first run
};

DisplayRuns DisplayCells(const Machine& m) {
  int start = ((m.crtStart % kVideoCells) + kVideoCells) % kVideoCells;
  return {start, std::min(kScreenCells, kVideoCells - start)};
}

// Everything of a frame besides its cells, as the machine shows it now.
Frame DisplayExtras(const Machine& m) {
  Frame f;
  f.cursorRow = m.console.row;
  f.cursorColumn = m.console.column;
  f.cursorVisible = m.console.cursorVisible;
  f.border = static_cast<uint8_t>(m.console.border & 15);
  f.mouseX = m.mouse.x;
  f.mouseY = m.mouse.y;
  f.mouseVisible = m.mouse.present && m.mouse.visibility >= 0;
  f.mono = m.crtPortByte == kCrtMono;
  f.label = m.pageLabel;
  return f;
}

}  // namespace

Frame CaptureFrame(const Machine& m) {
  Frame f = DisplayExtras(m);
  DisplayRuns runs = DisplayCells(m);
  std::copy_n(m.video.begin() + runs.start, runs.first, f.cells.begin());
  std::copy_n(m.video.begin(), kScreenCells - runs.first, f.cells.begin() + runs.first);
  return f;
}

bool DisplayShows(const Machine& m, const Frame& f, bool cellsOnly) {
  DisplayRuns runs = DisplayCells(m);
  if (!std::equal(f.cells.begin(), f.cells.begin() + runs.first, m.video.begin() + runs.start)) return false;
  if (!std::equal(f.cells.begin() + runs.first, f.cells.end(), m.video.begin())) return false;
  if (cellsOnly) return true;
  return f.cursorRow == m.console.row && f.cursorColumn == m.console.column &&
         f.cursorVisible == m.console.cursorVisible && f.border == static_cast<uint8_t>(m.console.border & 15) &&
         f.mouseX == m.mouse.x && f.mouseY == m.mouse.y &&
         f.mouseVisible == (m.mouse.present && m.mouse.visibility >= 0) && f.label == m.pageLabel;
}

}  // namespace textshow
