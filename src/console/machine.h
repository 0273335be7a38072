// The emulated PC: one record that owns everything a show could touch on
// the machine it was made for (video memory, BIOS bytes, console, keyboard
// buffer, mouse driver, clock, speaker, sound card, files), and the
// frontend under it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/audio.h"
#include "frontends/frame.h"
#include "frontends/frontend.h"

namespace textshow {

// One text-screen cell: the character (code page 437) in the low byte, the
// attribute in the high byte. In files and in memory the character comes
// first.
using Cell = uint16_t;

constexpr Cell MakeCell(uint8_t character, uint8_t attribute) {
  return static_cast<Cell>(character | (attribute << 8));
}
constexpr uint8_t CellCharacter(Cell c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t CellAttribute(Cell c) { return static_cast<uint8_t>(c >> 8); }

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kScreenCells = kColumns * kRows;
inline constexpr int kVideoBytes = 32768;
inline constexpr int kVideoCells = kVideoBytes / 2;
inline constexpr int kBiosPageBytes = 4096;

inline constexpr uint8_t kCrtColour = 0xD4;
inline constexpr uint8_t kCrtMono = 0xB4;

// The state that the direct-writing screen primitives keep.
struct ScreenState {
  uint16_t videoSegment = 0;
  uint16_t retracePort = 0;
  uint16_t adapterMark = 0;
};

// The ordinary console: cursor, its visibility, the current colours.
struct ConsoleState {
  int row = 1;
  int column = 1;
  bool cursorVisible = true;
  int foreground = 7;  // 0-31; 16-31 blink
  int background = 0;  // 0-7
  int border = 0;      // overscan colour 0-15
  // A character was written into column 80: the next one goes to the start
  // of the next row (the console wraps late, as the PC's does).
  bool wrapPending = false;
};

struct Keystroke {
  uint8_t ascii = 0;
  uint8_t scan = 0;
};

// The BIOS keyboard buffer: 15 keystrokes, oldest first.
struct KeyboardBuffer {
  static constexpr size_t kCapacity = 15;
  std::array<Keystroke, kCapacity> keys{};
  size_t head = 0;
  size_t count = 0;
};

// The mouse driver, as interrupt 33h keeps it.
struct MouseDriver {
  bool installed = true;   // a driver is loaded (no --no-mouse)
  bool present = false;    // MousePresent: MouseReset found the driver
  int x = 0;               // units of 8 per cell, from 0
  int y = 0;
  uint8_t held = 0;        // buttons held on a real mouse
  uint8_t clicked = 0;     // buttons pressed until the next poll
  int visibility = -1;     // the driver's cursor counter; visible at 0
};

// The time services' own state.
struct ClockState {
  int64_t lastDeadlineNs = 0;  // chaining of consecutive waits
  bool chained = false;
  int64_t tonesEndNs = 0;      // when the last queued tone ends
  uint64_t waits = 0;          // waits that let time pass or waited for input
};

enum class MusicArticulation : uint8_t { Normal, Legato, Staccato };

// The music player's state, kept from one music string to the next for the
// whole run (as the BASIC runtime kept PLAY's): octave, default length,
// tempo, foreground or background mode, articulation, and the start times
// of the last entries queued, which bound the background queue.
struct MusicState {
  static constexpr size_t kQueueEntries = 32;
  int octave = 4;
  int length = 4;
  int tempo = 120;
  bool background = false;
  MusicArticulation articulation = MusicArticulation::Normal;
  std::array<int64_t, kQueueEntries> queuedStarts{};
  size_t nextQueued = 0;
};

// The pseudo-random generator of the random effects (console/random.h):
// a PCG32 state and stream, and how many times it was seeded in this run.
struct RandomState {
  uint64_t state = 0;
  uint64_t increment = 1;
  uint32_t seedings = 0;
};

// How presentation is paced.
struct PresentState {
  bool everyWait = false;       // --every-wait: every wait presents
  bool any = false;             // a frame was presented
  int64_t lastNs = 0;
  Frame last;
};

enum class RunPolicy : uint8_t {
  Skip,   // --safe, or headless without --allow-run
  Ask,    // an interactive frontend asks the viewer
  Allow,  // --allow-run
};

// A file of a show's folder held in memory.
struct MemoryFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The view of the file system that a show gets: DOS names resolved
// against the carrier's folder.
struct FileSystemView {
  std::string carrierPath;   // as named on the command line
  std::string carrierDir;    // its folder
  std::vector<std::pair<char, std::string>> drives;  // --drive X=DIR
  bool safe = false;         // --safe: nothing outside the carrier's folder
  // When set, the carrier's folder is these files and nothing else: every
  // drive is that one folder, it has no subfolders, and the host's file
  // system is never looked at.
  std::shared_ptr<const std::vector<MemoryFile>> memory;
};

struct Machine {
  std::array<Cell, kVideoCells> video{};
  std::array<char, 40> pageLabel{};  // the label line of the page shown (see Frame)
  int activePage = 0;
  int pageBytes = kBiosPageBytes;
  int crtStart = 0;            // display start address in cells (SHAKE)
  uint8_t crtPortByte = kCrtColour;
  ScreenState screen;
  ConsoleState console;
  KeyboardBuffer keyboard;
  MouseDriver mouse;
  ClockState clock;
  AudioTimeline audio;
  SpeakerPorts speakerPorts;
  MusicState music;
  PresentState present;
  FileSystemView files;
  RunPolicy runPolicy = RunPolicy::Skip;
  std::vector<std::string> runAlways;  // RUN commands the viewer allowed for this show
  std::string runWith;  // --run-with: the template a RUN command is handed to ({} the command)
  bool soundCard = true;       // a Sound Blaster answers
  bool soundCardReady = false; // set up at start-up
  SoundRecord soundRecord;     // the sound kit's record, for the whole run
  int16_t soundStatus = 0;     // the result of the last kit call; nothing reads it
  std::optional<uint32_t> seed;  // --seed: the random effects repeat
  RandomState random;
  ViewerWait viewerWait;       // what the next waits for the viewer wait for
  FrontendHandle frontend;  // the frontend under the machine (frontends/frontend_records.h)
};

// A machine as a PC is after boot: a cleared DOS screen (blanks in
// attribute 07h), cursor at row 1, column 1.
void ResetMachine(Machine& m);

// The frame the display shows now: 2000 cells from the CRT start address,
// the cursor, border and mouse pointer.
Frame CaptureFrame(const Machine& m);

// Whether the display now shows what frame f holds, without capturing a
// frame: the cells only (cellsOnly), or the cells and everything else a
// frame holds. The comparison stops at the first difference.
bool DisplayShows(const Machine& m, const Frame& f, bool cellsOnly);

}  // namespace textshow
